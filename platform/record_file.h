// The one file format of the platform's databases and settings: records of
// key=value fields.
//
//   # a comment (first non-blank character '#'); empty lines are ignored
//   [name]          starts a record; the name runs to the last ']'
//   key=value       one field: the value is everything after the first '='
//
// Keys are [a-z][a-z0-9_]*.  Values escape only backslash, newline and tab
// (\\ \n \t); any other backslash sequence, and a NUL byte, is an error.  A
// key may appear once in a record unless the schema lets it repeat.  Every
// error names the file and the line.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class field_type {
    text,      // anything
    id,        // 0..4294967294
    integer,   // decimal with an optional '-', within the spec's range
    time,      // seconds since 1970, >= 0
    span,      // seconds, >= 0
    mask,      // "0x" and 1 to 8 hex digits
    boolean,   // "yes" or "no"
    mode,      // octal with a leading "0", at most 07777
    character, // one of the spec's characters
};

struct field_spec {
    std::string_view key;
    field_type type = field_type::text;
    bool repeated = false;
    long long min = 0, max = 0;  // integer: the allowed range
    size_t max_length = 0;       // text: the longest value (0: no limit)
    std::string_view characters; // character: the allowed ones
};

// The ways to declare a field.
constexpr field_spec field(std::string_view key, field_type type = field_type::text) {
    field_spec f;
    f.key = key;
    f.type = type;
    return f;
}
constexpr field_spec list_field(std::string_view key, field_type type = field_type::text) {
    field_spec f = field(key, type);
    f.repeated = true;
    return f;
}
constexpr field_spec text_field(std::string_view key, size_t max_length) {
    field_spec f = field(key);
    f.max_length = max_length;
    return f;
}
constexpr field_spec int_field(std::string_view key, long long min, long long max) {
    field_spec f = field(key, field_type::integer);
    f.min = min;
    f.max = max;
    return f;
}
constexpr field_spec char_field(std::string_view key, std::string_view characters) {
    field_spec f = field(key, field_type::character);
    f.characters = characters;
    return f;
}

// What a file may hold.  Fields are written in the order of `fields`.
struct record_schema {
    std::vector<field_spec> fields;
    size_t max_name_length = 0; // 0: no limit
    const field_spec *find(std::string_view key) const;
};

struct record_field {
    std::string key, value; // value unescaped
    int line = 0;
};

struct record {
    std::string name;
    int line = 0;
    std::vector<record_field> fields;

    // The value of the first field `key`, or null.
    const std::string *get(std::string_view key) const;
    // Every value of a repeated key, in file order.
    std::vector<std::string> all(std::string_view key) const;
    // Sets the one field `key`, replacing it where present.
    void set(std::string_view key, std::string_view value);
    // Appends one more value of a repeated key.
    void add(std::string_view key, std::string_view value);
    // Removes every field `key`.
    void erase(std::string_view key);
};

struct record_error {
    std::string path; // the host path
    int line = 0;
    std::string reason;
    std::string text() const; // "<path>:<line>: <reason>"
};

struct record_file {
    std::vector<record> records;       // in file order
    std::vector<record_error> skipped; // lenient reading: the lines left out

    record *find(std::string_view name);
    const record *find(std::string_view name) const;
    // Appends a new, empty record.
    record &add(std::string_view name);
    // Removes the record; false when there was none.
    bool remove(std::string_view name);
};

// Parses `text` (read from `path`, which the errors name).  Strict: the first
// error makes the whole text unreadable (false, `error` filled).  Lenient: a
// bad line is skipped and listed in `out.skipped`; a bad record header skips
// the whole record.
bool parse_records(std::string_view text, const std::string &path, const record_schema &schema,
                   record_file &out, record_error &error, bool lenient = false);

// The text of `file` in the format, fields in schema order.  False (and
// `error` filled, line 0) when something in it cannot be written or read
// back: an unknown or repeated key, a bad value, a bad record name.
bool format_records(const record_file &file, const std::string &path, const record_schema &schema,
                    std::string &out, record_error &error);

// Reads the host file `host_path`.  0 on success; ENOENT (and an empty
// `out`) when the file does not exist; EBADMSG with `error` filled when it
// does not parse; another errno when it cannot be read.  Every format error
// is also logged as a db_error line in the audit log.
int read_records(const std::string &host_path, const record_schema &schema, record_file &out,
                 record_error &error, bool lenient = false);

// Changes the host file `host_path` safely under other writers: takes an
// exclusive lock on "<file>.lock" (waiting at most `lock_wait_ms`), reads the
// file (a missing one is empty), lets `change` edit the records, and replaces
// the file whole (a new file gets mode 0660; an old one keeps mode, owner
// and group).  `change` returns 0 to write, or an errno to leave the file as
// it is.  Returns 0, the errno of `change`, ETIMEDOUT when the lock was not
// had in time, EBADMSG (`error` filled) for a file that does not parse or
// records that cannot be written, or the errno of the failed step.
int update_records(const std::string &host_path, const record_schema &schema,
                   const std::function<int(record_file &)> &change, record_error &error,
                   int lock_wait_ms = 10000);

// Appends `value` with backslash, newline and tab escaped (\\ \n \t), as
// the record format and the platform's log lines write them.
void append_escaped(std::string &out, std::string_view value);

// Typed values.  Each parser gives nullopt for a value that is not of its type.
std::optional<uint32_t> record_id(std::string_view value);
std::optional<long long> record_integer(std::string_view value, long long min, long long max);
std::optional<uint32_t> record_mask(std::string_view value);
std::optional<bool> record_bool(std::string_view value);
std::optional<mode_t> record_mode(std::string_view value);
std::string format_mask(uint32_t mask);
std::string format_mode(mode_t mode);
inline const char *format_bool(bool b) {
    return b ? "yes" : "no";
}
