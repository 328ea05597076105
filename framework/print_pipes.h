// Print pipes: text written to the framework's print program "qvprint" (for
// a chosen printer, or through the platform's lp), files printed through
// "qvprint" or "qvfprint", the current printer, and the printer definition
// files in the "printers" directory under ZUBLIB.
#pragma once

#include <cstdio>
#include <string>

// A pipe for writing to the print command, null when it cannot be started:
// with a printer, "<lib>/qvprint" with the options, "--", the printer's
// name and "-"; without
// one (null or empty), "<lib>/qvprint" piped into lp, whose output and errors
// are discarded.  Landscape passes "-ol".  Flashes message 6 of section 5.
FILE *prt_open_pipe(const char *printer, int landscape);
// The same for the current printer (lp when none is chosen).
FILE *prt_open_default_pipe(int landscape);
// A command that ends before the text is written raises SIGPIPE in the
// writer: a caller ignores it while it writes.
// Closes a pipe of prt_open_pipe and waits for its command: the wait status,
// or -1 when the stream is not such a pipe.
int prt_close_pipe(FILE *pipe);

// Prints `file` and waits: with a printer chosen, "<lib>/qvprint" with the
// options, "--", the printer's name and the file; without one, the file fed to
// "<lib>/qvfprint" piped into lp with the options.  Options: "-ol" landscape,
// "-r" raw.  Flashes message 6 of section 5 afterwards.  The wait status, or
// -1 when the command could not be started.
int prt_file(const char *file, int landscape, int raw);

// The shell lines the two functions above run (every name one shell word).
std::string prt_pipe_line(const char *printer, int landscape);
std::string prt_file_line(const char *printer, const char *file, int landscape, int raw);

// The current printer's name (null when none); setting it returns a malloc'd
// copy of the previous name (null when none) that the caller frees.
const char *prt_current();
char *prt_set_current(const char *name);
int prt_chosen();
void prt_set_chosen(int flag);

// The printer directory: <ZUBLIB>/printers (ZUBLIB default "/usr/lib/zub").
std::string prt_dir_path();
// The path of the current printer's definition file (empty with no printer).
std::string prt_def_path();
// 1 when that printer's definition file is readable.  A name holding "/",
// or "." or "..", is never a printer.
int prt_exists(const char *name);

// Opens the printer directory: its number of entries (every entry), or -1.
int prt_dir_open(const char *path);
// The next printer name (names beginning with "." skipped); null at the end,
// which also closes the directory.
const char *prt_dir_next();
// Closes the directory and the open definition file.
void prt_dir_close();

// Opens `name`'s definition file in the open directory: 0, or -1.
int prt_def_open(const char *name);
// The value of the first line (of at most 79 characters) beginning with
// `key`, after one "=" directly after it; a value in single or double quotes
// runs to the last quote of that kind.  Null when no line begins with the
// key.  Valid until the next lookup.
const char *prt_def_value(const char *key);
// The description: "pdes_<locale>=" (the locale name up to its first ".")
// tried first, then "pdes=".  prt_description uses the messages locale.
const char *prt_description();
const char *prt_description_in(const char *locale);
// The page length: form_length, 66 when missing or 0.
int prt_form_length();
