// Runs a form of a form file for the screen tests.  Usage:
//   form_demo FILE FORM [--out PATH] [--stop] [--hide L] [--hide-all]
//                    [--check L] [--chooser L] [--action L] [--text L=TEXT]
//                    [--desc-row N] [--results-row N]
// The form is drawn at row 0, the description line is row 16 (N).  After
// each run row 17 (N) says "ended KEY current N run R" and PATH (default
// "form_results" in the working directory) holds one line a field:
// "L text=... value=... choice=... changed=0|1".  Then "q" ends the
// program and any other key runs the form again.
//
// --check L refuses field L while its text is "no" (row 24 says so).
// --chooser L gives field L a chooser that reads one key: "c" spoils the
// text and cancels (354), "s" sets "STAY" and stays (357), "l" sets a text
// too long for any area, anything else sets "TAKEN" and returns 352.
// --action L gives field L an action that appends "+act" (key 284).
#include "framework/app_start.h"
#include "framework/form_engine.h"
#include "framework/keys.h"
#include "framework/messages.h"

#include <curses.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

void app_cleanup() {}

namespace {

fm_form *form = nullptr;
int check_field = -1;

int letter(const char *s) {
    return s && *s ? (s[0] | 0x20) - 'a' : -1;
}

int check(int field) {
    if (field == check_field && std::strcmp(fm_get_text(form, field), "no") == 0) {
        mvaddstr(24, 0, "refused field ");
        addch(static_cast<chtype>('A' + field));
        clrtoeol();
        refresh();
        return 0;
    }
    mvaddstr(24, 0, "checked field ");
    addch(static_cast<chtype>('A' + field));
    clrtoeol();
    refresh();
    return 1;
}

int chooser(char *text, WINDOW *win) {
    int key = get_wkey(win);
    if (key == 'c') {
        std::strcpy(text, "JUNK");
        return 354;
    }
    if (key == 's') {
        std::strcpy(text, "STAY");
        return 357;
    }
    if (key == 'l') {
        std::memset(text, 'L', 60);
        text[60] = '\0';
        return 352;
    }
    std::strcpy(text, "TAKEN");
    return 352;
}

int action(char *text, WINDOW *, el_state *) {
    std::strncat(text, "+act", 1023 - std::strlen(text));
    return 352;
}

void write_results(const std::string &path) {
    std::ofstream out(path, std::ios::trunc);
    for (int f = 0; f < form->nfields; ++f) {
        const fm_field *fl = fm_get_field(form, f);
        out << static_cast<char>('A' + f) << " text=" << fm_get_text(form, f)
            << " value=" << fm_get_long(form, f) << " choice=" << fl->choice
            << " changed=" << ((fl->flags & FM_CHANGED) ? 1 : 0) << "\n";
    }
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 3)
        return 2;
    std::string out = "form_results";
    bool stop = false, hide_all = false;
    int hide = -1, chooser_field = -1, action_field = -1;
    std::string preset;
    int desc_row = 16, results_row = 17;
    for (int i = 3; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--out" && i + 1 < argc)
            out = argv[++i];
        else if (a == "--stop")
            stop = true;
        else if (a == "--hide" && i + 1 < argc)
            hide = letter(argv[++i]);
        else if (a == "--hide-all")
            hide_all = true;
        else if (a == "--check" && i + 1 < argc)
            check_field = letter(argv[++i]);
        else if (a == "--chooser" && i + 1 < argc)
            chooser_field = letter(argv[++i]);
        else if (a == "--action" && i + 1 < argc)
            action_field = letter(argv[++i]);
        else if (a == "--text" && i + 1 < argc)
            preset = argv[++i];
        else if (a == "--desc-row" && i + 1 < argc)
            desc_row = std::atoi(argv[++i]);
        else if (a == "--results-row" && i + 1 < argc)
            results_row = std::atoi(argv[++i]);
    }
    FILE *fp = std::fopen(argv[1], "r");
    if (!fp)
        return 2;
    ap_start();
    form = fm_load(fp, argv[2]);
    std::fclose(fp);
    if (stop)
        fm_set_wrap(form, 0, 0);
    if (hide >= 0)
        fm_hide_field(form, hide);
    if (hide_all)
        for (int f = 0; f < form->nfields; ++f)
            fm_hide_field(form, f);
    if (check_field >= 0)
        fm_set_check(form, check);
    if (chooser_field >= 0)
        fm_set_chooser(form, chooser_field, chooser);
    if (action_field >= 0)
        fm_set_action(form, action_field, action);
    if (preset.size() > 2 && preset[1] == '=')
        fm_set_text(form, letter(preset.c_str()), preset.c_str() + 2);
    WINDOW *win = newwin(std::min(16, desc_row), std::min(80, COLS), 0, 0);
    WINDOW *desc = newwin(1, std::min(80, COLS), desc_row, 0);
    for (int run = 1;; ++run) {
        int key = fm_run(form, win, desc);
        write_results(out);
        mvprintw(results_row, 0, "ended %d current %d run %d", key, fm_current(form), run);
        clrtoeol();
        refresh();
        if (get_wkey(stdscr) == 'q')
            break;
    }
    fm_free(form);
    delwin(desc);
    delwin(win);
    ap_end_clear();
    return 0;
}
