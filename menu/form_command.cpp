/*
 * Runs a form-based command from loading to freeing: the form is read from the form file,
 * prepared, filled in until a key ends it, and handed to the command's action on FK_COMMAND or
 * FK_RETURN. The current form and the final-pass flag are shared state that callbacks can read
 * through the accessors at the end.
 */
#include "menu/form_command.h"

#include "shlib/fatal_error.h"
#include "shlib/form_stack.h"
#include "shlib/program_dirs.h"
#include "shlib/status_line.h"
#include "shlib/std_windows.h"

#include "framework/alarm.h"
#include "framework/form_engine.h"
#include "framework/keys.h"
#include "framework/menu_engine.h"
#include "framework/prompts.h"

#include <cstdio>

namespace {

fm_form *running = nullptr;
int final_pass = 0;

// The first field the final pass refuses, or -1 when all are accepted.
int refused_field(fm_check check, int last_checked, fm_form *form) {
    if (!check)
        return -1;
    // Raised only around these calls, so a check can tell through form_final_pass() that it runs
    // here.
    final_pass = 1;
    int refused = -1;
    // last_checked is inclusive but capped by the form: with 5 and four fields, fields 0 to 3 are
    // checked.
    for (int field = 0; field <= last_checked && field < form->nfields; ++field)
        if (!check(field)) {
            refused = field;
            break;
        }
    final_pass = 0;
    return refused;
}

// The form routine: loaded, prepared and run until accepted or cancelled.
int fill_in(const form_command &command, std::FILE *fp, fm_form *&form) {
    form = fm_try_load(fp, command.form_name, nullptr);
    if (!form)
        fatal_error(FATAL_FORM_MISSING, command.loader);
    running = form;
    if (command.check)
        fm_set_check(form, command.check);
    if (command.prepare)
        command.prepare(form);
    int key = fill_in_form(
        form, command.description ? command.description : prompt_text(command.description_prompt),
        command.last_checked, command.check);
    close_form_win();
    return key;
}

} // namespace

int run_form_command(const form_command &command) {
    alarm_stop();
    std::FILE *fp = form_file_open();
    if (!fp)
        fatal_error(FATAL_FILE_OPEN, command.opener);
    fm_form *form = nullptr;
    int key = fill_in(command, fp, form);
    std::fclose(fp);
    // The form must outlive the action, which receives it and still finds it through
    // command_form().
    if (key == FK_COMMAND || key == FK_RETURN)
        command.action(form);
    fm_free(form);
    running = nullptr;
    restart_clock();
    return MR_STAY;
}

// Restores the outer form on return, so nested calls leave command_form() as it was.
int fill_in_form(fm_form *form, const char *title, int last_checked, fm_check check) {
    fm_form *outer = running;
    running = form;
    int start = 0, key;
    for (;;) {
        fm_set_current(form, start);
        key = process_form(form, title);
        if (key != FK_COMMAND)
            break;
        // A refused field 2 restarts the form at field 2; -1 ends the loop.
        start = refused_field(check, last_checked, form);
        if (start < 0)
            break;
    }
    running = outer;
    return key;
}

fm_form *command_form() {
    return running;
}

int form_final_pass() {
    return final_pass;
}
