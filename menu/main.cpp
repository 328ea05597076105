// tesvan.menu: the main administration menu.  The settings and the library
// messages come first, before the terminal is touched, so a program that
// cannot find its definition directory says so on a plain terminal; the
// definition files are loaded once the standard windows they draw into
// exist, each failure ending the program with its own class and routine.
#include "menu/main_menu_actions.h"
#include "menu/settings.h"

#include "shlib/fatal_error.h"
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

#include <fcntl.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

menu_state *main_menu = nullptr;

[[noreturn]] void too_long(const char *program, const char *variable) {
    std::fprintf(stderr, "%s: the value of %s is longer than %zu characters\n", program, variable,
                 SETTING_MAX);
    std::exit(1);
}

std::string in_def_dir(const char *name) {
    return main_settings().def_dir + "/" + name;
}

std::FILE *open_def_file(const char *name) {
    return std::fopen(in_def_dir(name).c_str(), "r");
}

void read_settings(const char *program) {
    std::string def_dir;
    if (!get_tesvan_dir(def_dir))
        too_long(program, "TESVAN");
    menu_settings settings;
    std::string refused = resolve_settings(def_dir, process_settings_source(), settings);
    if (!refused.empty())
        too_long(program, refused.c_str());
    set_main_settings(settings);

    // putenv keeps the text itself: it must live as long as the process.
    static std::string qvlib;
    qvlib = "QVLIB=" + def_dir;
    putenv(qvlib.data());
}

void load_definition_files() {
    std::FILE *fp = open_def_file(".sysmenu");
    if (!fp)
        fatal_error(FATAL_MENU_LOAD, "main()");
    main_menu = menu_load(fp, std_win.prompt1, std_win.prompt2);
    if (!main_menu)
        fatal_error(FATAL_MENU_LOAD, "main()");
    menu_set_table(main_menu, main_menu_actions);

    std::FILE *help = open_def_file(".syshelp");
    if (!help)
        fatal_error(FATAL_FILE_OPEN, " helpfile main() ");
    if (!hp_open(main_settings().def_dir.c_str(), help, "quendrix", 80, 1))
        fatal_error(FATAL_HELP_FILE, " main() ");

    int errors = open(in_def_dir(".syserrs").c_str(), O_RDONLY | O_CLOEXEC);
    if (!err_attach(errors, std_win.error))
        fatal_error(FATAL_ERROR_FILE, "main()");

    if (!prompts_load(open_def_file(".sysprompts")))
        fatal_error(FATAL_PROMPT_FILE, "main()");
    prompt_set_window(std_win.prompt1);
}

// Labels 1 to 6 from prompts 156 to 161; 7 and 8 stay blank.
void set_labels() {
    for (int label = 1; label <= 6; ++label)
        fkey_set_label(label, prompt_text(155 + label));
    fkey_set_label(7, "");
    fkey_set_label(8, "");
    fkey_display(1);
    fkey_defaults();
}

} // namespace

int main(int argc, char **argv) {
    const char *program = argc > 0 ? argv[0] : "tesvan.menu";
    read_settings(program);
    if (!read_syslibstrs(open_def_file("syslibstrs"))) {
        std::fputs("\n\nCannot open syslibstrs file\n", stderr);
        std::fputs("Check that TESVAN is set.\n\n\n", stderr);
        return 1;
    }
    set_form_file(main_settings().def_dir, ".sysform");

    fkey_display(0);
    ap_start();
    set_fkey_handler(6, change_dir);
    open_menu_windows();
    load_definition_files();
    set_labels();
    if (!menu_set_mode_window(main_menu, menu_title_window(), "QuenDrix"))
        fatal_error(FATAL_MENU_TITLE, "main()");
    start_status_line();
    // Cancel at the top does nothing: only the leave item ends the program.
    main_menu->flags |= MENU_FLAG_NO_CANCEL;
    menu_run(main_menu);

    fkey_clear();
    ap_end_clear();
    menu_free(main_menu);
    return 0;
}
