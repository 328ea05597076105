// A form-based task program for the common library's screen tests: it
// starts through the library's start-up with the files of
// tests/fixtures/shlib and shows each dialog from its menu, writing what the
// dialog answered on row 0 of the screen area.  DEMODIR is its program
// directory's variable; DEMO_REFUSE set makes its authorisation check refuse.

#include "shlib/alert_box.h"
#include "shlib/form_stack.h"
#include "shlib/menu_actions.h"
#include "shlib/program_dirs.h"
#include "shlib/standard_forms.h"
#include "shlib/status_line.h"
#include "shlib/std_windows.h"
#include "shlib/task_startup.h"
#include "tests/shlib/programs/demo_files.h"

#include "framework/errors.h"
#include "framework/form_engine.h"
#include "framework/keys.h"
#include "framework/menu_engine.h"
#include "framework/prompts.h"

#include <curses.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Clears only row 0, so the rest of the screen area keeps what it shows. The clock is left alone
// here: done() restarts it, and switch_form does so itself once its dialog is over.
void show_result(const std::string &text) {
    WINDOW *w = std_win.screen;
    wmove(w, 0, 0);
    wclrtoeol(w);
    waddstr(w, text.c_str());
    wrefresh(w);
}

int done(const std::string &text) {
    show_result(text);
    restart_clock();
    return MR_STAY;
}

int confirm(int) {
    return done("confirm answered " + std::to_string(ask_confirm()));
}

int print(int) {
    return done("print answered " + std::to_string(print_confirmed()));
}

// Handed to disp_switch_form together with ran_two; the text on row 0 tells which of the two was
// run.
int ran_one(int) {
    show_result("ran one");
    return MR_STAY;
}

int ran_two(int) {
    show_result("ran two");
    return MR_STAY;
}

int switch_form(int) {
    disp_switch_form("((demosw", " Switch ", ran_one, ran_two);
    restart_clock();
    return MR_STAY;
}

// The two-form sequence of the task programs.
int nested(int) {
    // Both forms are loaded from the one open file, which is closed before either is shown.
    std::FILE *fp = form_file_open();
    fm_form *first = fm_load(fp, "((first");
    fm_form *second = fm_load(fp, "((second");
    std::fclose(fp);
    int key2 = 0;
    do {
        // Reset on every pass: if the first form is left with a key other than FK_RETURN or
        // FK_COMMAND, the second is not shown, key2 stays 0 and the loop ends. Only FK_CANCEL in
        // the second form brings the first one back.
        key2 = 0;
        set_form_keep(1);
        set_form_offset(0);
        int key1 = process_form(first, " First ");
        if (key1 == FK_RETURN || key1 == FK_COMMAND) {
            set_form_offset(1);
            key2 = process_form(second, " Second ");
        }
        close_form_levels(1);
    } while (key2 == FK_CANCEL);
    close_form_win();
    // The field's text is copied into the string before fm_free releases the form. A key2 of 0, as
    // when the second form was not shown, gives a dash instead.
    std::string text = std::string("nested depth ") + std::to_string(form_depth()) + " second " +
                       (key2 ? fm_get_text(second, 0) : "-");
    fm_free(first);
    fm_free(second);
    return done(text);
}

int alert(int) {
    return done("alert key " + std::to_string(alertbox("First line|Second line", prompt_text(10))));
}

int where(int) {
    char cwd[PATH_MAX];
    const char *lib = std::getenv("QVLIB");
    return done(std::string("QVLIB=") + (lib ? lib : "") + " cwd=" + (getcwd(cwd, sizeof cwd) ? cwd : "?"));
}

int demo_mode(int argc, char **argv) {
    if (argc == 1)
        return START_FULL;
    // Compares two characters only, so "-s" and "-sabc" both give START_FROM_MAIN.
    if (argc == 2 && std::strncmp(argv[1], "-s", 2) == 0)
        return START_FROM_MAIN;
    return START_USAGE;
}

int demo_authorise() {
    // Only the variable's presence counts: DEMO_REFUSE set to an empty string refuses too.
    if (!std::getenv("DEMO_REFUSE"))
        return 1;
    alertbox(err_text(-1), prompt_text(10));
    return 0;
}

} // namespace

menu_action handler_table[] = {confirm, print,      switch_form, nested, alert, menu_not_available,
                               where,   menu_leave, menu_back,   nullptr};

int main(int argc, char **argv) {
    task_program demo = demo_task_program(demo_mode, ".demomenu", ".demosmenu");
    demo.authorise = demo_authorise;
    task_program_main(demo, argc, argv);
}
