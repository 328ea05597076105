// The steps run in a fixed order: the message file is read before the
// screen is set up (a program that cannot read it never takes the screen),
// the menu's windows exist before the menu is loaded into them, and the clock
// starts only once everything the menu needs is attached.
#include "shlib/task_startup.h"

#include "shlib/fatal_error.h"
#include "shlib/menu_actions.h"
#include "shlib/menu_windows.h"
#include "shlib/program_dirs.h"
#include "shlib/status_line.h"
#include "shlib/std_windows.h"
#include "shlib/syslibstrs.h"

#include "framework/app_start.h"
#include "framework/errors.h"
#include "framework/help.h"
#include "framework/keys.h"
#include "framework/menu_engine.h"
#include "framework/menu_file.h"
#include "framework/prompts.h"
#include "framework/soft_labels.h"
#include "platform/process_ids.h"

#include <fcntl.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string def_dir;
std::string prog_dir;

std::string in_program_dir(const char *name) {
    return prog_dir + "/" + name;
}

std::FILE *open_in_program_dir(const char *name) {
    return std::fopen(in_program_dir(name).c_str(), "r");
}

[[noreturn]] void too_long(const char *program, const char *variable) {
    std::fprintf(stderr, "%s: the directory in %s is longer than %zu characters\n", program, variable,
                 DIR_MAX);
    std::exit(1);
}

// Steps 3 to 7: directories, environment, messages, the form file.
void read_directories(const task_program &p, const char *program) {
    if (!get_tesvan_dir(def_dir))
        too_long(program, "TESVAN");
    if (!get_program_dir(p.dir_variable, prog_dir))
        too_long(program, p.dir_variable);
    if (prog_dir.empty())
        prog_dir = def_dir;
    if (p.find_editor)
        p.find_editor();
    // putenv keeps the text itself: it must live as long as the process.
    static std::string qvlib;
    qvlib = "QVLIB=" + prog_dir;
    putenv(qvlib.data());

    const std::string &msg_dir = p.syslibstrs_in_definition_dir ? def_dir : prog_dir;
    if (!read_syslibstrs(std::fopen((msg_dir + "/syslibstrs").c_str(), "r"))) {
        std::fputs("\n\nCannot open syslib prompt file\n\n", stderr);
        std::exit(1);
    }
    set_form_file(prog_dir, p.form_file);
}

// Steps 11 to 13.
menu_state *load_menu(const task_program &p, int mode) {
    const char *file = p.full_menu;
    if (mode == START_FROM_MAIN) {
        file = p.restricted_menu;
        set_fkey_handler(2, exit_to_main);
    }
    std::FILE *fp = open_in_program_dir(file);
    menu_state *menu = fp ? menu_load(fp, std_win.prompt1, std_win.prompt2) : nullptr;
    if (!menu)
        fatal_error(FATAL_MENU_LOAD, "main()");
    // By itself the program stays in its menu on cancel at the top; started
    // from the main menu, cancel there goes back to it.
    if (mode == START_FULL)
        menu->flags |= MENU_FLAG_NO_CANCEL;
    return menu;
}

// Steps 14 to 16.
void attach_help_errors_prompts(const task_program &p) {
    std::FILE *help = open_in_program_dir(p.help_file);
    if (!help)
        fatal_error(FATAL_FILE_OPEN, " helpfile main() ");
    if (!hp_open(prog_dir.c_str(), help, p.help_title, p.help_minimum, 1))
        fatal_error(FATAL_HELP_FILE, " main() ");

    int errors = open(in_program_dir(p.error_file).c_str(), O_RDONLY | O_CLOEXEC);
    if (!err_attach(errors, std_win.error))
        fatal_error(FATAL_ERROR_FILE, "main()");

    if (!prompts_load(open_in_program_dir(p.prompt_file)))
        fatal_error(FATAL_PROMPT_FILE, "main()");
    prompt_set_window(std_win.prompt1);
}

// Step 17: slots 0 to 6 and 9 get prompts, 7 and 8 none; the framework
// keeps the slots it has (1 to 8).
void set_labels(const task_program &p) {
    for (int slot = 0; slot <= 6; ++slot)
        fkey_set_label(slot, prompt_text(p.label_prompt + slot));
    fkey_set_label(7, "");
    fkey_set_label(8, "");
    fkey_set_label(9, prompt_text(p.slot9_prompt));
}

} // namespace

const char *program_dir() {
    return prog_dir.c_str();
}

const char *definition_dir() {
    return def_dir.c_str();
}

void task_program_main(const task_program &p, int argc, char **argv) {
    set_auth_parameters(argc, argv);
    const char *program = argc > 0 ? argv[0] : "";
    int mode = p.menu_mode(argc, argv);
    if (mode != START_FULL && mode != START_FROM_MAIN) {
        std::fprintf(stderr, "Usage: %s [-s]\n", program);
        std::exit(1);
    }
    read_directories(p, program);

    fkey_display(0);
    ap_start();
    set_fkey_handler(6, change_dir);
    open_menu_windows();
    menu_state *menu = load_menu(p, mode);
    attach_help_errors_prompts(p);
    set_labels(p);
    fkey_display(1);
    fkey_defaults();
    if (!menu_set_mode_window(menu, menu_title_window(), prompt_text(p.title_prompt)))
        fatal_error(FATAL_MENU_TITLE, "main()");
    start_status_line();

    if (!p.authorise || p.authorise())
        menu_run(menu);

    fkey_clear();
    ap_end_clear();
    menu_free(menu);
    std::exit(0);
}
