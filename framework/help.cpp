// stand-in until the help system lands: the help key shows a small framed
// pop-up saying that no help is available and waits for a key, so the key
// reader's help path can be used and seen before the real help screens.
#include "framework/help.h"

#include "framework/alarm.h"
#include "framework/keys.h"
#include "framework/windows.h"

#include <curses.h>

#include <cstdio>

namespace {
int topic_stack[100]; // stand-in until help lands
int topic_depth = 0;
} // namespace

// stand-in until help lands
int hp_push_topic(int topic) {
    if (topic < 1 || topic_depth >= 100)
        return -1;
    topic_stack[topic_depth++] = topic;
    return topic_depth - 1;
}

// stand-in until help lands
int hp_pop_topic() {
    return topic_depth > 0 ? topic_stack[--topic_depth] : -1;
}

// stand-in until help lands
void hp_set_depth(int depth) {
    if (depth >= 0 && depth < topic_depth)
        topic_depth = depth;
}

// stand-in until help lands
int hp_depth() {
    return topic_depth;
}

// stand-in until help lands
int hp_current_topic() {
    return topic_depth > 0 ? topic_stack[topic_depth - 1] : 0;
}

void hp_show() {
    WINDOW *snap = dupwin(curscr);
    WINDOW *w = pp_new(3, 30, (LINES - 3) / 2, (COLS - 30) / 2);
    if (!w) {
        if (snap)
            delwin(snap);
        return;
    }
    pp_title(w, " Help ", 2);
    // stand-in until help lands: name the topic help would show.
    if (hp_current_topic() > 0)
        mvwprintw(w, 0, 1, "Help topic %d", hp_current_topic());
    else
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
