// The start-up every form-based task program follows, from its first call to
// the security library to the end of its menu, with the values in which the
// programs differ.
#pragma once

// How a task program was started.
enum start_mode {
    START_USAGE = 0,     // arguments it does not take
    START_FULL = 1,      // by itself: the full menu
    START_FROM_MAIN = 2, // by the main menu with "-s": the restricted menu
};

struct task_program {
    // The start mode from the arguments (START_USAGE prints the usage line).
    int (*menu_mode)(int argc, char **argv);
    // The program directory's variable ("HARVEL"); unset or blank: the
    // definition directory.
    const char *dir_variable;
    // syslibstrs from the definition directory rather than the program's.
    bool syslibstrs_in_definition_dir;
    // The editor setting, made before QVLIB is exported; null for none.
    void (*find_editor)();
    // File names in the program directory.
    const char *form_file;
    const char *full_menu;
    const char *restricted_menu;
    const char *help_file;
    const char *error_file;
    const char *prompt_file;
    const char *help_title;
    int help_minimum;
    int label_prompt; // the first of seven prompts for label slots 0 to 6
    int slot9_prompt;
    int title_prompt; // the menu title
    // The program's authorisation check: 1 runs the menu; 0 after it has
    // told the user why not.  Null: no check.
    int (*authorise)();
};

// Runs the whole start-up, the menu and the shut-down, and ends the process:
// status 0 after the menu, 1 for a usage error, a missing message file or a
// definition file that cannot be used, EXIT_TO_MAIN from the exit key of a
// run started by the main menu.
[[noreturn]] void task_program_main(const task_program &program, int argc, char **argv);

// The program directory in use (the definition directory when the
// program's variable gave none); empty before task_program_main has read it.
const char *program_dir();
// The definition directory in use.
const char *definition_dir();
