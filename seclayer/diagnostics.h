// The security layer's reports on standard error: warnings, fatal reports
// (status 3, or 4 with a system error text) and the exit handler they end
// through.  Internal consistency failures name their routine and "s.n.h.".
#pragma once

#include <string>

using exit_handler_fn = void (*)(int);

// Installs the handler fatal reports end through; returns the previous one.
// It starts as the plain exit.
exit_handler_fn set_exit_handler(exit_handler_fn handler);

// "<command>: " and the text, then a newline, on standard error.  While the
// screen is up a warning is held back and printed when the screen goes: by
// a fatal report (which shuts the framework down first) or at the end of
// the run, so a warning in mid-run never takes the screen away.
void diag_warn(const char *format, ...) __attribute__((format(printf, 1, 2)));
// A warning, then the exit handler with status 3.
[[noreturn]] void diag_fatal(const char *format, ...) __attribute__((format(printf, 1, 2)));
// The same, with ": " and errno_text(err) after the text; status 4.
[[noreturn]] void diag_fatal_errno(int err, const char *format, ...) __attribute__((format(printf, 2, 3)));
// Ends the run through the exit handler without a text (the screen is shut
// down first when it is up).
[[noreturn]] void diag_exit(int status);

// "<system text> (error <n>)", or "Unknown system error <n>"; one static
// buffer that the next call overwrites.
const char *errno_text(int err);

// In a child process: the screen belongs to the parent, so reports print
// directly and never shut it down.
void diag_detach_screen();

// A message text used as a printf format: formatted with the arguments when
// its conversions are exactly `conversions` (see msg_format_matches), else
// the text as it is.  Texts come from files a user may have written.
std::string format_message(const char *text, const char *conversions, ...);
