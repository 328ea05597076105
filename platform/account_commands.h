// The sample host's account commands: the login-shell installer that the
// accounts program runs for a new, changed or moved home, and the wrappers
// of its reports.
#pragma once

// useshell -t FD -c -- CLASS USER GID HOME HOMEMODE MAILMODE PROFMODE
// useshell -t FD -s -- CLASS USER GID HOME PROFMODE
// useshell -t FD -r -- USER NEWHOME OLDHOME
// -c makes the home, its .profile (from /usr/lib/mkuser/<class>/profile)
// and the mailbox /usr/spool/mail/<user>; -s writes the .profile again; -r
// moves the home.  FD must be open for reading on the subsystem
// authorisations, else status 2.  A chown refused to a user who is not root
// only warns.  0, 1 on failure, 2 for a bad command line.
int useshell_main(int argc, char **argv);

// zeroexit -c COMMAND [ARGUMENT ...]: runs the command and exits 0 whatever
// its status, so a report that lists findings still counts as done.
int zeroexit_main(int argc, char **argv);

// addxusers -es: reports the accounts of /etc/passwd without a protected
// password entry, for which it would make one.
int addxusers_main(int argc, char **argv);
