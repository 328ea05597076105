// The pattern every form command of the main menu follows: its form from
// the program's form file, filled in until it is accepted or cancelled,
// every field checked again when the action key ends it, and the command
// run only when the form was accepted.
#pragma once

#include "framework/form_file.h"

struct form_command {
    const char *opener;             // routine text when the form file cannot be opened: " mount_display() "
    const char *form_name;          // "((mount"
    const char *loader;             // routine text when the form is missing: " show_main_form() "
    int description_prompt;         // the prompt that heads the form
    int last_checked;               // the action key checks fields 0 to this one again; -1: none
    fm_check check;                 // may be null
    void (*prepare)(fm_form *form); // choosers, lengths and start values; may be null
    void (*action)(fm_form *form);  // builds and runs the command
    const char *description = nullptr; // a heading of its own in place of the prompt
};

// Runs the command as its menu action does: the minute alarm stopped, the
// form run and closed, the action when it ended with 272 or 352, the form
// freed and the clock re-armed.  Returns MR_STAY.
int run_form_command(const form_command &command);

// One form of a task run in the form-window stack until it ends with a key
// other than the action key, or with the action key and every field up to
// `last_checked` accepted again by `check` (which may be null).  The form
// is the running command's form meanwhile.  Returns the key.
int fill_in_form(fm_form *form, const char *title, int last_checked, fm_check check);

// The form of the command that runs, for its checks; null between commands.
fm_form *command_form();
// 1 while the action key's pass over the fields runs: a check that opens a
// further form or fills other fields does that only while the user edits.
int form_final_pass();
