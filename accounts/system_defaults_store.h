// The System Defaults entry "default" read and written whole, the node name
// the defaults screens name as their subject, and the rule of the system
// length setting.  The accounts program and the terminal program share them.
#pragma once

#include <cstddef>

struct prdf_entry;

// The size of the error buffers the readers and writers fill.
inline constexpr size_t SYSDEF_ERROR_BUF = 1024;

// The entry `name` copied into `copy`: null, or the error text (in `errbuf`)
// with `copy` cleared, after a missing-resource audit record.
const char *read_system_defaults(prdf_entry *copy, const char *name, char *errbuf, size_t len);
// What a reader does when the entry is missing: the missing-resource audit
// record, `copy` cleared, and the error text in `errbuf`.
const char *missing_system_defaults(prdf_entry *copy, const char *name, char *errbuf, size_t len);
// Writes the entry whole, with "*" for a missing encrypted password and the
// kernel privileges 4 and 5 fixed; null, or the error text.  The present
// mark of the kernel privileges stays as the caller left it.
const char *write_system_defaults(prdf_entry *entry, const char *name, char *errbuf, size_t len);

// The machine's node name (at most 8 characters), or the "UNKNOWN" text.
const char *node_name();

// The system length: 1 to 10.
bool str_to_sys_length(const char *text, unsigned *out);
char *sys_length_text(unsigned length, char *buf, size_t len);
const char *check_sys_length(const char *text, char *buf, size_t len);
