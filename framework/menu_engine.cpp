// The menu engine: the level stack, the key path, help-topic bookkeeping and
// the results of menu actions.
//
// Deliberate choices: a choice that enters no level leaves the key path and
// the help stack as they were; results 5 and 6 that reach past the top
// level end the run as leaving the top level does, and never pop below it;
// an action number outside the program's table beeps and is never called; a
// nested run (the help screen's menu) puts back the top-level flag and quit
// key of the run it interrupted.
#include "framework/menu_engine.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "framework/app_start.h"
#include "framework/colour.h"
#include "framework/command.h"
#include "framework/help.h"
#include "framework/keys.h"
#include "framework/messages.h"
#include "framework/mouse.h"

menu_options menu_option;

namespace {

int quit_key = 0;              // hot key of the top menu's last item
bool shell_ok = true;          // "!" runs the shell escape
menu_state *current = nullptr; // the state whose mode window was set last
menu_state *running = nullptr; // the innermost state in menu_run

const menu_def &menu_of(const menu_state *st, const menu_level *lv) {
    return st->defs[lv->menu];
}
const menu_def &cur_menu(const menu_state *st) {
    return menu_of(st, st->current);
}

// A broken invariant of the engine: the terminal is given back first.
[[noreturn]] void internal_error(const char *condition, const char *source) {
    ap_end_clear();
    std::fprintf(stderr, "%s: assertion failed: %s\n", source, condition);
    std::exit(1);
}

// Columns [start, end) of item i on the menu line of d.
void item_span(const menu_state *st, const menu_def &d, int i, int *start, int *end) {
    *start = d.column[i];
    *end = i + 1 < d.count ? d.column[i + 1] : static_cast<int>(std::strlen(st->str(d.line)));
}

// The item's part of the menu line, without the blanks that separate it from
// the next one.
std::string item_label(const menu_state *st, const menu_def &d, int i) {
    int start, end;
    item_span(st, d, i, &start, &end);
    std::string s(st->str(d.line) + start, static_cast<size_t>(end > start ? end - start : 0));
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

// Whether action n is an entry of the bound table, checked before every
// call.  The table is ended by a null entry; it is only read up to n, so a
// table without the end mark is safe for the numbers it has.
bool valid_action(const menu_state *st, int n) {
    if (n < 0 || !st->table)
        return false;
    for (int i = 0; i <= n; ++i)
        if (!st->table[i])
            return false;
    return true;
}

int call_action(menu_state *st, int n, int arg) {
    return st->table[n](arg);
}

void key_path_push(menu_state *st, int item) {
    if (st->key_pos < MENU_KEY_PATH)
        st->key_path[st->key_pos++] = static_cast<unsigned char>(item + 1);
}
void key_path_pop(menu_state *st) {
    if (st->key_pos > 1)
        --st->key_pos;
}

// Draws the menu line and the description; curses sends only the cells that
// changed (for a move, the two items and the description's changed text).
// The cursor is left at the start of the current item, where the next move
// begins to draw, so a move costs no cursor trip to and from elsewhere.
void draw(menu_state *st, bool highlight) {
    WINDOW *lw = st->line_win, *dw = st->desc_win;
    if (!lw || !dw)
        return;
    const menu_def &d = cur_menu(st);
    const char *line = st->str(d.line);
    const int width = getmaxx(lw);
    const int item = st->current->item;
    int start, end;
    item_span(st, d, item, &start, &end);
    if (end < start)
        internal_error("end >= start", "menu");
    wmove(lw, 0, 0);
    waddnstr(lw, line, std::min(start, width));
    if (start < width) {
        const attr_t mark = highlight ? highlight_attr() : A_NORMAL;
        wattron(lw, mark);
        waddnstr(lw, line + start, std::min(end - start, width - start));
        wattroff(lw, mark);
    }
    if (end < width)
        waddnstr(lw, line + end, width - end);
    wclrtoeol(lw);
    mvwaddnstr(dw, 0, 0, st->str(d.desc[item]), getmaxx(dw));
    // A description that wrapped on a narrow screen leaves rows below.
    wclrtobot(dw);
    wmove(lw, 0, std::min(start, width - 1));
    wnoutrefresh(dw);
    wnoutrefresh(lw);
    doupdate();
    st->redraw = false;
}

void clear_lines(menu_state *st) {
    if (!st->line_win || !st->desc_win)
        return;
    werase(st->line_win);
    werase(st->desc_win);
    wnoutrefresh(st->line_win);
    wnoutrefresh(st->desc_win);
    doupdate();
    st->redraw = true;
}

void show_mode(menu_state *st, const std::string &text) {
    WINDOW *w = st->mode_win;
    if (!w)
        return;
    int y = 0, x = 0;
    getsyx(y, x);
    const int width = getmaxx(w);
    std::string t = text.substr(0, width > 1 ? static_cast<size_t>(width - 1) : 0);
    werase(w);
    wattron(w, highlight_attr());
    mvwaddstr(w, 0, width - static_cast<int>(t.size()), t.c_str());
    wattroff(w, highlight_attr());
    wnoutrefresh(w);
    setsyx(y, x);
    doupdate();
}

// The mode window's text for the current level.
void update_mode(menu_state *st) {
    if (!st->mode_win)
        return;
    std::string text;
    if (st->depth <= 1) {
        text = st->mode_title;
    } else {
        // The item that opened this level, or for a level entered together
        // with its parent the item chosen two levels up.
        int up = st->current->kind == MENU_LEVEL_JUMP && st->depth >= 3 ? 2 : 1;
        const menu_level &lv = st->levels[st->depth - 1 - up];
        text = item_label(st, menu_of(st, &lv), lv.item);
    }
    if (text != st->mode_text || st->redraw)
        menu_set_mode_text(st, text.c_str());
}

// The item under the pointer's column, or -1.
int item_at(const menu_state *st, int col) {
    const menu_def &d = cur_menu(st);
    if (col < 0 || col >= static_cast<int>(std::strlen(st->str(d.line))))
        return -1;
    int found = -1;
    for (int i = 0; i < d.count; ++i)
        if (d.column[i] <= col)
            found = i;
    return found;
}

bool move_key(menu_state *st, int key) {
    const int count = cur_menu(st).count;
    int &item = st->current->item;
    if (key == ' ' || key == FK_RIGHT)
        item = item + 1 < count ? item + 1 : 0;
    else if (key == FK_LEFT || key == FK_BACKSPACE)
        item = item > 0 ? item - 1 : count - 1;
    else if (menu_option.home_end && key == FK_HOME)
        item = 0;
    else if (menu_option.home_end && key == FK_END)
        item = count - 1;
    else
        return false;
    return true;
}

// A new level for the current item's submenu; false when it has none or the
// stack is full.
bool push_level(menu_state *st) {
    const menu_def &d = cur_menu(st);
    const int item = st->current->item;
    const int sub = d.submenu[item];
    if (sub <= 0)
        return false;
    if (st->depth >= MENU_MAX_LEVELS) {
        beep(); // only a file that the compiler would refuse gets here
        return false;
    }
    if (st->depth == 1 && menu_option.top_callback)
        menu_option.top_callback(-2);
    menu_level &nl = st->levels[st->depth];
    nl.menu = sub;
    nl.item = st->preselect >= 0 && st->preselect < st->defs[sub].count ? st->preselect : 0;
    nl.help_depth = hp_depth();
    nl.hook = d.action[item] >= 0 ? d.action[item] : -1;
    nl.kind = MENU_LEVEL_SUB;
    st->preselect = -1;
    st->current = &nl;
    ++st->depth;
    st->redraw = true;
    return true;
}

// Leaves the current level, telling its hook.
void pop_level(menu_state *st) {
    if (st->depth <= 0)
        return;
    int hook = st->current->hook;
    if (hook >= 0 && valid_action(st, hook))
        call_action(st, hook, MA_LEAVE);
    --st->depth;
    st->current = &st->levels[st->depth > 0 ? st->depth - 1 : 0];
    key_path_pop(st);
    st->redraw = true;
    if (st->depth == 1 && menu_option.top_callback)
        menu_option.top_callback(-1);
}

// Result 4: the submenu S of the current item and, in the same step, the
// submenu of S's first item that has one.  False when S has no such item.
bool jump_submenu(menu_state *st) {
    const menu_def &d = cur_menu(st);
    const int item = st->current->item;
    const int s = d.submenu[item];
    if (s <= 0 || st->depth + 2 > MENU_MAX_LEVELS)
        return false;
    const menu_def &sd = st->defs[s];
    int first = -1;
    for (int i = 0; i < sd.count && first < 0; ++i)
        if (sd.submenu[i] > 0)
            first = i;
    if (first < 0)
        return false;
    if (st->depth == 1 && menu_option.top_callback)
        menu_option.top_callback(-2);
    const int help = hp_depth();
    menu_level &a = st->levels[st->depth];
    a = menu_level{s, first, help, d.action[item] >= 0 ? d.action[item] : -1, MENU_LEVEL_SUB};
    menu_level &b = st->levels[st->depth + 1];
    b = menu_level{sd.submenu[first], 0, help, sd.action[first] >= 0 ? sd.action[first] : -1,
                   MENU_LEVEL_JUMP};
    key_path_push(st, first);
    st->depth += 2;
    st->current = &b;
    st->preselect = -1;
    st->redraw = true;
    return true;
}

// Takes the preselection made during an action, then cuts the help stack
// back to what the current level saved.
void settle(menu_state *st) {
    if (st->preselect >= 0) {
        if (st->preselect < cur_menu(st).count)
            st->current->item = st->preselect;
        st->preselect = -1;
    }
    hp_set_depth(st->current->help_depth);
}

// Undoes the bookkeeping of a choice that entered nothing.
void undo_choice(menu_state *st) {
    key_path_pop(st);
    hp_set_depth(st->current->help_depth);
}

int dispatch(menu_state *st, int action) {
    const menu_def &d = cur_menu(st);
    const int item = st->current->item;
    const bool has_sub = d.submenu[item] > 0;
    if (st->flags & MENU_FLAG_PLAIN)
        draw(st, false);
    else
        clear_lines(st);
    if (st->mode_win)
        menu_set_mode_text(st, item_label(st, d, item).c_str());
    st->redraw = true; // the level's own mode text comes back with the next key

    const int result = call_action(st, action, has_sub ? MA_ENTER : 0);
    switch (result) {
    case MR_STAY:
        key_path_pop(st);
        settle(st);
        break;
    case MR_BACK:
    case MR_BACK_TWO:
    case MR_BACK_THREE: {
        int levels = result == MR_BACK ? 1 : result == MR_BACK_TWO ? 2 : 3;
        for (int i = 0; i < levels && st->depth > 0; ++i)
            pop_level(st);
        key_path_pop(st);
        if (st->depth > 0)
            settle(st);
        break;
    }
    case MR_TOP:
        while (st->depth > 1)
            pop_level(st);
        key_path_pop(st);
        settle(st);
        break;
    case MR_ENTER:
        if (!push_level(st))
            undo_choice(st);
        break;
    case MR_ENTER_FIRST:
        if (!jump_submenu(st) && !push_level(st))
            undo_choice(st);
        break;
    default:
        hp_set_depth(st->levels[0].help_depth);
        while (st->depth > 1)
            pop_level(st);
        st->depth = 0;
        st->current = &st->levels[0];
        break;
    }
    return result;
}

// Chooses the current item; true with the action's result when an action
// was called.
bool choose(menu_state *st, int *result) {
    const menu_def &d = cur_menu(st);
    const int item = st->current->item;
    const int action = d.action[item];
    const bool has_sub = d.submenu[item] > 0;
    if (action == MENU_NO_ACTION && !has_sub)
        return false; // enters nothing: nothing changes
    if (action != MENU_NO_ACTION && !valid_action(st, action)) {
        beep();
        return false;
    }
    key_path_push(st, item);
    st->preselect = -1;
    if (d.help[item] > 0) {
        st->current->help_depth = hp_depth();
        hp_push_topic(d.help[item]);
    } else {
        st->current->help_depth = -1;
    }
    if (action == MENU_NO_ACTION) {
        if (!push_level(st))
            undo_choice(st);
        return false;
    }
    *result = dispatch(st, action);
    return true;
}

void cancel(menu_state *st) {
    if (st->depth == 1 && (st->flags & MENU_FLAG_NO_CANCEL))
        return;
    if (st->current->kind == MENU_LEVEL_JUMP && st->depth > 1) {
        // Dropped without its hook: the level above is left properly next.
        --st->depth;
        st->current = &st->levels[st->depth - 1];
        key_path_pop(st);
    }
    pop_level(st);
    if (st->depth > 0)
        hp_set_depth(st->current->help_depth);
}

void pass_key(menu_state *st, int key) {
    int handled = 0;
    if (st->depth == 1 && st->key_filter)
        handled = st->key_filter(key);
    else if (st->current->hook >= 0 && valid_action(st, st->current->hook))
        handled = call_action(st, st->current->hook, key);
    if (!handled)
        beep();
}

// The item whose hot key is `key`, or -1.
int hot_item(const menu_state *st, int key) {
    if (key < 128 && key >= 0)
        key = std::toupper(key);
    const menu_def &d = cur_menu(st);
    for (int i = 0; i < d.count; ++i) {
        int hk = d.hotkey[i];
        if (hk >= 0 && hk < 128)
            hk = std::toupper(hk);
        if (hk == key)
            return i;
    }
    return -1;
}

void record_top(menu_state *st) {
    menu_at_top_level = 1;
    const menu_def &d = st->defs[st->levels[0].menu];
    quit_key = d.hotkey[d.count - 1];
}

} // namespace

int menu_run(menu_state *st) {
    if (!st)
        return 0;
    // A run nested inside a key read of another (the help screen's) gives
    // back the outer run's state when it ends.
    const int saved_top = menu_at_top_level, saved_quit = quit_key;
    menu_state *saved_running = running;
    running = st;
    ++menu_runs;
    key_set_menu_hooks(menu_quit_key, menu_line_window, menu_desc_window);

    st->depth = 1;
    st->current = &st->levels[0];
    st->current->menu = 0;
    st->current->item = st->preselect >= 0 && st->preselect < st->defs[0].count ? st->preselect : 0;
    st->current->help_depth = hp_depth();
    st->current->hook = -1;
    st->current->kind = 0;
    st->preselect = -1;
    st->key_path[0] = 1;
    st->key_pos = 1;
    st->mode_text.clear();
    st->redraw = true;
    set_window_colour(st->line_win, menu_window);
    set_window_colour(st->desc_win, desc_window);
    if (menu_option.top_callback)
        menu_option.top_callback(-1);

    int last = 0;
    while (st->depth > 0) {
        update_mode(st);
        if (st->depth == 1)
            record_top(st);
        if (!menu_option.no_redraw || st->redraw)
            draw(st, true);
        int key;
        for (;;) {
            key = get_wkey_track(st->line_win);
            if (key == FK_MOUSE_MOVED) {
                int it = item_at(st, mouse_col);
                if (it >= 0 && it != st->current->item) {
                    st->current->item = it;
                    draw(st, true);
                }
                continue;
            }
            if (move_key(st, key)) {
                draw(st, true);
                continue;
            }
            break;
        }
        menu_at_top_level = 0;
        last = key;

        if (key == FK_MOUSE_CLICK) {
            int it = item_at(st, mouse_col);
            if (it < 0) {
                beep();
                continue;
            }
            key = cur_menu(st).hotkey[it];
        }
        if (key == '!' && (shell_ok || menu_option.quick_exit)) {
            last = shell_escape(st);
            st->redraw = true;
            continue;
        }
        if (key == '!') {
            beep();
            continue;
        }
        if (menu_option.quick_exit && st->depth == 1 && (key == 'X' || key == 'x')) {
            msg_quick_exit();
            st->depth = 0;
            break;
        }
        if (key == FK_BREAK)
            continue;
        if (key == FK_CANCEL) {
            cancel(st);
            continue;
        }
        int it = key == FK_RETURN ? st->current->item : hot_item(st, key);
        if (it >= 0) {
            st->current->item = it;
            int result;
            if (choose(st, &result))
                last = result;
            continue;
        }
        pass_key(st, key);
    }

    clear_lines(st);
    menu_at_top_level = saved_top;
    quit_key = saved_quit;
    running = saved_running;
    --menu_runs;
    return last;
}

int menu_set_mode_window(menu_state *st, WINDOW *win, const char *title) {
    if (!st || !win)
        return 0;
    st->mode_win = win;
    set_window_colour(win, context_window);
    current = st;
    st->mode_title = title && *title ? title : "Ready";
    st->flags |= MENU_FLAG_MODE;
    return 1;
}

const char *menu_set_mode_text(menu_state *st, const char *text) {
    static std::string previous;
    if (!st || !st->mode_win)
        return nullptr;
    previous = st->mode_text;
    st->mode_text = text ? text : "";
    show_mode(st, st->mode_text);
    return previous.c_str();
}

const char *menu_show_mode(const char *text) {
    return current ? menu_set_mode_text(current, text) : nullptr;
}

void menu_busy(int on) {
    static std::string kept;
    if (!current || !current->mode_win)
        return;
    if (on) {
        const char *busy = msg_get(3, 5);
        const char *old = menu_set_mode_text(current, busy ? busy : "");
        kept = old ? old : "";
    } else {
        menu_set_mode_text(current, kept.c_str());
    }
}

void menu_preselect(menu_state *st, int item) {
    if (!st || !st->current)
        return;
    if (item >= 0 && item < cur_menu(st).count) {
        st->preselect = item;
        st->redraw = true;
    }
}

void menu_set_table(menu_state *st, menu_action *table) {
    if (st)
        st->table = table;
}

void menu_set_key_filter(menu_state *st, int (*filter)(int)) {
    if (st)
        st->key_filter = filter;
}

int menu_quit_key() {
    return quit_key;
}
void menu_allow_shell(int allow) {
    shell_ok = allow != 0;
}

WINDOW *menu_line_window() {
    return current ? current->line_win : nullptr;
}
WINDOW *menu_desc_window() {
    return current ? current->desc_win : nullptr;
}
WINDOW *menu_state_line_window(const menu_state *st) {
    return st ? st->line_win : nullptr;
}
WINDOW *menu_state_desc_window(const menu_state *st) {
    return st ? st->desc_win : nullptr;
}
void menu_state_clear(menu_state *st) {
    if (st)
        clear_lines(st);
}

namespace {
menu_state *drawn() {
    menu_state *st = running ? running : current;
    return st && st->current ? st : nullptr;
}
} // namespace

void menu_draw() {
    if (menu_state *st = drawn())
        draw(st, true);
}
void menu_draw_plain() {
    if (menu_state *st = drawn())
        draw(st, false);
}
void menu_clear() {
    if (menu_state *st = drawn())
        clear_lines(st);
}
