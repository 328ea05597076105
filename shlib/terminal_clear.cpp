// Kept apart because <term.h> defines a macro for every terminfo capability.
#include "shlib/terminal_clear.h"

#include <curses.h>
#include <term.h>

#include <cstdio>

namespace {

int put_stdout(int c) {
    return std::putchar(c);
}

} // namespace

void clear_terminal() {
    // Straight to standard output, in order with what is printed after it;
    // curses' own output buffer would send it later.
    char *clear = tigetstr(const_cast<char *>("clear"));
    if (clear && clear != reinterpret_cast<char *>(-1))
        tputs(clear, 1, put_stdout);
    std::fflush(stdout);
}
