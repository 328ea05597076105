// The shell escape, refused until command running lands: it beeps and
// returns the key without meaning, as a refused escape does.
// stand-in until command lands
#include "framework/command.h"

#include <curses.h>

int shell_escape(menu_state *) {
    beep();
    return 357;
}
