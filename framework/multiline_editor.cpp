// The multi-line editor.  A line's text is never changed in the store: a new
// text is appended and the line's index entry moved, so the delete ring can
// keep bare offsets.  The store is unlinked as soon as it is made, every
// write to it is checked, and the file is written back whole or not at all
// (framework/user_file.h), so neither a crash, a full disk nor a failed
// write leaves a damaged file or a store behind.
#include "framework/multiline_editor.h"

#include "framework/app_start.h"
#include "framework/editor_motions.h"
#include "framework/keys.h"
#include "framework/messages.h"
#include "framework/patterns.h"
#include "framework/search_prompt.h"
#include "framework/select_list.h"
#include "framework/soft_labels.h"
#include "framework/text_chars.h"
#include "framework/user_file.h"
#include "framework/windows.h"
#include "platform/user_open.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

constexpr int SECTION_SPELL = 2;
constexpr int SECTION_GENERAL = 5;
constexpr int index_step = 256;

FILE *g_debug = nullptr;
int g_debug_level = 0;
std::string g_pattern; // the last search pattern, offered again

const char *message(int n, int section) {
    const char *m = msg_get(n, section);
    return m ? m : "";
}

void trace(int level, const char *format, ...) __attribute__((format(printf, 2, 3)));
void trace(int level, const char *format, ...) {
    if (!g_debug || g_debug_level < level)
        return;
    va_list ap;
    va_start(ap, format);
    std::vfprintf(g_debug, format, ap);
    va_end(ap);
}

// The trace goes to "debug" in the current directory; it holds the edited
// text, so it is private to the user and never written into a file someone
// else left there.
void open_trace() {
    const char *level = std::getenv("ED_DEBUG");
    if (g_debug || !level || !*level)
        return;
    g_debug = user_log_open("debug");
    if (!g_debug)
        return;
    setvbuf(g_debug, nullptr, _IONBF, 0);
    g_debug_level = std::atoi(level);
}

// The file the editor reads and saves: a link is followed here, once, so the
// file it names is edited and the link stays a link.
std::string edited_path(const std::string &file) {
    std::string target = file;
    if (char *real = realpath(file.c_str(), nullptr)) {
        target = real;
        std::free(real);
    }
    return target;
}

int cur_line(const ed_state *st) {
    return st->firstrow + st->row;
}

// The width a line is drawn in: one column less on a window as wide as the
// screen, so the last column is never written.
int draw_width(const ed_state *st) {
    return st->cols >= COLS ? st->cols - 1 : st->cols;
}

// ---- the store ----------------------------------------------------------

bool store_read(const ed_state *st, const ed_entry &l, std::string &out) {
    out.assign(static_cast<size_t>(l.len), '\0');
    ssize_t got = l.len ? pread(st->store, out.data(), static_cast<size_t>(l.len), l.off) : 0;
    if (got != l.len) {
        out.clear();
        return false;
    }
    return true;
}

// Appends `text` (cut to a line's limit) and returns its entry; false when
// the store could not take it (the caller keeps the old text).
bool store_append(ed_state *st, const std::string &text, ed_entry &out) {
    size_t len = text.size();
    if (len > static_cast<size_t>(ed_line_max))
        len = static_cast<size_t>(tc_start(text.data(), static_cast<int>(len), ed_line_max));
    size_t done = 0;
    while (done < len) {
        ssize_t n =
            pwrite(st->store, text.data() + done, len - done, st->store_end + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            st->store_failed = true;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    out.off = st->store_end;
    out.len = static_cast<int>(len);
    out.cont = false;
    st->store_end += static_cast<off_t>(len);
    return true;
}

std::string raw_line(const ed_state *st, int n) {
    std::string t;
    if (n >= 0 && n < st->nlines)
        store_read(st, st->index[static_cast<size_t>(n)], t);
    return t;
}

bool ends_in_cr(const std::string &raw) {
    return !raw.empty() && raw.back() == '\r';
}

// What the editor shows and edits of a stored text: tabs to the next
// multiple of 8, other control characters as "?", at most a line's limit.
// A carriage return ending the line is not shown; the line keeps it.
std::string view_of(const std::string &raw) {
    std::string v;
    size_t end = ends_in_cr(raw) ? raw.size() - 1 : raw.size();
    for (size_t i = 0; i < end;) {
        char c = raw[i];
        if (v.size() >= static_cast<size_t>(ed_line_max))
            break;
        unsigned char u = static_cast<unsigned char>(c);
        size_t n = static_cast<size_t>(tc_char_len(raw.data(), static_cast<int>(end), static_cast<int>(i)));
        if (c == '\t') {
            do
                v.push_back(' ');
            while (v.size() % 8 != 0 && v.size() < static_cast<size_t>(ed_line_max));
        } else if (n > 1) {
            if (v.size() + n > static_cast<size_t>(ed_line_max))
                break;
            v.append(raw, i, n);
        } else {
            v.push_back(u < 32 || u == 127 ? '?' : c);
        }
        i += n;
    }
    return v;
}

bool grow_index(ed_state *st) {
    if (st->nlines < st->capacity)
        return true;
    try {
        st->index.resize(static_cast<size_t>(st->capacity + index_step));
    } catch (const std::bad_alloc &) {
        return false;
    }
    st->capacity += index_step;
    return true;
}

bool insert_entry(ed_state *st, int at, const ed_entry &l) {
    if (!grow_index(st))
        return false;
    st->index.insert(st->index.begin() + at, l);
    st->index.resize(static_cast<size_t>(st->capacity));
    st->nlines++;
    return true;
}

bool insert_text(ed_state *st, int at, const std::string &text) {
    ed_entry l;
    return store_append(st, text, l) && insert_entry(st, at, l);
}

void remove_entry(ed_state *st, int n) {
    st->index.erase(st->index.begin() + n);
    st->index.resize(static_cast<size_t>(st->capacity));
    st->nlines--;
}

// Replaces line n's text when it differs from what the editor shows of it.
bool set_line(ed_state *st, int n, const std::string &text) {
    if (n < 0 || n >= st->nlines)
        return false;
    std::string raw = raw_line(st, n);
    if (view_of(raw) == text)
        return true;
    ed_entry l;
    if (!store_append(st, ends_in_cr(raw) ? text + '\r' : text, l))
        return false;
    // A piece of a long file line stays a piece of it.
    l.cont = st->index[static_cast<size_t>(n)].cont;
    st->index[static_cast<size_t>(n)] = l;
    return true;
}

// ---- drawing ------------------------------------------------------------

// Marks window rows from `row` on for drawing again.
void dirty(ed_state *st, int row) {
    row = std::max(row, 0);
    if (st->dirty_from < 0 || row < st->dirty_from)
        st->dirty_from = row;
}

void draw_row(ed_state *st, int r) {
    int n = st->firstrow + r;
    wmove(st->win, r, 0);
    wclrtoeol(st->win);
    if (n >= st->nlines)
        return;
    std::string raw = raw_line(st, n);
    size_t cr = raw.find('\r'); // a carriage return ends the shown part
    if (cr != std::string::npos)
        raw.resize(cr);
    std::string v = view_of(raw);
    int len = static_cast<int>(v.size());
    int shown = tc_fit(v.data(), len, 0, draw_width(st));
    if (tc_multibyte())
        for (int i = 0; i < shown;)
            i += tc_draw_char(st->win, v.data(), len, i, A_NORMAL);
    else
        waddnstr(st->win, v.c_str(), shown);
}

void disp_lines(ed_state *st, int from) {
    trace(5, "disp_lines(%d)\n", from);
    for (int r = std::max(from, 0); r < st->rows; ++r)
        draw_row(st, r);
}

// Brings the window to the first line wanted: scrolled line by line when it
// moved by less than a window height, else drawn whole.
void sync_view(ed_state *st) {
    int delta = st->firstrow - st->shown_first;
    if (st->shown_first < 0 || delta >= st->rows || -delta >= st->rows) {
        disp_lines(st, 0);
    } else {
        for (int i = 0; i < delta; ++i) {
            wmove(st->win, 0, 0);
            pp_delete_line(st->win);
        }
        for (int i = 0; i < -delta; ++i) {
            wmove(st->win, 0, 0);
            pp_insert_line(st->win);
        }
        if (delta > 0)
            disp_lines(st, st->rows - delta);
        else if (delta < 0)
            for (int r = 0; r < -delta; ++r)
                draw_row(st, r);
        if (st->dirty_from >= 0)
            disp_lines(st, st->dirty_from);
    }
    st->shown_first = st->firstrow;
    st->dirty_from = -1;
}

// Moves the cursor to line n, column col, scrolling the window as little
// as keeps the line on it.
void go_to(ed_state *st, int n, int col) {
    n = std::clamp(n, 0, std::max(st->nlines - 1, 0));
    if (n > st->firstrow + st->row)
        trace(5, "inc_row(%d)\n", n);
    else if (n < st->firstrow + st->row)
        trace(5, "dec_row(%d)\n", n);
    if (n < st->firstrow)
        st->firstrow = n;
    else if (n >= st->firstrow + st->rows)
        st->firstrow = n - st->rows + 1;
    st->row = n - st->firstrow;
    st->col = std::max(col, 0);
}

// ---- the current line ---------------------------------------------------

int line_term(el_state *, int key) {
    static const int keys[] = {354, 352, 272, 257, 261, 270, 258, 281, 282, 283, 285, 287,
                               288, 289, 280, 268, 267, 273, 274, 263, 278, 26,  275, 0};
    return el_in_keys(keys, key);
}

int is_edlinecmd(int key) {
    static const int keys[] = {259, 260, 262, 264, 265, 277, 284, 286, 353, 358, 740, 0};
    int yes = (key >= 32 && key <= 255) || el_in_keys(keys, key);
    trace(1, "is_edlinecmd(cmd=%02x/%c) returns %s", key, key >= 32 && key < 127 ? key : '.',
          yes ? "TRUE\n" : "FALSE\n");
    return yes;
}

// Loads the current line into the line editor, on a one-row window over
// the line's row.
void get_curline(ed_state *st) {
    int n = cur_line(st);
    trace(5, "get_curline(#%d)\n", n);
    if (st->line_win)
        delwin(st->line_win);
    st->line_win = derwin(st->win, 1, draw_width(st), st->row, 0);
    std::string v = view_of(raw_line(st, n));
    st->col = tc_start(v.data(), static_cast<int>(v.size()), std::min(st->col, static_cast<int>(v.size())));
    if (!st->line_win)
        return;
    trace(5, "init_edit(#%d, col=%d)\n", n, st->col);
    el_init(&st->el, st->line_win, st->buf, sizeof st->buf, v.c_str(), nullptr, st->col, ed_wrap_width(st));
    el_set_embedded(&st->el, 1);
    el_set_clear_first(&st->el, 0);
    el_set_term_test(&st->el, line_term);
}

void save_curline(ed_state *st) {
    trace(5, "save_curline(#%d)\n", cur_line(st));
    if (!set_line(st, cur_line(st), st->buf))
        beep();
}

void dump_state(ed_state *st) {
    if (!g_debug || g_debug_level < 1)
        return;
    trace(1, "MULTIPLE\ncol/row=%d/%d firstrow=%d nlines=%d margin=%d\n[%s]\n", st->col, st->row,
          st->firstrow, st->nlines, st->margin, ed_line_text(st, cur_line(st)).c_str());
    const el_state &e = st->el;
    trace(1, "SINGLE\ncur=%d offset=%d endpos=%d winlen=%d firstpos=%d\n[%s]\n", e.cur, e.offset, e.endpos,
          e.winlen, e.firstpos, e.buf ? e.buf : "");
}

// Runs the line editor on the current line with `key` pushed back; the key
// that ended it, 0 after a wrap at the margin.
int ed_line(ed_state *st, int key) {
    trace(5, "ed_line(%d)\n", key);
    dump_state(st);
    if (!st->line_win) {
        beep();
        return 357;
    }
    el_set_cursor(&st->el, st->col);
    unget_key(key);
    int k = el_run(&st->el);
    st->col = el_cursor(&st->el);
    if (el_modified(&st->el)) {
        save_curline(st);
        el_reset_modified(&st->el);
    }
    return k;
}

// Splits the current line at `at`: the rest (its leading blanks dropped) on
// a new line below, the cursor there at column `newcol`.
void split_line(ed_state *st, int at, int newcol, bool trim) {
    int n = cur_line(st);
    std::string t = ed_line_text(st, n);
    at = std::min(at, static_cast<int>(t.size()));
    std::string first = t.substr(0, static_cast<size_t>(at));
    std::string rest = t.substr(static_cast<size_t>(at));
    size_t lead = rest.find_first_not_of(" \t");
    rest.erase(0, lead == std::string::npos ? rest.size() : lead);
    if (trim) {
        size_t end = first.find_last_not_of(" \t");
        first.resize(end == std::string::npos ? 0 : end + 1);
    }
    if (!set_line(st, n, first) || !insert_text(st, n + 1, rest)) {
        beep();
        return;
    }
    dirty(st, st->row);
    go_to(st, n + 1, newcol);
}

// After a character typed at the margin: the words from the last blank
// before the margin move to a new line.  A word longer than the margin
// breaks at the margin itself rather than after its first letter.
void wrap_line(ed_state *st) {
    int w = ed_wrap_width(st);
    int len = static_cast<int>(std::strlen(st->buf));
    bool blank = false;
    for (int i = 1; i <= std::min(w, len - 1); ++i)
        if (std::isspace(static_cast<unsigned char>(st->buf[i])))
            blank = true;
    int newcol;
    int at;
    if (blank) {
        newcol = el_wrap_point(&st->el);
        at = el_cursor(&st->el);
    } else {
        at = el_cursor(&st->el);
        newcol = 1;
    }
    save_curline(st);
    split_line(st, at, newcol, true);
}

// ---- pop-ups ------------------------------------------------------------

int digits_only(el_state *, int ch) {
    return std::isdigit(ch);
}

void set_margin_dialog(ed_state *st) {
    int y = 0, x = 0;
    getbegyx(st->win, y, x);
    WINDOW *pop = pp_new(3, 20, y, x);
    if (!pop) {
        beep();
        return;
    }
    char text[4] = "";
    el_state e;
    // The old value is marked: the first digit typed replaces it.
    el_init(&e, pop, text, sizeof text, std::to_string(st->margin).c_str(), "Margin: ", 0, 0);
    el_set_filter(&e, digits_only);
    pp_refresh(pop);
    int key = el_run(&e);
    el_release(&e);
    pp_free(pop);
    if ((key == 352 || key == 272) && text[0])
        ed_setmarg(st, std::atoi(text));
    touchwin(st->win);
    ed_mdisplay(st);
}

// The format menu; the index chosen or -1.
int format_menu(ed_state *st) {
    char *items[6];
    std::vector<std::string> texts;
    int widest = 0;
    for (int i = 1; i <= 5; ++i) {
        texts.emplace_back(message(i, SECTION_SPELL));
        widest = std::max(widest, static_cast<int>(texts.back().size()));
    }
    for (int i = 0; i < 5; ++i)
        items[i] = texts[static_cast<size_t>(i)].data();
    items[5] = nullptr;
    const char *title = message(0, SECTION_SPELL);
    int width = std::max(widest + 5, static_cast<int>(std::strlen(title)) + 4);
    int y = 0, x = 0;
    getbegyx(st->win, y, x);
    int top = std::min(y + st->row + 1, LINES - 7);
    int left = std::min(x + 2, COLS - width);
    WINDOW *pop = pp_new(7, width, std::max(top, 0), std::max(left, 0));
    if (!pop) {
        beep();
        return -1;
    }
    pp_title(pop, title, pp_centre);
    int chosen = -1;
    if (list_state *ls = list_new(items, widest, pop)) {
        chosen = list_select(ls);
        list_free(ls);
    }
    pp_free(pop);
    touchwin(st->win);
    st->shown_first = -1;
    return chosen;
}

// ---- searching ----------------------------------------------------------

// The first match in `text` at or after `from` (forward), or the last one
// that starts before `before` (backward); -1 when none.
int match_in(const pat_pattern *p, const std::string &text, int from, int before) {
    if (before < 0) {
        if (from > static_cast<int>(text.size()))
            return -1;
        if (!pat_match(p, text.c_str() + from))
            return -1;
        return from + pat_match_start();
    }
    int last = -1;
    for (int at = 0; at < before && at <= static_cast<int>(text.size());) {
        if (!pat_match(p, text.c_str() + at))
            break;
        int start = at + pat_match_start();
        if (start >= before)
            break;
        last = start;
        at = start + 1;
    }
    return last;
}

void search(ed_state *st) {
    int key = search_prompt_read(st->win, 80, false, g_pattern);
    touchwin(st->win);
    st->shown_first = -1;
    if (key == 354 || key == 256 || g_pattern.empty())
        return;
    pat_pattern *p = pat_compile(g_pattern.c_str());
    if (!p) {
        beep();
        return;
    }
    bool backward = key == 258;
    int start = cur_line(st);
    int found_line = -1, found_col = -1;
    for (int step = 0; step <= st->nlines && found_line < 0; ++step) {
        int n =
            backward ? ((start - step) % st->nlines + st->nlines) % st->nlines : (start + step) % st->nlines;
        std::string t = ed_line_text(st, n);
        // Back on the starting line (step == nlines) the whole line is
        // searched again; only the cursor's own position does not count.
        int c;
        if (step == 0)
            c = backward ? match_in(p, t, 0, st->col) : match_in(p, t, st->col + 1, -1);
        else
            c = backward ? match_in(p, t, 0, INT_MAX) : match_in(p, t, 0, -1);
        if (c >= 0 && !(step == st->nlines && c == st->col)) {
            found_line = n;
            found_col = c;
        }
    }
    pat_free(p);
    if (found_line < 0) {
        beep();
        return;
    }
    go_to(st, found_line, found_col);
}

// ---- the delete ring ----------------------------------------------------

void delete_line(ed_state *st) {
    int n = cur_line(st);
    st->ring[st->ring_next] = st->index[static_cast<size_t>(n)];
    st->ring_next = (st->ring_next + 1) % ed_ring_size;
    st->ring_count = std::min(st->ring_count + 1, ed_ring_size);
    remove_entry(st, n);
    if (st->nlines == 0)
        insert_text(st, 0, "");
    dirty(st, st->row);
    go_to(st, std::min(n, st->nlines - 1), 0);
}

void undelete_line(ed_state *st) {
    if (st->ring_count == 0) {
        beep();
        return;
    }
    st->ring_next = (st->ring_next + ed_ring_size - 1) % ed_ring_size;
    st->ring_count--;
    ed_entry l = st->ring[st->ring_next];
    l.cont = false;
    int n = cur_line(st);
    if (!insert_entry(st, n, l)) {
        beep();
        return;
    }
    dirty(st, st->row);
    go_to(st, n, 0);
}

// ---- keys ---------------------------------------------------------------

void prefix_key(ed_state *st) {
    for (;;) {
        int k = get_wkey(st->win);
        int n = cur_line(st);
        switch (k) {
        case 257:
            go_to(st, st->nlines - 1, 0);
            return;
        case 258:
            go_to(st, 0, 0);
            return;
        case 259:
            st->col = 0;
            return;
        case 260:
            st->col = static_cast<int>(ed_line_text(st, n).size());
            return;
        case 262: {
            // Inside the paragraph's first line its start is that line's.
            int p =
                st->col > 0 && !is_blank(st, n) && (n == 0 || is_blank(st, n - 1)) ? n : me_para_start(st, n);
            if (p < 0)
                beep();
            else
                go_to(st, p, 0);
            return;
        }
        case 352:
        case 353: {
            int p = me_para_next(st, n);
            if (p < 0)
                beep();
            else
                go_to(st, p, 0);
            return;
        }
        case 354:
            return;
        default:
            beep();
        }
    }
}

// The column of line `to` drawn where the cursor stands on the current line.
int same_column(ed_state *st, int to) {
    std::string from = ed_line_text(st, cur_line(st));
    int cols = tc_columns(from.data(), 0, std::min(st->col, static_cast<int>(from.size())));
    std::string t = ed_line_text(st, to);
    return tc_fit(t.data(), static_cast<int>(t.size()), 0, cols);
}

void page(ed_state *st, int dir) {
    int n = cur_line(st);
    if ((dir > 0 && n >= st->nlines - 1) || (dir < 0 && n == 0)) {
        beep();
        return;
    }
    int first = std::clamp(st->firstrow + dir * st->rows, 0, std::max(st->nlines - st->rows, 0));
    int target = std::clamp(n + dir * st->rows, 0, st->nlines - 1);
    int col = same_column(st, target);
    st->firstrow = first;
    go_to(st, target, col);
}

// Acts on a key that is not the line editor's; false for a beep.
bool act(ed_state *st, int key) {
    int n = cur_line(st);
    int len = static_cast<int>(ed_line_text(st, n).size());
    switch (key) {
    case 26:
    case 289:
        switch (format_menu(st)) {
        case 0:
            ed_format(st);
            break;
        case 1:
            if (ed_join(st, n) < 0)
                return false;
            break;
        case 2:
            set_margin_dialog(st);
            break;
        case 3:
            delete_line(st);
            break;
        case 4:
            undelete_line(st);
            break;
        default:
            break;
        }
        return true;
    case 257:
        trace(5, "ed_down()\n");
        if (n + 1 >= st->nlines)
            return false;
        go_to(st, n + 1, same_column(st, n + 1));
        return true;
    case 258:
        trace(5, "ed_up()\n");
        if (n == 0)
            return false;
        go_to(st, n - 1, same_column(st, n - 1));
        return true;
    case 259:
        if (n == 0)
            return false;
        go_to(st, n - 1, static_cast<int>(ed_line_text(st, n - 1).size()));
        return true;
    case 260:
        if (n + 1 >= st->nlines)
            return false;
        go_to(st, n + 1, 0);
        return true;
    case 261:
        trace(5, "ed_home()\n");
        st->col = 0;
        return true;
    case 270:
        trace(5, "ed_end()\n");
        st->col = len;
        return true;
    case 263:
        if (!insert_text(st, n, ""))
            return false;
        dirty(st, st->row);
        go_to(st, n, 0);
        return true;
    case 267:
        trace(5, "ed_pgdown()\n");
        page(st, 1);
        return true;
    case 268:
        page(st, -1);
        return true;
    case 273:
    case 274: {
        int l = n, c = st->col;
        trace(5, "%s(#%d, %d)\n", key == 273 ? "me_nextword" : "me_prevword", l, c);
        if (!(key == 273 ? me_nextword(st, &l, &c) : me_prevword(st, &l, &c)))
            return false;
        go_to(st, l, c);
        return true;
    }
    case 275:
        prefix_key(st);
        return true;
    case 278:
        delete_line(st);
        return true;
    case 285:
        search(st);
        return true;
    case 288:
        undelete_line(st);
        return true;
    case 352:
        split_line(st, st->col, 0, false);
        return true;
    default:
        return true;
    }
}

void startup(ed_state *st) {
    trace(5, "startup()\n");
    st->shown_first = -1;
    go_to(st, cur_line(st), st->col);
}

} // namespace

// ---- the interface ------------------------------------------------------

int ed_wrap_width(const ed_state *st) {
    return std::max(1, std::min(st->margin, st->cols - 1));
}

int ed_line_count(const ed_state *st) {
    return st ? st->nlines : 0;
}

std::string ed_line_text(ed_state *st, int n) {
    trace(5, "get_line(#%d)\n", n);
    return view_of(raw_line(st, n));
}

void ed_get_cursor(const ed_state *st, int *line, int *col) {
    *line = cur_line(st);
    *col = st->col;
}

void ed_set_cursor(ed_state *st, int line, int col) {
    go_to(st, line, col);
}

int ed_replace_line(ed_state *st, int n, const char *text) {
    if (!set_line(st, n, text ? text : ""))
        return 0;
    if (n >= st->firstrow && n < st->firstrow + st->rows)
        dirty(st, n - st->firstrow);
    return 1;
}

int is_blank(ed_state *st, int n) {
    std::string t = raw_line(st, n);
    return t.find_first_not_of(" \t\r") == std::string::npos;
}

int ed_fold_point(const std::string &text, int width) {
    if (static_cast<int>(text.size()) <= width)
        return -1;
    // The last blank at or before the width with a word before it.
    int at = -1;
    for (int i = std::min(width, static_cast<int>(text.size()) - 1); i > 0; --i)
        if (text[static_cast<size_t>(i)] == ' ' && text[static_cast<size_t>(i - 1)] != ' ') {
            at = i;
            break;
        }
    if (at < 0) { // the first word is longer: after it
        size_t word_end = text.find(' ', text.find_first_not_of(' '));
        if (word_end == std::string::npos)
            return -1;
        at = static_cast<int>(word_end);
    }
    size_t rest = text.find_first_not_of(' ', static_cast<size_t>(at));
    return rest == std::string::npos ? -1 : static_cast<int>(rest);
}

void ed_foldline(ed_state *st, int n) {
    trace(5, "ed_foldline(#%d)\n", n);
    std::string t = ed_line_text(st, n);
    int at = ed_fold_point(t, ed_wrap_width(st));
    if (at < 0)
        return;
    std::string first = t.substr(0, static_cast<size_t>(at));
    first.resize(first.find_last_not_of(' ') + 1);
    if (set_line(st, n, first))
        insert_text(st, n + 1, t.substr(static_cast<size_t>(at)));
}

int ed_join(ed_state *st, int n) {
    trace(5, "ed_join(#%d)\n", n);
    if (n + 1 >= st->nlines)
        return -1;
    dump_state(st);
    std::string a = ed_line_text(st, n);
    std::string b = ed_line_text(st, n + 1);
    size_t lead = b.find_first_not_of(" \t");
    b.erase(0, lead == std::string::npos ? b.size() : lead);
    size_t end = a.find_last_not_of(" \t");
    a.resize(end == std::string::npos ? 0 : end + 1);
    std::string joined = a.empty() || b.empty() ? a + b : a + " " + b;
    int w = ed_wrap_width(st);
    int fold = ed_fold_point(joined, std::min(w, ed_line_max));
    int result = 0;
    if (static_cast<int>(joined.size()) > ed_line_max && fold < 0) // never lose text past a line's limit
        fold = tc_start(joined.data(), static_cast<int>(joined.size()), ed_line_max);
    if (static_cast<int>(joined.size()) > w && fold >= 0) {
        std::string first = joined.substr(0, static_cast<size_t>(fold));
        first.resize(first.find_last_not_of(' ') + 1);
        if (!set_line(st, n, first) || !set_line(st, n + 1, joined.substr(static_cast<size_t>(fold)))) {
            beep();
            return -1;
        }
        result = 1;
        if (n == cur_line(st))
            go_to(st, n + 1, 0);
    } else {
        if (!set_line(st, n, joined)) {
            beep();
            return -1;
        }
        remove_entry(st, n + 1);
    }
    dump_state(st);
    if (n >= st->firstrow)
        dirty(st, n - st->firstrow);
    return result;
}

void ed_format(ed_state *st) {
    trace(5, "ed_format()\n");
    int n = cur_line(st);
    if (is_blank(st, n)) {
        beep();
        return;
    }
    while (n > 0 && !is_blank(st, n - 1))
        --n;
    int w = ed_wrap_width(st);
    for (;;) {
        std::string t = ed_line_text(st, n);
        bool has_next = n + 1 < st->nlines && !is_blank(st, n + 1);
        if (static_cast<int>(t.size()) > w) {
            if (ed_fold_point(t, w) >= 0) {
                ed_foldline(st, n);
                ++n;
                continue;
            }
            if (!has_next)
                break;
            ++n;
            continue;
        }
        if (!has_next)
            break;
        int joined = ed_join(st, n);
        if (joined < 0)
            break;
        if (joined == 1)
            ++n;
    }
    go_to(st, n, 0);
    st->shown_first = -1;
}

ed_state *ed_mopen(const char *file, WINDOW *win) {
    open_trace();
    trace(5, "ed_mopen(%s, window=%lx)\n", file ? file : "(null)", reinterpret_cast<unsigned long>(win));
    if (!file || !win)
        return nullptr;
    ed_state *st = new (std::nothrow) ed_state;
    if (!st)
        return nullptr;
    st->win = win;
    st->file = file;
    getmaxyx(win, st->rows, st->cols);
    st->margin = st->cols - 1;
    char name[] = "/tmp/editXXXXXX";
    st->store = mkstemp(name);
    if (st->store < 0) {
        delete st;
        return nullptr;
    }
    unlink(name);
    fcntl(st->store, F_SETFD, FD_CLOEXEC);

    // Lines longer than an editor line are split into pieces marked as
    // continuations; the text is stored byte for byte.  A file the user may
    // not read, or that is no regular file, is not read.
    int src_fd = user_open(edited_path(st->file).c_str(), O_RDONLY, 0);
    if (FILE *src = src_fd >= 0 ? fdopen(src_fd, "r") : nullptr) {
        std::string line;
        bool cont = false;
        auto flush = [&](bool more) {
            ed_entry l;
            if (!store_append(st, line, l))
                return;
            l.cont = cont;
            if (!insert_entry(st, st->nlines, l))
                st->store_failed = true;
            line.clear();
            cont = more;
        };
        for (int c; !st->store_failed && (c = std::getc(src)) != EOF;) {
            if (c == '\n') {
                flush(false);
                continue;
            }
            line.push_back(static_cast<char>(c));
            if (line.size() == static_cast<size_t>(ed_line_max)) {
                int next = std::getc(src);
                if (next == '\n' || next == EOF) {
                    flush(false);
                    if (next == EOF)
                        break;
                } else {
                    std::ungetc(next, src);
                    // A character is not split between two pieces.
                    std::string probe = line + static_cast<char>(next);
                    size_t cut = static_cast<size_t>(
                        tc_start(probe.data(), static_cast<int>(probe.size()), ed_line_max));
                    std::string rest = line.substr(cut);
                    line.resize(cut);
                    flush(true);
                    line = rest;
                }
            }
        }
        if (!line.empty() && !st->store_failed)
            flush(false);
        if (std::ferror(src))
            st->store_failed = true;
        std::fclose(src);
    } else if (src_fd >= 0) {
        close(src_fd);
    }
    // Half a text is never edited: saving it would cut the file short.
    if (st->store_failed) {
        close(st->store);
        delete st;
        return nullptr;
    }
    if (st->nlines == 0)
        insert_text(st, 0, "");
    return st;
}

void ed_setmarg(ed_state *st, int margin) {
    trace(5, "ed_setmarg(%d)\n", margin);
    if (!st)
        return;
    st->margin = std::clamp(margin, 1, std::max(COLS, 1));
    el_set_scroll(&st->el, ed_wrap_width(st));
}

void ed_mdisplay(ed_state *st) {
    if (!st)
        return;
    st->shown_first = -1;
    sync_view(st);
    wnoutrefresh(st->win);
}

int ed_edmulti(ed_state *st) {
    if (!st || st->nlines == 0)
        return 354;
    bool was_hidden = ap_cursor_hidden() != 0;
    ap_cursor_on();
    for (int slot : {4, 5, 6, 8})
        enable_fkey_handler(slot, 0);
    el_set_multiline(1);
    char labels[fkey_count][fkey_width + 1];
    fkey_save(labels);
    fkey_set_label(4, message(27, SECTION_GENERAL));
    fkey_set_label(5, message(29, SECTION_GENERAL));
    fkey_set_label(6, message(30, SECTION_GENERAL));
    fkey_set_label(8, message(32, SECTION_GENERAL));
    fkey_refresh();
    startup(st);

    int key = 0;
    int drawn_row = -1;
    for (;;) {
        sync_view(st);
        // The row left keeps no trace of the line editor's colours.
        if (drawn_row >= 0 && drawn_row != st->row && drawn_row < st->rows)
            draw_row(st, drawn_row);
        drawn_row = st->row;
        get_curline(st);
        wmove(st->win, st->row, std::min(tc_columns(st->buf, 0, st->col), draw_width(st) - 1));
        wrefresh(st->win);
        key = get_wkey(st->win);
        if (is_edlinecmd(key)) {
            key = ed_line(st, key);
            draw_row(st, st->row); // the editor may have scrolled it sideways
            if (key == 0) {
                wrap_line(st);
                continue;
            }
        }
        if (key == 354 || key == 272)
            break;
        if (!act(st, key))
            beep();
    }

    if (st->line_win) {
        delwin(st->line_win);
        st->line_win = nullptr;
    }
    el_set_multiline(0);
    for (int slot : {4, 5, 6, 8})
        enable_fkey_handler(slot, 1);
    fkey_restore(labels);
    fkey_refresh();
    if (was_hidden)
        ap_cursor_off();
    return key;
}

int ed_mclose(ed_state *st, int write) {
    if (!st)
        return -1;
    trace(5, "ed_mclose(%d)\n", write);
    int result = 0;
    if (write) {
        std::string out;
        bool whole = !st->store_failed;
        for (int n = 0; whole && n < st->nlines; ++n) {
            std::string text;
            whole = store_read(st, st->index[static_cast<size_t>(n)], text);
            out += text;
            if (n + 1 >= st->nlines || !st->index[static_cast<size_t>(n + 1)].cont)
                out.push_back('\n');
        }
        if (!whole || user_file_replace(edited_path(st->file).c_str(), out, 0666) != user_write::done)
            result = -1;
    }
    el_release(&st->el);
    if (st->line_win)
        delwin(st->line_win);
    if (st->store >= 0)
        close(st->store);
    delete st;
    return result;
}
