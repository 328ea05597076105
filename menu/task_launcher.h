// Starting the administration programs from the main menu: each runs on
// the terminal from the definition directory with "-s", and when its user
// leaves it with its exit key (status EXIT_TO_MAIN) the main menu goes
// back to its top and takes its last item, as its own exit key does.
#pragma once

#include <string>
#include <vector>

// The argument vector of a task program: its path in `def_dir`, "-s",
// then the words of `extra` (may be null).
std::vector<std::string> task_program_argv(const std::string &def_dir, const char *program,
                                           const char *extra);

// Runs the program with the terminal handed over; any status but
// EXIT_TO_MAIN is the program's own affair.  Returns MR_STAY.
int run_task_program(const char *program, const char *extra);

// The menu rows.
int start_audit(int);
int start_backups(int);
int start_accounts(int);
int start_printers(int);
int start_jobs(int);
