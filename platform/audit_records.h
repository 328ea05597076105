// Audit records: one line each in the host's /var/platform/audit.log,
// written whether auditing is on or off (the line says which), so every
// record can be seen.  Writing a record never fails its caller.
#pragma once

// kind: 3 success, 5 backup or restore complete, 11 failure.
void sa_audit_audit(int kind, const char *text);
// A successful change by an administration subsystem.
void sa_audit_subsystem(int code, const char *name, const char *text);
void sa_audit_security_failure(int code, int a, int b, const char *object, const char *text);
void sa_audit_no_resource(const char *object, int code, const char *text);
// op: 3/4 account lock/unlock, 5/6 terminal lock/unlock.
void sa_audit_lock(int op, const char *name);
// A file that does not match its File Control entry.
void audit_lax_file(const char *path, const char *text);
