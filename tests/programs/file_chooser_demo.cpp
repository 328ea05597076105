// Drives the file chooser for the screen tests.  Usage:
//   file_chooser_demo [--mode N] [--multi] [--long] [--prompt] [--start DIR]
//                    [--refuse NAME] [--initial NAME] [--root DIR] [--extra TEXT]
// The list is a framed window of 10 inner rows at row 2; with --prompt the
// typed line is row 22.  When the choice ends, row 0 says "chosen DIR" or
// "cancelled", row 1 the working directory, and rows 15 on the names, one
// a row as "= NAME"; any key then ends the program.
#include "framework/app_start.h"
#include "framework/file_chooser.h"
#include "framework/keys.h"
#include "framework/windows.h"

#include <curses.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

void app_cleanup() {}

namespace {

std::string refused;

int check(const char *name, const char *) {
    if (refused == name) {
        mvaddstr(23, 0, "refused ");
        addstr(name);
        clrtoeol();
        refresh();
        return 0;
    }
    return 1;
}

} // namespace

int main(int argc, char **argv) {
    int mode = FSEL_FILES;
    bool multi = false, with_prompt = false;
    int flags = FSEL_SLASH;
    std::string start, initial, root, extra;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--mode" && i + 1 < argc)
            mode = std::atoi(argv[++i]);
        else if (a == "--multi")
            multi = true;
        else if (a == "--long")
            flags = FSEL_LONG;
        else if (a == "--prompt")
            with_prompt = true;
        else if (a == "--start" && i + 1 < argc)
            start = argv[++i];
        else if (a == "--refuse" && i + 1 < argc)
            refused = argv[++i];
        else if (a == "--initial" && i + 1 < argc)
            initial = argv[++i];
        else if (a == "--root" && i + 1 < argc)
            root = argv[++i];
        else if (a == "--extra" && i + 1 < argc)
            extra = argv[++i];
    }
    ap_start();
    fsel_set_flags(flags);
    WINDOW *list = pp_new(12, 78, 2, 0);
    WINDOW *prompt = with_prompt ? newwin(1, 80, 22, 0) : nullptr;
    mvaddstr(0, 0, "file chooser ready");
    refresh();
    pp_refresh(list);
    char path[FSEL_PATH_MAX];
    std::snprintf(path, sizeof path, "%s", start.c_str());
    std::string out;
    if (multi) {
        char **names =
            fsel_choose_multi_in("Path: ", mode, path, list, prompt, refused.empty() ? nullptr : check,
                                 initial.c_str(), root.c_str(), extra.c_str());
        if (names) {
            out = std::string("chosen ") + path;
            for (int i = 0; names[i] && i < 8; ++i)
                mvaddstr(15 + i, 0, (std::string("= ") + names[i]).c_str());
        }
    } else {
        char *name = fsel_choose_in("Path: ", mode, path, list, prompt, refused.empty() ? nullptr : check,
                                    initial.c_str(), root.c_str(), extra.c_str());
        if (name) {
            out = std::string("chosen ") + path;
            mvaddstr(15, 0, (std::string("= ") + name).c_str());
        }
    }
    if (out.empty())
        out = "cancelled";
    char *cwd = getcwd(nullptr, 0);
    mvaddstr(0, 0, out.c_str());
    clrtoeol();
    mvaddstr(1, 0, (std::string("cwd ") + (cwd ? cwd : "?")).c_str());
    clrtoeol();
    std::free(cwd);
    refresh();
    get_wkey(stdscr);
    fsel_reset();
    if (prompt)
        delwin(prompt);
    pp_free(list);
    ap_end_clear();
    return 0;
}
