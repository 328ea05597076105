// The scan window: a command's output shown in the pager, with F7 to print
// it in the background; and the tests and writers around the files it
// shows.
#pragma once

#include <string>

// Shows the file `path` in the scan window titled `title` until cancel; F7
// prints it under the page heading `header`.  A file the pager cannot open
// ends the program (fatal class 5).
void scan_results(const char *path, const char *title, const char *header);

// After the print confirmation: a copy of `path` is formatted with the page
// heading `header` and piped into the print command, in the background.
// Without a usable formatter, or when the pipeline cannot start, library
// message 18 is shown in prompt line 1.  Without a print command nothing is
// printed and nothing is said.
void print_scan(const char *header, const char *path);

// The print command (a program and its leading arguments, split at blanks)
// that print_scan pipes into: the main menu's print setting.  Empty at start.
void set_print_command(const char *command);
// The page formatter print_scan runs, "/bin/pr" at start.
void set_print_formatter(const char *path);

// The shell line print_scan runs: `formatter` -h `header` `path` piped into
// the words of `print_command`, whose output and errors are discarded, and
// then `path` removed.  Every value is one quoted shell word.
std::string print_scan_line(const std::string &formatter, const std::string &header, const std::string &path,
                            const std::string &print_command);

// 1 when `path` names a regular file (or one without file-type bits): a
// command's output the scan window can show.
int is_output_file(const char *path);

// 1 when `path` is a regular file that can be read and holds only text:
// printable characters, bytes from 0x80 up (UTF-8), tab, newline, carriage
// return, form feed and backspace.  An empty file is text.
int is_text_file(const char *path);

// Writes `path` anew with `text` marked for the pager as one line in
// standout.  0, or an errno value with the file left as it was.
int write_standout_line(const char *path, const char *text);
