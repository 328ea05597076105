// The one-line editor.  Key codes 32 to 255 are bytes of characters, the rest
// function keys.  The text, its size and every position stay bytes; under a
// UTF-8 locale the cursor only ever stands at the start of a character, so a
// move, a deletion or a cut never splits one, a typed character is read whole
// before it goes in, and the cursor is drawn where its character is.  The
// buffer never holds more than its size minus one, nor without scrolling more
// than the window shows.  The label of key 284 names a field action when the
// caller ends on 284 (it runs the action).
#include "framework/line_editor.h"

#include "framework/app_start.h"
#include "framework/colour.h"
#include "framework/keys.h"
#include "framework/messages.h"
#include "framework/soft_labels.h"
#include "framework/spelling.h"
#include "framework/text_chars.h"

#include <algorithm>
#include <cassert>
#include <cctype>
#include <cstring>
#include <new>

const int el_default_keys[] = {354, 352, 272, 257, 261, 270, 258, 281, 282, 283, 705,
                               285, 287, 288, 289, 280, 268, 267, 263, 26,  510, 0};

namespace {

constexpr int SECTION_GENERAL = 5;
constexpr int MSG_OVERWRITE = 8;
constexpr int MSG_LABEL_SPELL = 27;
constexpr int MSG_LABEL_ACTION = 28;
constexpr int MSG_LABEL_6 = 30;
constexpr int MSG_LABEL_8 = 34;
constexpr int KEY_SPELL = 284;

int g_overwrite = 0; // the mode the next editor starts in
int g_multiline = 0; // the multi-line editor is running
WINDOW *g_indicator = nullptr;

int text_len(const el_state *st) {
    return static_cast<int>(std::strlen(st->buf));
}

bool is_word(const el_state *st, int i) {
    return tc_is_word(st->buf, text_len(st), i);
}

int next_char(const el_state *st, int i) {
    return tc_next(st->buf, text_len(st), i);
}

int prev_char(const el_state *st, int i) {
    return tc_prev(st->buf, text_len(st), i);
}

bool is_char(int key) {
    return key >= 32 && key <= 255;
}

bool terminates(el_state *st, int key) {
    if (st->term)
        return st->term(st, key) != 0;
    return el_in_keys(el_default_keys, key) != 0;
}

void sync_endpos(el_state *st) {
    st->endpos = text_len(st) - st->offset;
}

// The indicator window: one row, three columns, 18 columns from the right
// edge of row 0.  Not made on screens narrower than that.
WINDOW *indicator() {
    if (!g_indicator && COLS >= 18) {
        g_indicator = newwin(1, 3, 0, COLS - 18);
        if (g_indicator)
            set_window_colour(g_indicator, mode_window);
    }
    return g_indicator;
}

void draw_indicator(bool overwrite) {
    WINDOW *w = indicator();
    if (!w)
        return;
    wmove(w, 0, 0);
    if (overwrite) {
        char text[4] = "   ";
        std::strncpy(text, msg_text(MSG_OVERWRITE, SECTION_GENERAL), 3);
        for (int i = 0; i < 3; ++i)
            if (text[i] == '\0')
                text[i] = ' ';
        text[3] = '\0';
        wattron(w, highlight_attr());
        waddnstr(w, text, 3);
        wattroff(w, highlight_attr());
    } else {
        waddnstr(w, "   ", 3);
    }
    wnoutrefresh(w);
}

void save_indicator(el_state *st) {
    WINDOW *w = indicator();
    if (!w)
        return;
    st->ind_save = newwin(1, 3, 0, COLS - 18);
    if (st->ind_save)
        copywin(newscr, st->ind_save, 0, COLS - 18, 0, 0, 0, 2, FALSE);
}

void restore_indicator(el_state *st) {
    if (!st->ind_save)
        return;
    if (g_indicator) {
        copywin(st->ind_save, g_indicator, 0, 0, 0, 0, 0, 2, FALSE);
        wnoutrefresh(g_indicator);
    }
    delwin(st->ind_save);
    st->ind_save = nullptr;
}

// Draws the prompt and the visible text; `mark_from` >= 0 draws the text
// from that index on in standout (what the first character will replace).
void draw_line(el_state *st, int mark_from = -1) {
    WINDOW *w = st->win;
    wmove(w, 0, 0);
    waddnstr(w, st->prompt.c_str(), static_cast<int>(st->prompt.size()));
    wclrtoeol(w);
    int len = text_len(st);
    if (tc_multibyte()) {
        // Whole characters, as many as the window's columns hold.
        int end = st->offset + tc_fit(st->buf, len, st->offset, st->winlen);
        for (int idx = st->offset; idx < end;)
            idx += tc_draw_char(w, st->buf, len, idx,
                                mark_from >= 0 && idx >= mark_from ? highlight_attr() : A_NORMAL);
    } else {
        int shown = std::min(len - st->offset, st->winlen);
        for (int i = 0; i < shown; ++i) {
            int idx = st->offset + i;
            chtype ch = static_cast<unsigned char>(st->buf[idx]);
            if (mark_from >= 0 && idx >= mark_from)
                ch |= highlight_attr();
            waddch(w, ch);
        }
    }
    wmove(w, 0, st->firstpos + tc_columns(st->buf, st->offset, st->offset + st->cur));
    if (st->redraw)
        st->redraw(st);
    wrefresh(w);
}

int read_key(el_state *st) {
    return get_wkey(st->key_win);
}

// Removes `count` characters at index `at`.
void erase_chars(el_state *st, int at, int count) {
    int len = text_len(st);
    if (count <= 0 || at >= len)
        return;
    if (at + count > len)
        count = len - at;
    std::memmove(st->buf + at, st->buf + at + count, static_cast<size_t>(len - at - count + 1));
    st->modified = 1;
}

// After a deletion at the cursor: scroll back when the visible part no
// longer fills the window, keeping the cursor on its character.
void scroll_back_after_delete(el_state *st) {
    sync_endpos(st);
    if (st->endpos < st->winlen && st->offset > 0) {
        int back = st->offset - prev_char(st, st->offset);
        if (st->cur + back <= st->winlen - 1) {
            st->offset -= back;
            st->cur += back;
            sync_endpos(st);
        }
    }
}

// Typing the character `ch` (its `n` bytes) at the cursor; false when it
// does not fit.
bool type_char(el_state *st, const char *ch, int n, int &end_key) {
    int len = text_len(st);
    int idx = el_cursor(st);
    bool replace = st->overwrite && idx < len;
    int old = replace ? next_char(st, idx) - idx : 0;
    int new_len = len - old + n;
    if (!(new_len < st->size || (replace && new_len <= len)))
        return false;
    if (!(st->scroll || st->overwrite || new_len <= st->winlen))
        return false;
    st->modified = 1;
    std::memmove(st->buf + idx + n, st->buf + idx + old, static_cast<size_t>(len - idx - old + 1));
    std::memcpy(st->buf + idx, ch, static_cast<size_t>(n));
    if (st->scroll > 1 && idx >= st->scroll) {
        end_key = 0;
        return true;
    }
    if (st->cur + n <= st->winlen - 1)
        st->cur += n;
    else if (st->scroll)
        el_set_cursor(st, idx + n);
    sync_endpos(st);
    return true;
}

bool type_byte(el_state *st, char c, int &end_key) {
    return type_char(st, &c, 1, end_key);
}

// A typed character: under a UTF-8 locale the bytes after its first are
// read at once, so it goes in whole or not at all.  A key that cannot
// continue it is read again as a key of its own.
bool type_key(el_state *st, int key, int &end_key) {
    char bytes[4] = {static_cast<char>(key)};
    int n = tc_lead_len(key);
    if (n == 0)
        return false;
    for (int i = 1; i < n; ++i) {
        int k = read_key(st);
        if (k < 0x80 || k > 0xbf) {
            unget_key(k);
            return false;
        }
        bytes[i] = static_cast<char>(k);
    }
    if (tc_char_len(bytes, n, 0) != n)
        return false;
    return type_char(st, bytes, n, end_key);
}

// One key of the loop.  Returns false when the action failed (beep); sets
// `end_key` when the key ends the editing.
bool act(el_state *st, int key, int &end_key) {
    int len = text_len(st);
    int idx = el_cursor(st);
    switch (key) {
    case 259: // left; at column 0 of a scrolled text the view scrolls
        if (idx == 0) {
            if (st->embedded)
                end_key = 259;
            return false;
        }
        el_set_cursor(st, prev_char(st, idx));
        return true;
    case 260: { // right
        int next = next_char(st, idx);
        if (idx >= len || (!st->scroll && next - st->offset > st->winlen - 1)) {
            if (st->embedded)
                end_key = 260;
            return false;
        }
        el_set_cursor(st, next);
        return true;
    }
    case 262: { // backspace
        if (len == 0 || idx == 0)
            return false;
        int at = prev_char(st, idx);
        erase_chars(st, at, idx - at);
        sync_endpos(st);
        if (st->endpos >= st->winlen && at >= st->offset) {
            st->cur = at - st->offset; // the cursor moves left
        } else if (st->offset > 0) {
            // The view scrolls back one character; the cursor keeps its
            // column as far as the characters allow.
            st->offset = std::min(prev_char(st, st->offset), at);
            el_set_cursor(st, at);
        } else {
            st->cur = at - st->offset;
        }
        sync_endpos(st);
        return true;
    }
    case 264: // delete character
        if (idx >= len)
            return false;
        erase_chars(st, idx, next_char(st, idx) - idx);
        scroll_back_after_delete(st);
        return true;
    case 265: // insert / overwrite
        st->overwrite = !st->overwrite;
        g_overwrite = st->overwrite;
        if (!st->embedded)
            draw_indicator(st->overwrite != 0);
        return true;
    case 273: { // word right
        int i = idx;
        while (i < len && is_word(st, i))
            i = next_char(st, i);
        while (i < len && !is_word(st, i))
            i = next_char(st, i);
        if (!st->scroll && i > st->winlen - 1)
            i = tc_start(st->buf, len, st->winlen - 1);
        if (i <= idx)
            return false;
        el_set_cursor(st, i);
        return true;
    }
    case 274: { // word left
        if (idx == 0)
            return false;
        int i = idx;
        while (i > 0 && std::isspace(static_cast<unsigned char>(st->buf[i - 1])))
            --i;
        if (i > 0 && is_word(st, prev_char(st, i))) {
            while (i > 0 && is_word(st, prev_char(st, i)))
                i = prev_char(st, i);
        } else if (i > 0) {
            i = prev_char(st, i);
        }
        el_set_cursor(st, i);
        return true;
    }
    case 275: { // prefix
        int k = read_key(st);
        if (k == 'u') {
            el_set_text(st, st->initial.c_str());
            el_set_cursor(st, -1);
        } else if (k == 260) {
            el_set_cursor(st, -1);
        } else if (k == 259 || k == 262) {
            el_set_cursor(st, 0);
        } else {
            unget_key(k);
        }
        return true;
    }
    case 277: { // delete word
        if (idx >= len)
            return false;
        int j = idx;
        if (is_word(st, j)) {
            while (j < len && is_word(st, j))
                j = next_char(st, j);
        } else {
            j = next_char(st, j);
        }
        while (j < len && std::isspace(static_cast<unsigned char>(st->buf[j])))
            ++j;
        erase_chars(st, idx, j - idx);
        scroll_back_after_delete(st);
        return true;
    }
    case 278: // delete line
        if (st->embedded) {
            end_key = 278;
            return true;
        }
        st->buf[0] = '\0';
        st->offset = 0;
        st->cur = 0;
        st->endpos = 0;
        st->modified = 1;
        return true;
    case KEY_SPELL:
        if (spell_busy())
            return false;
        return spell_word_at_cursor(st) != 0;
    case 353: // Tab
        if (!st->embedded) {
            end_key = 353;
            return true;
        }
        do {
            if (!type_byte(st, ' ', end_key))
                return false;
            if (end_key >= 0)
                return true;
        } while (st->cur % 8 != 0 && st->cur < st->winlen - 1);
        return true;
    default:
        if (st->extra && st->extra(st, key) == 1)
            return true;
        if (is_char(key)) {
            if (st->filter && !st->filter(st, key))
                return false;
            return type_key(st, key, end_key);
        }
        return true; // other function keys are ignored without a beep
    }
}

int el_edit(el_state *st, int key) {
    for (;;) {
        if (terminates(st, key))
            return key;
        int end_key = -1;
        bool ok = act(st, key, end_key);
        draw_line(st);
        if (end_key >= 0)
            return end_key;
        if (!ok)
            beep();
        key = read_key(st);
    }
}

} // namespace

int el_in_keys(const int *list, int key) {
    for (const int *p = list; p && *p; ++p)
        if (*p == key)
            return 1;
    return 0;
}

void el_init(el_state *st, WINDOW *win, char *buf, int size, const char *init, const char *prompt, int cursor,
             int scroll) {
    assert(win != nullptr);
    // The initial text may be the buffer itself: copy it before the buffer
    // is written.
    std::string start = init ? init : "";
    *st = el_state{};
    st->win = win;
    st->buf = buf;
    st->size = size > 0 ? size : 1;
    st->scroll = scroll;
    int width = getmaxx(win);
    st->prompt = prompt ? prompt : "";
    // The text needs at least one column.
    if (width > 0 && static_cast<int>(st->prompt.size()) > width - 1)
        st->prompt.resize(static_cast<size_t>(width - 1));
    st->firstpos = static_cast<int>(st->prompt.size());
    st->winlen = std::max(1, width - st->firstpos);
    st->buf[0] = '\0';
    el_set_text(st, start.c_str());
    el_set_cursor(st, cursor);
    st->overwrite = g_overwrite;
    st->initial = start;
    set_window_colour(win, edit_window);
}

el_state *el_new(WINDOW *win, char *buf, int size, const char *init, const char *prompt, int cursor,
                 int scroll) {
    el_state *st = new (std::nothrow) el_state;
    if (!st)
        return nullptr;
    el_init(st, win, buf, size, init, prompt, cursor, scroll);
    return st;
}

void el_release(el_state *st) {
    if (!st)
        return;
    std::string().swap(st->initial);
    std::string().swap(st->prompt);
    if (st->ind_save) {
        delwin(st->ind_save);
        st->ind_save = nullptr;
    }
}

void el_free(el_state *st) {
    el_release(st);
    delete st;
}

void el_set_text(el_state *st, const char *text) {
    if (!text)
        text = "";
    // Tabs become blanks up to the next multiple of 8, within the buffer.
    // Only whole characters are taken.
    std::string expanded;
    size_t limit = static_cast<size_t>(st->size - 1);
    int text_end = static_cast<int>(std::strlen(text));
    for (int i = 0; i < text_end && expanded.size() < limit;) {
        int n = tc_char_len(text, text_end, i);
        if (text[i] == '\t') {
            do
                expanded.push_back(' ');
            while (expanded.size() % 8 != 0 && expanded.size() < limit);
        } else if (expanded.size() + static_cast<size_t>(n) <= limit) {
            expanded.append(text + i, static_cast<size_t>(n));
        } else {
            break;
        }
        i += n;
    }
    size_t max = (st->scroll || st->winlen >= st->size) ? limit : static_cast<size_t>(st->winlen);
    if (expanded.size() > max)
        expanded.resize(static_cast<size_t>(
            tc_start(expanded.data(), static_cast<int>(expanded.size()), static_cast<int>(max))));
    std::memcpy(st->buf, expanded.data(), expanded.size());
    st->buf[expanded.size()] = '\0';

    int len = static_cast<int>(expanded.size());
    st->offset = tc_start(st->buf, len, st->offset);
    if (st->offset > len) {
        st->offset = len;
        st->cur = 0;
    }
    if (st->offset + st->cur > len)
        st->cur = len - st->offset;
    if (!st->scroll && st->cur > st->winlen - 1)
        st->cur = st->winlen - 1;
    st->endpos = len - st->offset;
    while (st->offset > 0 && st->endpos < st->winlen) {
        int back = st->offset - tc_prev(st->buf, len, st->offset);
        if (st->cur + back > st->winlen - 1)
            break;
        st->offset -= back;
        st->endpos += back;
        st->cur += back;
    }
    el_set_cursor(st, st->offset + st->cur);
    st->modified = 0;
}

int el_set_cursor(el_state *st, int i) {
    int len = text_len(st);
    if (i < 0 || i > len)
        i = len;
    i = tc_start(st->buf, len, i);
    if (i > st->offset + st->winlen - 1) {
        if (st->scroll) {
            // The view starts where the cursor's character ends up on the
            // last column, or just before.
            st->offset = tc_start_after(st->buf, len, i - (st->winlen - 1));
            st->cur = i - st->offset;
        } else {
            // Without scrolling the cursor stops on the last column.
            st->cur = tc_start(st->buf, len, st->offset + st->winlen - 1) - st->offset;
        }
    } else if (i < st->offset) {
        st->offset = i;
        st->cur = 0;
    } else {
        st->cur = i - st->offset;
    }
    sync_endpos(st);
    return st->offset + st->cur;
}

int el_run(el_state *st) {
    if (!st)
        return 354;
    int saved_y = 0, saved_x = 0;
    char labels[fkey_count][fkey_width + 1];
    if (!st->embedded) {
        getyx(newscr, saved_y, saved_x);
        save_indicator(st);
        draw_indicator(st->overwrite != 0);
        if (st->scroll > 1)
            st->scroll = 1;
        if (!g_multiline) {
            enable_fkey_handler(4, 0);
            enable_fkey_handler(6, 0);
            enable_fkey_handler(8, 0);
        }
        fkey_save(labels);
        if (spell_busy()) {
            fkey_set_label(4, "");
            fkey_set_label(6, "");
        } else {
            fkey_set_label(
                4, msg_text(terminates(st, KEY_SPELL) ? MSG_LABEL_ACTION : MSG_LABEL_SPELL, SECTION_GENERAL));
            fkey_set_label(6, msg_text(MSG_LABEL_6, SECTION_GENERAL));
        }
        fkey_set_label(8, msg_text(MSG_LABEL_8, SECTION_GENERAL));
        fkey_refresh();
    }

    int len = text_len(st);
    int idx = el_cursor(st);
    bool at_last = !st->scroll && st->cur == st->winlen - 1;
    bool mark = st->clear_first && idx < len && !at_last;
    draw_line(st, mark ? idx : -1);

    bool was_hidden = ap_cursor_hidden() != 0;
    if (was_hidden)
        ap_cursor_on();

    int key;
    for (;;) {
        key = read_key(st);
        if (is_char(key) && st->filter && !st->filter(st, key) && !terminates(st, key)) {
            beep();
            continue;
        }
        break;
    }
    if (is_char(key) && st->clear_first && idx < len && !terminates(st, key)) {
        st->buf[idx] = '\0';
        st->modified = 1;
        sync_endpos(st);
    }
    if (mark)
        draw_line(st);
    key = el_edit(st, key);

    if (was_hidden)
        ap_cursor_off();
    if (!st->embedded) {
        restore_indicator(st);
        if (!g_multiline) {
            enable_fkey_handler(4, 1);
            enable_fkey_handler(6, 1);
            enable_fkey_handler(8, 1);
        }
        fkey_restore(labels);
        fkey_refresh();
        setsyx(saved_y, saved_x);
    }
    doupdate();
    return key;
}

void el_set_embedded(el_state *st, int on) {
    st->embedded = on;
}
void el_set_filter(el_state *st, el_filter_fn fn) {
    st->filter = fn;
}
void el_set_term_test(el_state *st, el_term_fn fn) {
    st->term = fn;
}
void el_set_extra_keys(el_state *st, el_key_fn fn) {
    st->extra = fn;
}
void el_set_redraw(el_state *st, el_redraw_fn fn) {
    st->redraw = fn;
}

int el_set_clear_first(el_state *st, int on) {
    int old = st->clear_first;
    st->clear_first = on;
    return old;
}

int el_set_scroll(el_state *st, int scroll) {
    int old = st->scroll;
    st->scroll = scroll;
    if (!scroll && (st->offset > 0 || text_len(st) > st->winlen)) {
        int idx = el_cursor(st) - st->offset;
        std::string rest = st->buf + st->offset;
        if (rest.size() > static_cast<size_t>(st->winlen))
            rest.resize(
                static_cast<size_t>(tc_start(rest.data(), static_cast<int>(rest.size()), st->winlen)));
        std::memcpy(st->buf, rest.c_str(), rest.size() + 1);
        st->offset = 0;
        st->cur = 0;
        el_set_cursor(st, std::min(idx, st->winlen - 1));
    }
    return old;
}

int el_cursor(const el_state *st) {
    return st->offset + st->cur;
}
int el_offset(const el_state *st) {
    return st->offset;
}
int el_modified(const el_state *st) {
    return st->modified;
}
void el_reset_modified(el_state *st) {
    st->modified = 0;
}
int el_overwrite_mode() {
    return g_overwrite;
}
void el_set_multiline(int on) {
    g_multiline = on;
}

int el_wrap_point(el_state *st) {
    int len = text_len(st);
    int idx = el_cursor(st);
    int i = std::min(st->scroll, len);
    while (i > 1 && !std::isspace(static_cast<unsigned char>(st->buf[i])))
        --i;
    while (i < len && std::isspace(static_cast<unsigned char>(st->buf[i])))
        ++i;
    i = tc_start(st->buf, len, i);
    if (i <= 0)
        return 0;
    el_set_cursor(st, i);
    return idx >= i ? idx - i + 1 : 0;
}
