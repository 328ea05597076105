// The host's audit commands on the sample host: the control command and the
// daemon act on the emulated audit device, the boot switch edits
// /etc/inittab, the listing runs this machine's ls, and the reduction
// program only says what it would report.
#pragma once

// auditcmd -e | -m | -d | -c: enable, multi-user, disable, show the state.
int auditcmd_main(int argc, char **argv);
// auditd -n: starts the session of an enabled subsystem and returns at once.
int auditd_main(int argc, char **argv);
// chg_audit on | off: whether auditing starts at boot (the "au:" line).
int chg_audit_main(int argc, char **argv);
// lc DIR: the names in DIR in columns.
int lc_main(int argc, char **argv);
// reduce -s SESSION -p FILE: names the session log and the selection.
int reduce_main(int argc, char **argv);
