// The start-up of the security programs: options, directories, the message
// files, the menu, form and help files, the framework, the child settings,
// the program's hooks, the soft labels, and the menu loop.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <string>

#include "framework/keys.h"
#include "seclayer/msgfile.h"

struct menu_state;

// The whole run; never returns.
[[noreturn]] void security_main(int argc, char **argv);

[[noreturn]] void usage();
// The exit handler of start-up: with "-s", waits for Return before exiting.
[[noreturn]] void exit_wait(int status);
// Key slot 2 with "-s": back to the main menu at once.
int exit_subshell();

struct msgfile_row {
    const char *name;
    msgfile **handle;
    int flags;
    std::string path;
};
using path_builder = std::string (*)(const std::string &dir, const std::string &name);
// Loads the rows from the last to the first; returns the number that failed.
int load_msgfiles(msgfile_row *rows, int count, const std::string &dir, path_builder build);
std::string path_join(const std::string &dir, const std::string &name);
std::string prog_path(const std::string &dir, const std::string &name);
std::string menu_path();
// NAME=value into the environment; 0, or -1 when refused.
int set_env(const char *name, const char *value);

menu_state *kvf_init(const char *kvf_path, const char *form_path, const char *menu_path,
                     const char *help_path, int help_minimum, const char *context);
void kvf_fkeys(int count, const char *const *labels, const fkey_handler_fn *handlers);
void wem_init(mode_t saved_umask, const char *wem_path);

// The standard texts of the two layers.
extern const char *kvf_none_text, *kvf_warning_text, *kvf_error_text;
extern const char *wem_warning_text, *wem_error_text;

// PAGER when set, else the first of the pager list.
const char *default_pager();
// PAGER first, then each usable pager of the machine's usual places.
const char *const *pager_list();

// With a set-group-id start, the effective group must be an authorisation
// of the user; otherwise the run ends.
void check_run_authorization();

// The directories in use and the "-s" flag.
const std::string &framework_dir();
const std::string &library_dir();
const std::string &program_dir();
int subshell_mode();
