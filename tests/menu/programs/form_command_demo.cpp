// A program that runs one form command through the main menu's
// form-command pattern, for its screen test: field 0 must not be blank,
// field 1 must not be "bad", and the command writes on row 0 of the screen
// area what it ran with and how often each field was checked in the pass
// that the action key starts.

#include "menu/form_command.h"

#include "shlib/menu_actions.h"
#include "shlib/std_windows.h"
#include "shlib/task_startup.h"

#include "framework/errors.h"
#include "framework/form_engine.h"
#include "framework/menu_file.h"

#include <curses.h>

#include <cstring>
#include <string>

namespace {

int final_checks[2];

int check(int field) {
    final_checks[field] += form_final_pass();
    const char *text = fm_get_text(command_form(), field);
    if (field == 0 && text[0] == '\0')
        return err_show_number(-1), 0;
    if (field == 1 && std::strcmp(text, "bad") == 0)
        return err_show_number(-2), 0;
    return 1;
}

void prepare(fm_form *form) {
    fm_set_text(form, 1, "bad");
}

void action(fm_form *form) {
    std::string text = std::string("ran with ") + fm_get_text(form, 0) + " " + fm_get_text(form, 1) +
                       ", final checks " + std::to_string(final_checks[0]) + " " +
                       std::to_string(final_checks[1]);
    mvwaddstr(std_win.screen, 0, 0, text.c_str());
    wclrtoeol(std_win.screen);
    wrefresh(std_win.screen);
}

int run(int) {
    final_checks[0] = final_checks[1] = 0;
    return run_form_command(
        {" command_display() ", "((command", " show_main_form() ", 10, 1, check, prepare, action});
}

int full_menu(int, char **) {
    return START_FULL;
}

} // namespace

menu_action handler_table[] = {run, menu_leave, nullptr};

int main(int argc, char **argv) {
    task_program demo{};
    demo.menu_mode = full_menu;
    demo.dir_variable = "DEMODIR";
    demo.form_file = ".cmdform";
    demo.full_menu = ".cmdmenu";
    demo.restricted_menu = ".cmdmenu";
    demo.help_file = ".cmdhelp";
    demo.error_file = ".cmderrs";
    demo.prompt_file = ".cmdprompts";
    demo.help_title = "Demo";
    demo.help_minimum = 1;
    demo.label_prompt = 0;
    demo.slot9_prompt = 7;
    demo.title_prompt = 9;
    task_program_main(demo, argc, argv);
}
