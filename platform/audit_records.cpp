/*
 * Turns each audit call into one line of the audit log. The public functions convert their
 * arguments to text and pass them, with a record name, to one shared helper. That helper adds the
 * auditing state and appends the line; nothing is returned to the caller.
 */
#include "platform/audit_records.h"

#include "platform/audit_device.h"
#include "platform/platform_log.h"

#include <string>

namespace {
// Null becomes empty text, because constructing a std::string from a null pointer is undefined.
std::string text_of(const char *s) {
    return s ? s : "";
}

// Takes the fields by value so that the auditing state can be added last, after the caller's own.
void record(const char *call, log_fields fields) {
    fields.emplace_back("auditing", auditing_runs() ? "on" : "off");
    append_log_line(audit_log_path, call, fields);
}
} // namespace

void sa_audit_audit(int kind, const char *text) {
    record("audit", {{"kind", std::to_string(kind)}, {"text", text_of(text)}});
}

void sa_audit_subsystem(int code, const char *name, const char *text) {
    record("subsystem", {{"code", std::to_string(code)}, {"name", text_of(name)}, {"text", text_of(text)}});
}

void sa_audit_security_failure(int code, int a, int b, const char *object, const char *text) {
    record("security_failure", {{"code", std::to_string(code)},
                                {"a", std::to_string(a)},
                                {"b", std::to_string(b)},
                                {"object", text_of(object)},
                                {"text", text_of(text)}});
}

void sa_audit_no_resource(const char *object, int code, const char *text) {
    record("no_resource",
           {{"object", text_of(object)}, {"code", std::to_string(code)}, {"text", text_of(text)}});
}

void sa_audit_lock(int op, const char *name) {
    record("lock", {{"op", std::to_string(op)}, {"name", text_of(name)}});
}

void audit_lax_file(const char *path, const char *text) {
    record("lax_file", {{"path", text_of(path)}, {"text", text_of(text)}});
}
