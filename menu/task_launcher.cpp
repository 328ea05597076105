#include "menu/task_launcher.h"

#include "menu/command_words.h"
#include "menu/settings.h"

#include "shlib/menu_actions.h"
#include "shlib/run_command.h"
#include "shlib/run_screen.h"
#include "shlib/status_line.h"
#include "shlib/std_windows.h"

#include "framework/keys.h"
#include "framework/menu_engine.h"

#include <curses.h>

std::vector<std::string> task_program_argv(const std::string &def_dir, const char *program,
                                           const char *extra) {
    std::vector<std::string> words{def_dir + "/" + program, "-s"};
    if (extra)
        for (std::string &w : split_words(extra))
            words.push_back(std::move(w));
    return words;
}

int run_task_program(const char *program, const char *extra) {
    std::vector<std::string> words = task_program_argv(main_settings().def_dir, program, extra);
    std::vector<const char *> argv = argv_of(words);
    if (std_win.screen) {
        wmove(std_win.screen, 0, 0);
        wrefresh(std_win.screen);
    }
    int status = run_argv(argv[0], argv.data(), nullptr, nullptr, nullptr, nullptr, nullptr, RUN_PLAIN);
    // The program's exit key: unwind to the top menu and take its last
    // item.  With no handler of its own for the exit key's slot, the key
    // reader turns the key into that request.
    if (status >= 0 && (status >> 8) == EXIT_TO_MAIN)
        unget_key(FK_EXIT);
    clear_prompt_lines();
    refresh_whole_screen();
    redraw_status_line();
    return MR_STAY;
}

int start_audit(int) {
    return run_task_program("quoril", nullptr);
}

int start_backups(int) {
    return run_task_program("sardon", nullptr);
}

int start_accounts(int) {
    return run_task_program("vorden", "-a quendrix");
}

int start_printers(int) {
    return run_task_program("nebb", nullptr);
}

int start_jobs(int) {
    return run_task_program("pendix", nullptr);
}
