// stand-in until the help system lands: the help key shows a small framed
// pop-up saying that no help is available and waits for a key, so the key
// reader's help path can be used and seen before the real help screens.
#include "framework/help.h"

#include "framework/alarm.h"
#include "framework/keys.h"
#include "framework/windows.h"

#include <curses.h>

void hp_show() {
    WINDOW *snap = dupwin(curscr);
    WINDOW *w = pp_new(3, 30, (LINES - 3) / 2, (COLS - 30) / 2);
    if (!w) {
        if (snap)
            delwin(snap);
        return;
    }
    pp_title(w, " Help ", 2);
    mvwaddstr(w, 0, 1, "No help is available.");
    pp_refresh(w);
    int top = menu_at_top_level;
    menu_at_top_level = 1;
    set_help_busy(1);
    get_wkey(w);
    set_help_busy(0);
    menu_at_top_level = top;
    pp_free(w);
    if (snap) {
        touchwin(snap);
        wnoutrefresh(snap);
        doupdate();
        delwin(snap);
    }
}

// The topic stack. stand-in until help lands: with no help file to bound
// them, every topic from 1 up is taken.
namespace {
constexpr int hp_stack_max = 100;
int hp_stack[hp_stack_max];
int hp_top = 0;
} // namespace

int hp_push_topic(int topic) {
    if (topic < 1 || hp_top >= hp_stack_max)
        return -1;
    hp_stack[hp_top++] = topic;
    return hp_top - 1;
}

int hp_pop_topic() {
    return hp_top > 0 ? hp_stack[--hp_top] : -1;
}

void hp_set_depth(int depth) {
    if (depth >= 0 && depth < hp_top)
        hp_top = depth;
}

int hp_depth() {
    return hp_top;
}

int hp_current_topic() {
    return hp_top > 0 ? hp_stack[hp_top - 1] : 0;
}

void hp_clear() {
    hp_top = 0;
}
