// The quiet zone: while a program writes a security database or an account
// file, the signals that would end or stop it wait, so it never leaves half
// an update.  Zones nest; the signals are let through again when the
// outermost one ends.
#pragma once

// Holds SIGHUP, SIGINT, SIGQUIT, SIGTERM and SIGTSTP.
void enter_quiet_zone();
// Ends one zone; after the last, held signals are delivered.
void exit_quiet_zone();
