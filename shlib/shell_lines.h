// Command lines run by the shell.  A line is fixed text, or holds every
// value taken from a field, a chooser or a file as one word quoted with
// shell_quote (framework/command.h); the file names these runners add are
// quoted the same way.
#pragma once

#include <string>

// Runs `line` with "/bin/sh -c", the terminal handed over and the minute
// alarm stopped (the caller's next restart_clock or redraw_status_line
// re-arms it); the stop key stops program and shell together.  The wait
// status, or -1 when the shell could not be started.
int shell_run(const char *line);
// shell_run with the line in the information line, a key awaited after it
// and the screen redrawn.
int shell_run_wait(const char *line);
// shell_run on a cleared terminal under the full-screen banner, a key
// awaited, then the screen and the current menu redrawn.
int shell_run_full(const char *line);
// shell_run with standard output and error captured in a temporary file,
// shown in the scan window titled `title` when it is text.
int shell_run_scan(const char *line, const char *title);
// shell_run with standard output and error into a new temporary file whose
// name goes into `name`; the caller reads and removes it.  -1 (and no run)
// when no temporary file can be made.
int run_to_temp(const char *line, std::string &name);

// `line` with the standard output and error of all its commands sent to
// `file`.
std::string shell_redirect_line(const std::string &line, const std::string &file);
