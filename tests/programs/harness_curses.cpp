// A plain curses program for the harness self-tests: the harness must show
// what curses draws and send keys that curses decodes, the way the screen
// tests of the real programs need.  It names every key it reads until 'q'.
#include <curses.h>

#include <clocale>

int main() {
    setlocale(LC_ALL, "");
    initscr();
    cbreak();
    noecho();
    keypad(stdscr, TRUE);
    attron(A_BOLD);
    mvaddstr(1, 2, "curses up");
    attroff(A_BOLD);
    attron(A_REVERSE);
    mvaddstr(1, 14, "reversed");
    attroff(A_REVERSE);
    refresh();
    for (int n = 1;; ++n) {
        int ch = getch();
        if (ch == 'q' || ch == ERR)
            break;
        const char *name = keyname(ch);
        mvprintw(3, 2, "key %d: %s", n, name ? name : "?");
        clrtoeol();
        refresh();
    }
    endwin();
    return 0;
}
