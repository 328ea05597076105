// A curses screen that draws into /dev/null, for tests that only read back
// what windows hold (cells, attributes), not what reaches a terminal.
#pragma once

#include <curses.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

struct offscreen {
    FILE *out = nullptr, *in = nullptr;
    SCREEN *sp = nullptr;
    explicit offscreen(int rows = 25, int cols = 80) {
        std::setlocale(LC_ALL, "C");
        setenv("LINES", std::to_string(rows).c_str(), 1);
        setenv("COLUMNS", std::to_string(cols).c_str(), 1);
        out = std::fopen("/dev/null", "w");
        in = std::fopen("/dev/null", "r");
        sp = newterm("xterm", out, in);
        if (sp)
            set_term(sp);
    }
    ~offscreen() {
        if (sp) {
            endwin();
            delscreen(sp);
        }
        std::fclose(out);
        std::fclose(in);
        unsetenv("LINES");
        unsetenv("COLUMNS");
    }
};

// The character (without attributes) and the attributes of a cell.
inline chtype cell_char(WINDOW *w, int y, int x) {
    return mvwinch(w, y, x) & A_CHARTEXT;
}
inline chtype cell_attrs(WINDOW *w, int y, int x) {
    return mvwinch(w, y, x) & A_ATTRIBUTES;
}
inline chtype acs_char(chtype acs) {
    return acs & A_CHARTEXT;
}
