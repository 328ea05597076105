// Override mode and the last error are the process's, as the callers expect
// of the security library: a program switches the mode on around one read.
#include "platform/security_db.h"

#include "platform/platform_log.h"
#include "platform/settings.h"

#include <cerrno>

namespace {
// Applies to reads only: update_database does not pass it on, so a file with a bad line is refused
// rather than rewritten without that line.
bool lenient = false;
std::string last_error;
// Not owned: the caller's vector must outlive its use here, until the sink is set to null.
std::vector<std::string> *collected = nullptr;

void collect(const record_error &e) {
    if (collected)
        collected->push_back(e.text());
}

void keep_error(const record_error &e) {
    last_error = e.text();
}
} // namespace

void set_override_mode(int on) {
    lenient = on != 0;
}

bool override_mode() {
    return lenient;
}

void collect_database_errors(std::vector<std::string> *sink) {
    collected = sink;
}

std::string pf_db_error() {
    return last_error;
}

int read_database(const std::string &host_path, const record_schema &schema, record_file &out) {
    last_error.clear();
    record_error error;
    int rc = read_records(host_path, schema, out, error, lenient);
    // Only a format error fills last_error; after ENOENT or another errno it stays empty, as
    // cleared above.
    if (rc == EBADMSG) {
        keep_error(error);
        collect(error);
    }
    // Skipped lines go to the sink but not to last_error, since they did not make the read fail.
    for (const auto &skipped : out.skipped)
        collect(skipped);
    return rc;
}

// For errors found after parsing, which read_records cannot have logged, so the log line is
// written here. The sink gets the error in both modes, last_error only in strict mode.
bool database_value_error(const std::string &host_path, int line, const std::string &reason) {
    record_error e{host_path, line, reason};
    append_log_line(audit_log_path, "db_error",
                    {{"file", e.path}, {"line", std::to_string(e.line)}, {"reason", e.reason}});
    collect(e);
    if (lenient)
        return true;
    keep_error(e);
    return false;
}

bool update_database(const std::string &host_path, const record_schema &schema,
                     const std::function<int(record_file &)> &change) {
    last_error.clear();
    record_error error;
    int rc = update_records(host_path, schema, change, error);
    // `change` may itself return EBADMSG, which leaves `error` blank; the path test keeps such a
    // blank error out of last_error.
    if (rc == EBADMSG && !error.path.empty())
        keep_error(error);
    // The -1 from `change` comes back through update_records and is turned into success before it
    // could land in errno.
    if (rc == unchanged_database)
        return true;
    if (rc != 0)
        errno = rc;
    return rc == 0;
}

bool put_record(const std::string &host_path, const record_schema &schema, const std::string &name,
                bool remove, const std::function<void(record &)> &fill) {
    return update_database(host_path, schema, [&](record_file &file) {
        if (remove)
            return file.remove(name) ? 0 : unchanged_database;
        record *r = file.find(name);
        if (!r)
            r = &file.add(name);
        // An existing record keeps its place in the file but loses its old fields, so a key that
        // `fill` does not set is gone afterwards.
        r->fields.clear();
        fill(*r);
        return 0;
    });
}

// The pointer leads into file_, so it is good only until the walk is reset or destroyed.
const record *record_walk::next(const std::string &host_path, const record_schema &schema) {
    if (!loaded_) {
        // Set before the read, so a failed read is not tried again and later steps find an empty
        // file_.
        loaded_ = true;
        if (read_database(host_path, schema, file_) != 0)
            file_ = {};
    }
    return next_ < file_.records.size() ? &file_.records[next_++] : nullptr;
}

int oktofaketcb() {
    return platform_settings().faketcb ? 1 : 0;
}
