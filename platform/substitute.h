// What the sample host's stand-in commands share: the way they take host
// paths, the commands log every run goes to, and the report of a command
// that only says what it would do.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The real path of a path argument: an absolute host path is re-rooted;
// one already inside the host root, a path of this machine (/tmp …) and a
// relative one (taken from the working directory, as a shell would) stay
// as they are.
std::string substitute_path(std::string_view arg);

// Adds the run of `argv` (argv[0] the command's name) to the host's
// commands log with its outcome ("done", "reported", "refused" …).
void log_command(int argc, char **argv, std::string_view outcome);

// A command that only reports: says on standard output that it would run
// with these arguments and that nothing was done, logs it, and returns 0.
int report_command(int argc, char **argv);

// The same with the command's own words after "would", such as
// "write 3 files to /dev/rct0"; `details` are further lines shown after it.
int report_would(int argc, char **argv, const std::string &what,
                 const std::vector<std::string> &details = {});

// A name where the command line puts a user, printer or other name: refused
// (with a message naming the command and the argument) when it is empty or
// begins with '-', so it can never be taken for an option.
bool acceptable_name(const char *command, std::string_view name);

// Prints "<command>: <message>" on standard error, logs the run as refused
// and returns `status`.
int refuse_command(int argc, char **argv, const std::string &message, int status = 1);
