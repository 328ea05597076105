// What the security databases share: override mode, the last error, and
// reading and changing a database file through the record format.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/record_file.h"

// 1: database files are read leniently, so a bad line is skipped and logged
// instead of making the whole file unreadable; 0: strict (the default).
void set_override_mode(int on);
bool override_mode();

// "<path>:<line>: <reason>" of the error that made the last database read
// or write fail; "" when it did not fail on an error in a file.
std::string pf_db_error();

// While `sink` is set, every error found in a database file is added to it
// as "<path>:<line>: <reason>", the lines that override mode skips too.
// Null stops it.
void collect_database_errors(std::vector<std::string> *sink);

// For the database modules.
//
// Reads the host file `host_path` (strict, or lenient in override mode).
// 0; ENOENT (and nothing read) for a missing file; EBADMSG for a file with
// an error, which pf_db_error() then gives; another errno.
int read_database(const std::string &host_path, const record_schema &schema, record_file &out);

// A value that parses but that the entry cannot take (the line `line` of
// `host_path`): logged and kept like a parse error.  True when the reader
// may skip it (override mode), false when the file is unreadable.
bool database_value_error(const std::string &host_path, int line, const std::string &reason);

// Changes the host file under the writer's lock; `change` returns 0 to
// write, `unchanged_database` to leave the file as it is (still a success),
// or an errno.  True on success.
constexpr int unchanged_database = -1;
bool update_database(const std::string &host_path, const record_schema &schema,
                     const std::function<int(record_file &)> &change);

// Writes the record `name` of the host file afresh with what `fill` puts in
// it (a new record is appended), or removes it when `remove` is set (a
// record that is not there is no failure).  True on success.
bool put_record(const std::string &host_path, const record_schema &schema, const std::string &name,
                bool remove, const std::function<void(record &)> &fill);

// A walk over the records of one database file, read whole at its first
// step, so a walk sees one version of the file.
class record_walk {
  public:
    void reset() { *this = {}; }
    bool started() const { return loaded_; }
    // Ends the walk early: every later step gives null.
    void finish() { next_ = file_.records.size(); }
    // The next record, or null at the end or when the file is unreadable.
    const record *next(const std::string &host_path, const record_schema &schema);

  private:
    record_file file_;
    size_t next_ = 0;
    bool loaded_ = false;
};

// Non-zero when a missing or damaged trusted computing base may be
// tolerated: the settings' faketcb.
int oktofaketcb();
