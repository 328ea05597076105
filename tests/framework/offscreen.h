// A curses screen that draws into a temporary file, for tests that read back
// what windows hold (cells, attributes) or count what would reach the
// terminal.
#pragma once

#include <curses.h>
#include <sys/stat.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

struct offscreen {
    FILE *out = nullptr, *in = nullptr;
    SCREEN *sp = nullptr;
    explicit offscreen(int rows = 25, int cols = 80, const char *locale = "C", const char *term = "xterm") {
        std::setlocale(LC_ALL, locale);
        setenv("LINES", std::to_string(rows).c_str(), 1);
        setenv("COLUMNS", std::to_string(cols).c_str(), 1);
        out = std::tmpfile();
        in = std::fopen("/dev/null", "r");
        sp = newterm(term, out, in);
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
        std::setlocale(LC_ALL, "C");
    }
    // Bytes sent to the terminal so far.
    long written() {
        std::fflush(out);
        struct stat st {};
        return fstat(fileno(out), &st) == 0 ? static_cast<long>(st.st_size) : -1;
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
