// The selection list.  Items run down the columns; when the count is not a
// multiple of the columns the rightmost columns hold one item fewer.  Each
// key draws only the visible rows (a move of one row scrolls the window
// first) and lets curses send only what changed, so its cost does not grow
// with the list.  The multiple selection hands its index vector to the caller
// and keeps no copy, so there is exactly one owner.
#include "framework/select_list.h"

#include "framework/search_prompt.h"

#include "framework/app_start.h"
#include "framework/colour.h"
#include "framework/keys.h"
#include "framework/line_editor.h"
#include "framework/messages.h"
#include "framework/mouse.h"
#include "framework/patterns.h"
#include "framework/snapshot.h"
#include "framework/soft_labels.h"
#include "framework/windows.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {

// The longest search pattern kept, both in the pop-up and when list_set_search supplies the text.
constexpr int search_max = 30;

// The key that ended the latest selection of any list; 354, the value for a cancelled choice, also
// stands before the first one.
int last_key = 354;
// One flag shared by all lists. Only mark_all changes it, so it carries over from one selection to
// the next.
bool mark_all_on = false; // what the next mark-all does: mark (false) or unmark

} // namespace

// The list borrows the item array and the window: both must outlive it, and list_free releases
// neither. Rows here are layout rows counted from 0 at the top of the whole list; a window row is
// the layout row minus first_row.
struct list_state {
    char **items = nullptr;
    WINDOW *win = nullptr;
    int given_width = 0;
    list_geometry g;
    // Index into items, not a row. It may be out of range between runs; list_run corrects it
    // before drawing.
    int current = 0;
    int visible = 1;
    int first_row = 0;
    int drawn_first_row = -1; // the first row the window shows (-1: to draw afresh)
    bool multi = false;
    bool display_only = false;
    bool type_ahead = false;
    bool exit_keys = false;
    bool scroll_bar = true;
    bool no_truncate = false;
    std::vector<unsigned char> marks; // one per item, nonzero: marked
    // Kept equal to the number of nonzero entries in marks, so every change of a mark must adjust
    // it too.
    int nmarks = 0;
    int ended_marks = 0; // marks the last multiple selection ended with
    // Asked with an item's index and mark_ctx before that item is marked by key or pointer; 0
    // refuses. Null allows all marks.
    list_mark_filter mark_filter = nullptr;
    void *mark_ctx = nullptr;
    list_callback callback = nullptr;
    std::vector<char> enabled; // empty: every item selectable
    // The pattern used last: the pop-up offers it again, and ";" and ":" repeat it without asking.
    std::string search;
};

// ---- layout -------------------------------------------------------------------

list_geometry list_layout(int count, int width, int win_width) {
    list_geometry g;
    g.count = count < 0 ? 0 : count;
    // Three cells beyond the text: the mark, a blank after it and a blank gap before the next
    // column.
    g.col_width = width + 3;
    if (g.col_width > win_width)
        g.col_width = win_width;
    if (g.col_width < 1)
        g.col_width = 1;
    g.columns = win_width / g.col_width;
    if (g.columns < 1)
        g.columns = 1;
    g.rows = (g.count + g.columns - 1) / g.columns;
    // The number of leading columns that hold g.rows items; the rest hold one fewer. With 10
    // items, width 17 and a window of 80, col_width is 20, columns 4, rows 13 / 4 = 3 and full 10
    // - 2 * 4 = 2, so the columns hold 3, 3, 2 and 2 items.
    g.full = g.rows == 0 ? 0 : g.count - (g.rows - 1) * g.columns;
    return g;
}

void list_cell(const list_geometry &g, int index, int *row, int *col) {
    // Items before this index lie in the full columns. With the columns 3, 3, 2, 2 this is 6, so
    // item 8 gives j = 2 and h = 2, which is column 3, row 0.
    int in_full = g.full * g.rows;
    if (index < in_full) {
        *col = index / g.rows;
        *row = index % g.rows;
    } else {
        // h is 0 when the list has a single row; the tests on it below keep an index past the end
        // from dividing by zero.
        int j = index - in_full, h = g.rows - 1;
        *col = g.full + (h > 0 ? j / h : 0);
        *row = h > 0 ? j % h : 0;
    }
}

int list_column_items(const list_geometry &g, int col) {
    if (col < 0 || col >= g.columns || g.rows == 0)
        return 0;
    return col < g.full ? g.rows : g.rows - 1;
}

int list_index_at(const list_geometry &g, int row, int col) {
    // Callers pass positions that may hold no item, such as the last row of a shorter column, and
    // rely on -1 for them.
    if (row < 0 || col < 0 || row >= list_column_items(g, col))
        return -1;
    if (col < g.full)
        return col * g.rows + row;
    // The inverse of list_cell: with columns of 3, 3, 2 and 2 items, row 1 of column 3 is 2 * 3 +
    // 1 * 2 + 1 = 9.
    return g.full * g.rows + (col - g.full) * (g.rows - 1) + row;
}

std::string list_cell_text(const char *item, int col_width, bool marked, bool no_truncate) {
    std::string s;
    s += marked ? '*' : ' ';
    s += ' ';
    const char *text = item ? item : "";
    // A leading \1 byte is not part of the visible text; item_text skips it as well, so searches
    // see what is drawn.
    if (*text == '\1')
        ++text;
    std::string t = text;
    int room = col_width - 3;
    if (room < 0)
        room = 0;
    if (!no_truncate && static_cast<int>(t.size()) > room)
        t.resize(static_cast<size_t>(room));
    s += t;
    // Padding to one cell short of the column gives the highlight an even width and leaves the gap
    // between columns unpainted. With col_width 20 the text gets 17 cells and the whole string 19.
    while (static_cast<int>(s.size()) < col_width - 1)
        s += ' ';
    return s;
}

// ---- words in single quotes ----------------------------------------------

std::string quote_word(const char *text) {
    std::string out;
    if (!text)
        return out;
    // The limit of 80 counts characters of the source, before escaping, so the result can reach
    // 160. The surrounding quotes are left to the caller: it's becomes it\'s.
    size_t len = std::strlen(text);
    if (len > 80)
        len = 80;
    for (size_t i = 0; i < len; ++i) {
        if (text[i] == '\'' || text[i] == '\\')
            out += '\\';
        out += text[i];
    }
    return out;
}

int split_quoted_words(const char *text, char **out, int n) {
    // All n slots are cleared first, so a caller can free each of them whatever count comes back.
    for (int i = 0; i < n; ++i)
        out[i] = nullptr;
    int found = 0;
    const char *p = text ? text : "";
    while (found < n) {
        // Text outside the quotes is skipped, so any separator will do: 'it\'s', 'b' yields the
        // two words it's and b.
        while (*p && *p != '\'')
            ++p;
        if (!*p)
            break;
        ++p;
        std::string w;
        while (*p && *p != '\'') {
            // A backslash is dropped and the character after it taken as it stands, which undoes
            // quote_word. One at the very end of the text has nothing to escape and is kept.
            if (*p == '\\' && p[1])
                ++p;
            w += *p++;
        }
        // A word whose closing quote is missing runs to the end of the text and still counts.
        if (*p == '\'')
            ++p;
        // Each word is a separate malloc'd string that the caller frees. If memory runs out, the
        // words found so far stay in out and are the ones counted.
        out[found] = static_cast<char *>(std::malloc(w.size() + 1));
        if (!out[found])
            break;
        std::memcpy(out[found], w.c_str(), w.size() + 1);
        ++found;
    }
    return found;
}

// ---- the list -------------------------------------------------------------

namespace {

bool is_enabled(const list_state *ls, int i) {
    return ls->enabled.empty() || ls->enabled[static_cast<size_t>(i)] != 0;
}

// Recounts the null-terminated item array and sizes everything that depends on the count. Marks
// are dropped here, so a caller that wants them must save them first; current and first_row stay
// and are brought into range by list_run and follow.
void relayout(list_state *ls) {
    int count = 0;
    if (ls->items)
        while (ls->items[count])
            ++count;
    ls->g = list_layout(count, ls->given_width, getmaxx(ls->win));
    ls->visible = getmaxy(ls->win);
    if (ls->visible < 1)
        ls->visible = 1;
    ls->drawn_first_row = -1;
    ls->marks.assign(static_cast<size_t>(count), 0);
    ls->nmarks = 0;
    // An empty mask must stay empty, since that means no item is disabled; otherwise items beyond
    // the old mask start as enabled.
    if (!ls->enabled.empty())
        ls->enabled.resize(static_cast<size_t>(count), 1);
}

int row_of(const list_state *ls, int index) {
    int r, c;
    list_cell(ls->g, index, &r, &c);
    return r;
}

int col_of(const list_state *ls, int index) {
    int r, c;
    list_cell(ls->g, index, &r, &c);
    return c;
}

void draw_item(list_state *ls, int i) {
    int r, c;
    list_cell(ls->g, i, &r, &c);
    if (r < ls->first_row || r >= ls->first_row + ls->visible)
        return;
    // While nothing is marked the current item carries the star, matching marked_indexes, which
    // returns that item when there are no marks. The first mark therefore changes the look of two
    // cells if it is set on another item.
    bool marked =
        ls->marks[static_cast<size_t>(i)] != 0 || (ls->nmarks == 0 && !ls->display_only && i == ls->current);
    std::string cell = list_cell_text(ls->items[i], ls->g.col_width, marked, ls->no_truncate);
    int x = c * ls->g.col_width;
    int room = getmaxx(ls->win) - x;
    if (room <= 0)
        return;
    bool hilite = i == ls->current && !ls->display_only;
    if (hilite)
        wattron(ls->win, highlight_attr());
    // The text is cut at the window's edge, not at the column's, so an untruncated item can run
    // over the columns to its right.
    mvwaddnstr(ls->win, r - ls->first_row, x, cell.c_str(), static_cast<int>(cell.size()) < room ? -1 : room);
    if (hilite)
        wattroff(ls->win, highlight_attr());
}

// Each row is drawn from left to right, so a neighbour's padded cell covers the overflow of an
// untruncated item; the overflow stays visible only where no item follows. Nothing is erased here:
// draw_all and the scroll in draw_moved provide the blank background.
void draw_visible_items(list_state *ls) {
    for (int r = ls->first_row; r < ls->first_row + ls->visible && r < ls->g.rows; ++r)
        for (int c = 0; c < ls->g.columns; ++c) {
            int i = list_index_at(ls->g, r, c);
            if (i >= 0)
                draw_item(ls, i);
        }
    ls->drawn_first_row = ls->first_row;
}

void draw_all(list_state *ls) {
    werase(ls->win);
    draw_visible_items(ls);
}

// The visible rows as they are now: a move of one row scrolls the window and
// draws the items over it, so that only the row that comes into view and
// the items whose look changed reach the terminal; any other move draws
// them afresh.
void draw_moved(list_state *ls) {
    // 1 when the list moved down a row, -1 when it moved up. A difference of 0 also takes the full
    // redraw below, which is what shows a new highlight or mark within the same rows.
    int by = ls->first_row - ls->drawn_first_row;
    if (ls->drawn_first_row < 0 || (by != 1 && by != -1) || ls->visible < 2) {
        draw_all(ls);
        return;
    }
    // wscrl does nothing unless scrolling is allowed. It is switched off again at once, because
    // otherwise writing into the bottom right cell would scroll the window.
    scrollok(ls->win, TRUE);
    wscrl(ls->win, by);
    scrollok(ls->win, FALSE);
    draw_visible_items(ls);
}

// Keeps the current row inside the visible rows.
void follow(list_state *ls) {
    // Moves the view as little as possible: with 5 visible rows from row 0, a current item in row
    // 7 gives first_row 3, so rows 3 to 7 show.
    int r = row_of(ls, ls->current);
    if (r < ls->first_row)
        ls->first_row = r;
    else if (r >= ls->first_row + ls->visible)
        ls->first_row = r - ls->visible + 1;
}

bool row_visible(const list_state *ls, int index) {
    int r = row_of(ls, index);
    return r >= ls->first_row && r < ls->first_row + ls->visible;
}

// Brings the window up to date after a key. follow has to come first, since draw_moved compares
// its first_row with the one last drawn.
void show(list_state *ls) {
    follow(ls);
    draw_moved(ls);
    int r, c;
    list_cell(ls->g, ls->current, &r, &c);
    if (ls->scroll_bar)
        pp_scroll_bar(ls->win, ls->g.rows, r);
    wmove(ls->win, r - ls->first_row, c * ls->g.col_width);
    pp_refresh(ls->win);
}

// From `n`, the first enabled item going in direction `dir` (no wrapping);
// -1 when none.
int skip_disabled(const list_state *ls, int n, int dir) {
    while (n >= 0 && n < ls->g.count && !is_enabled(ls, n))
        n += dir;
    // A start outside the list also gives -1, so callers may pass the result of index arithmetic
    // unchecked.
    return n >= 0 && n < ls->g.count ? n : -1;
}

// Moves to `n` (skipping disabled items in direction `dir`); beeps when that
// lies outside the list.
void move_to(list_state *ls, int n, int dir) {
    if (n < 0 || n >= ls->g.count) {
        beep();
        return;
    }
    // The item reached can be further on than asked for. If only disabled items remain in that
    // direction, the current item stays.
    int m = skip_disabled(ls, n, dir);
    if (m < 0) {
        beep();
        return;
    }
    // The callback runs only on a real change, so landing on the same item is silent.
    if (m != ls->current) {
        ls->current = m;
        if (ls->callback)
            ls->callback(m);
    }
}

bool fits(const list_state *ls) {
    return ls->g.rows <= ls->visible;
}

// The item in column `col` at row `row`, or that column's last item when it
// is one shorter.
int item_in_column(const list_state *ls, int row, int col) {
    int n = list_column_items(ls->g, col);
    if (n == 0)
        return -1;
    // In a list with columns of 3 and 2 items, going right from row 2 lands on row 1 of the
    // shorter column.
    return list_index_at(ls->g, row < n ? row : n - 1, col);
}

void sideways(list_state *ls, int dir) {
    int row = row_of(ls, ls->current);
    // Goes on past columns whose item at this row is disabled, and beeps only when no column in
    // that direction offers one. The row is taken from the current item, so a step through a
    // shorter column is not undone on the way back.
    for (int col = col_of(ls, ls->current) + dir; col >= 0 && col < ls->g.columns; col += dir) {
        int n = item_in_column(ls, row, col);
        if (n >= 0 && is_enabled(ls, n)) {
            move_to(ls, n, dir);
            return;
        }
    }
    beep();
}

void page(list_state *ls, int dir) {
    int row = row_of(ls, ls->current), col = col_of(ls, ls->current);
    int in_col = list_column_items(ls->g, col);
    // Paging stays within the column: with 10 items in it, 4 visible rows and the current one in
    // row 8, the target 12 is cut to 9. Already being at that end is what beeps.
    int target = row + dir * ls->visible;
    if (target < 0)
        target = 0;
    if (target >= in_col)
        target = in_col - 1;
    if (target == row) {
        beep();
        return;
    }
    int n = list_index_at(ls->g, target, col);
    // If the target is disabled, the search goes on in the paging direction first and then back,
    // in index order, so it may leave the column.
    int m = skip_disabled(ls, n, dir);
    if (m < 0)
        m = skip_disabled(ls, n, -dir);
    if (m < 0)
        beep();
    else
        move_to(ls, m, dir);
}

const char *item_text(const list_state *ls, int i) {
    const char *t = ls->items[i];
    if (*t == '\1')
        ++t;
    return t;
}

// The next (dir 1) or previous (dir -1) enabled item after the current one,
// wrapping round, that matches the pattern; -1 when none.
int search_from(list_state *ls, const pat_pattern *re, int dir) {
    int n = ls->g.count;
    for (int k = 1; k <= n; ++k) {
        // The second "+ n" keeps the index positive when going backward: with 5 items, current 1
        // and k = 3, -2 % 5 is -2, which becomes 3. At k = n the current item itself is tried,
        // last of all.
        int i = ((ls->current + dir * k) % n + n) % n;
        if (is_enabled(ls, i) && pat_match(re, item_text(ls, i)))
            return i;
    }
    return -1;
}

void search_again(list_state *ls, int dir) {
    // An empty pattern is not compiled, and a pattern that gives no compiled form is treated the
    // same way: both beep as if nothing matched.
    pat_pattern *re = ls->search.empty() ? nullptr : pat_compile(ls->search.c_str());
    int i = re ? search_from(ls, re, dir) : -1;
    pat_free(re);
    if (i < 0)
        beep();
    else
        move_to(ls, i, dir);
}

// The search pop-up: reads a pattern and searches forward (257, 272, 352) or
// backward (258); cancel gives up.
void search_prompt(list_state *ls) {
    int key = search_prompt_read(ls->win, search_max, false, ls->search);
    if (key == 354 || key == 256)
        return;
    if (key == 258)
        search_again(ls, -1);
    else if (key == 257 || key == 272 || key == 352)
        search_again(ls, 1);
}

// First-letter jump: returns 352 when the only match is visible (it is then
// chosen at once), else 0.
int first_letter(list_state *ls, int key) {
    int n = ls->g.count;
    // toupper is defined only for character values, so larger key codes go round it. A typed "b"
    // finds items starting with b or B, a typed "B" only those with B.
    int up = key < 256 ? std::toupper(key) : key;
    int first = -1, matches = 0;
    for (int k = 1; k <= n; ++k) {
        int i = (ls->current + k) % n;
        if (!is_enabled(ls, i))
            continue;
        const char *t = item_text(ls, i);
        // Leading blanks do not count as the first letter; an item made only of blanks ends at the
        // NUL and never matches.
        while (*t == ' ' || *t == '\t')
            ++t;
        int c = static_cast<unsigned char>(*t);
        if (c != 0 && (c == key || c == up)) {
            if (first < 0)
                first = i;
            ++matches;
        }
    }
    if (first < 0) {
        beep();
        return 0;
    }
    // Tested against the rows on the screen when the key was typed: an only match that was out of
    // view is moved to but not chosen, so the person sees it first.
    bool visible = row_visible(ls, first);
    move_to(ls, first, 1);
    return visible && matches == 1 ? 352 : 0;
}

bool may_mark(list_state *ls, int i) {
    return !ls->mark_filter || ls->mark_filter(i, ls->mark_ctx) != 0;
}

// Marks or unmarks item `i`; false (and a beep) when the filter refuses the mark.
bool toggle_mark(list_state *ls, int i) {
    unsigned char &m = ls->marks[static_cast<size_t>(i)];
    // The filter is asked only when a mark is set; removing one is never refused.
    if (!m && !may_mark(ls, i)) {
        beep();
        return false;
    }
    m = !m;
    ls->nmarks += m ? 1 : -1;
    return true;
}

void mark_all(list_state *ls) {
    bool mark = !mark_all_on;
    mark_all_on = mark;
    // Disabled items are passed over both ways, so a mark set on one beforehand stays. Items the
    // filter refuses are skipped without a beep.
    for (int i = 0; i < ls->g.count; ++i) {
        if (!is_enabled(ls, i))
            continue;
        unsigned char &m = ls->marks[static_cast<size_t>(i)];
        if (mark && !m && may_mark(ls, i))
            m = 1, ++ls->nmarks;
        else if (!mark && m)
            m = 0, --ls->nmarks;
    }
}

int item_under_pointer(const list_state *ls) {
    int by, bx;
    getbegyx(ls->win, by, bx);
    // The pointer is in screen coordinates and is made relative to the window. Cells right of the
    // last column give no item: in a window of 70 with columns of 20, x = 65 gives column 3, which
    // does not exist, hence -1.
    int y = mouse_row - by, x = mouse_col - bx;
    if (y < 0 || y >= ls->visible || x < 0 || x >= getmaxx(ls->win))
        return -1;
    return list_index_at(ls->g, ls->first_row + y, x / ls->g.col_width);
}

// Handles one key; returns the key that ends the list, or 0 to go on.
int handle(list_state *ls, int key, bool choosing) {
    switch (key) {
    case 257:
        if (ls->current == ls->g.count - 1) {
            // Wrapping round happens only when all rows are visible at once; in a scrolling list
            // the end beeps.
            if (fits(ls)) {
                int m = skip_disabled(ls, 0, 1);
                if (m >= 0)
                    move_to(ls, m, 1);
            } else {
                beep();
            }
        } else {
            move_to(ls, ls->current + 1, 1);
        }
        return 0;
    case 258:
        if (ls->current == 0) {
            if (fits(ls)) {
                int m = skip_disabled(ls, ls->g.count - 1, -1);
                if (m >= 0)
                    move_to(ls, m, -1);
            } else {
                beep();
            }
        } else {
            move_to(ls, ls->current - 1, -1);
        }
        return 0;
    case 259:
        sideways(ls, -1);
        return 0;
    case 260:
        sideways(ls, 1);
        return 0;
    case 267:
    case 4: // control-D
        page(ls, 1);
        return 0;
    case 268:
        page(ls, -1);
        return 0;
    case 261:
        // With no enabled item skip_disabled gives -1, which move_to answers with a beep.
        move_to(ls, skip_disabled(ls, 0, 1), 1);
        return 0;
    case 270:
        move_to(ls, skip_disabled(ls, ls->g.count - 1, -1), -1);
        return 0;
    case 285:
        search_prompt(ls);
        return 0;
    case ';':
        search_again(ls, 1);
        return 0;
    case ':':
        search_again(ls, -1);
        return 0;
    default:
        break;
    }
    if (!choosing) {
        beep();
        return 0;
    }
    switch (key) {
    case 272:
    case 352:
    case 354:
        return key;
    // In a single selection the space bar moves down like 257. In a multiple one it marks and
    // steps on, so that holding it marks a run of items; a refused mark stays where it is.
    case ' ':
        if (!ls->multi)
            return handle(ls, 257, choosing);
        if (toggle_mark(ls, ls->current) && ls->current < ls->g.count - 1)
            move_to(ls, ls->current + 1, 1);
        return 0;
    case 265:
        if (ls->multi)
            mark_all(ls);
        else
            beep();
        return 0;
    case 353:
        beep();
        return 0;
    case 507: {
        int i = item_under_pointer(ls);
        if (i >= 0 && is_enabled(ls, i) && i != ls->current)
            move_to(ls, i, 1);
        return 0;
    }
    case 510: {
        int i = item_under_pointer(ls);
        if (i < 0 || !is_enabled(ls, i)) {
            beep();
            return 0;
        }
        // The item is made current before 352 is returned, because the selecting calls report
        // ls->current.
        move_to(ls, i, 1);
        if (!ls->multi)
            return 352;
        toggle_mark(ls, i);
        return 0;
    }
    default:
        break;
    }
    // Tested before type-ahead and the letter jump, since "<" and ">" are printable and would be
    // taken by either. Blank, ";" and ":" were handled above, so they never start typed text.
    if (ls->exit_keys && (key == '<' || key == '>' || key == 262))
        return key;
    if (ls->type_ahead && key >= 32 && key < 256)
        return key;
    return first_letter(ls, key);
}

// The key loop behind every selecting call; returns the key that ended it.
int list_run(list_state *ls) {
    // An empty list ends at once like a cancelled one, without reading a key.
    if (ls->g.count == 0) {
        werase(ls->win);
        pp_refresh(ls->win);
        return 354;
    }
    if (ls->current < 0 || ls->current >= ls->g.count)
        ls->current = 0;
    // Looks forward and then backward for an enabled item; if there is none, the current one stays
    // although it is disabled.
    if (!is_enabled(ls, ls->current)) {
        int m = skip_disabled(ls, ls->current, 1);
        if (m < 0)
            m = skip_disabled(ls, ls->current, -1);
        if (m >= 0)
            ls->current = m;
    }
    follow(ls);
    draw_all(ls);
    // Called once for the starting item, so the callback sees it as well as each later change.
    if (ls->callback)
        ls->callback(ls->current);
    // A list that is only shown stops here, before the cursor and the function key labels are
    // touched.
    if (ls->display_only) {
        pp_refresh(ls->win);
        return 0;
    }
    bool cursor_was_on = ap_cursor_hidden() == 0;
    ap_cursor_off();
    // The labels set below belong to this loop only; the caller's are put back when it ends.
    char saved[fkey_count][fkey_width + 1];
    fkey_save(saved);
    fkey_set_label(8, msg_get(34, 5));
    fkey_set_label(5, msg_get(29, 5));
    int key;
    for (;;) {
        show(ls);
        key = get_wkey_track(ls->win);
        int end = handle(ls, key, true);
        if (end) {
            key = end;
            break;
        }
    }
    if (ls->scroll_bar)
        pp_remove_scroll_bar(ls->win);
    // The last key may have moved the current item after the last show, by a letter jump or the
    // pointer. No follow is needed: both end the list only on an item that is already visible.
    draw_all(ls);
    pp_refresh(ls->win);
    if (cursor_was_on)
        ap_cursor_on();
    fkey_restore(saved);
    fkey_refresh();
    return key;
}

void clear_marks(list_state *ls) {
    std::fill(ls->marks.begin(), ls->marks.end(), 0);
    ls->nmarks = 0;
    ls->ended_marks = 0;
}

// The end of a multiple selection: the marks go, and how many there were is
// kept for list_marked_count.
void end_marks(list_state *ls) {
    // Taken before clear_marks, which resets both counts.
    int n = ls->nmarks;
    clear_marks(ls);
    ls->ended_marks = n;
}

std::vector<int> marked_indexes(list_state *ls) {
    std::vector<int> out;
    for (int i = 0; i < ls->g.count; ++i)
        if (ls->marks[static_cast<size_t>(i)])
            out.push_back(i);
    // With marks on items 1 and 4 the result is 1, 4, -1; with none and current item 2 it is 2,
    // -1.
    if (out.empty())
        out.push_back(ls->current);
    out.push_back(-1);
    return out;
}

// Runs the list, then the line editor whenever a printable key is typed, until
// one of them ends the choice.  Returns the list's ending key, or 0 when the
// line editor ended it (last_key then holds the editor's key).
int run_or_type(list_state *ls, WINDOW *input, const char *prompt, char *text, int size) {
    for (;;) {
        // Type-ahead is on only while the list runs on behalf of an input window; it makes handle
        // return printable keys instead of jumping to a letter.
        ls->type_ahead = input != nullptr;
        int key = list_run(ls);
        ls->type_ahead = false;
        if (!input || key == 352 || key == 272 || key == 354 || key == 256 ||
            (ls->exit_keys && (key == '<' || key == '>' || key == 262)))
            return key;
        // The typed key goes back into the input so that the editor receives it as its first
        // character.
        unget_key(key);
        // The buffer is also the initial text, so what was typed earlier is still there when the
        // person returns from the list. Any ending key other than the three tested below leads
        // back to the list, marks included.
        el_state *el = el_new(input, text, size, text, prompt, -1, 1);
        int ek = el_run(el);
        el_free(el);
        if (ek == 272 || ek == 352 || ek == 354) {
            last_key = ek;
            return 0;
        }
    }
}

} // namespace

// ---- interface -----------------------------------------------------------------

list_state *list_new(char **items, int width, WINDOW *win) {
    if (!win)
        return nullptr;
    auto *ls = new (std::nothrow) list_state;
    if (!ls)
        return nullptr;
    ls->items = items;
    ls->win = win;
    ls->given_width = width;
    relayout(ls);
    // Lets curses use the terminal's insert and delete line functions, which makes the one-row
    // scroll of draw_moved cheap.
    idlok(win, TRUE);
    set_window_colour(win, point_window);
    return ls;
}

void list_free(list_state *ls) {
    delete ls;
}

int list_last_key() {
    return last_key;
}

int list_select(list_state *ls) {
    if (!ls)
        return last_key = 354, -1;
    ls->multi = false;
    ls->display_only = false;
    // Marks set beforehand do not apply to a single selection and are lost.
    clear_marks(ls);
    last_key = list_run(ls);
    // With exit keys on, "<", ">" and 262 also return the current index, so a caller that enables
    // them has to ask list_last_key which key it was.
    return last_key == 354 || ls->g.count == 0 ? -1 : ls->current;
}

std::vector<int> list_select_multi(list_state *ls) {
    if (!ls) {
        last_key = 354;
        return {};
    }
    // Marks set beforehand (list_mark_indexes) are the preselection; every
    // selection clears the marks when it ends.
    ls->multi = true;
    ls->display_only = false;
    ls->ended_marks = 0;
    last_key = list_run(ls);
    std::vector<int> out;
    if (last_key != 354 && ls->g.count > 0)
        out = marked_indexes(ls);
    // Runs after a cancel too, so list_marked_count then tells how many marks were set when the
    // person gave up.
    end_marks(ls);
    ls->multi = false;
    return out;
}

int list_select_or_type(list_state *ls, WINDOW *input, const char *prompt, char *text, int size) {
    if (!ls)
        return last_key = 354, -1;
    ls->multi = false;
    ls->display_only = false;
    clear_marks(ls);
    int key = run_or_type(ls, input, prompt, text, size);
    // The editor ended the choice: the answer is in text and last_key is already set, so it must
    // not be overwritten. Since -1 also means cancelled, list_last_key tells them apart: 354 for a
    // cancel, 272 or 352 for typed text.
    if (key == 0)
        return -1;
    last_key = key;
    return key == 354 || ls->g.count == 0 ? -1 : ls->current;
}

std::vector<int> list_select_multi_or_type(list_state *ls, WINDOW *input, const char *prompt, char *text,
                                           int size) {
    if (!ls) {
        last_key = 354;
        return {};
    }
    ls->multi = true;
    ls->display_only = false;
    ls->ended_marks = 0;
    int key = run_or_type(ls, input, prompt, text, size);
    std::vector<int> out;
    // Typed text gives an empty vector, as a cancel does, and any marks are discarded below.
    if (key != 0) {
        last_key = key;
        if (key != 354 && ls->g.count > 0)
            out = marked_indexes(ls);
    }
    end_marks(ls);
    ls->multi = false;
    return out;
}

void list_show(list_state *ls) {
    if (!ls)
        return;
    // In this mode the current item gets neither highlight nor star, though real marks still show.
    // The result of list_run is dropped, so list_last_key keeps its value.
    ls->display_only = true;
    list_run(ls);
    ls->display_only = false;
}

void list_set_current(list_state *ls, int index) {
    // Stored unchecked: list_run replaces an index outside the list by 0 and moves off a disabled
    // item.
    if (ls)
        ls->current = index;
}

int list_current(const list_state *ls) {
    return ls ? ls->current : -1;
}

void list_set_enabled(list_state *ls, const char *mask) {
    if (!ls)
        return;
    if (!mask) {
        ls->enabled.clear();
        return;
    }
    // The mask is not a string: it needs one byte for each item, and a zero byte disables that
    // item rather than ending the mask.
    ls->enabled.assign(mask, mask + ls->g.count);
    if (ls->current >= 0 && ls->current < ls->g.count) {
        int m = skip_disabled(ls, ls->current, 1);
        if (m >= 0)
            ls->current = m;
    }
}

void list_set_width(list_state *ls, int width) {
    if (!ls)
        return;
    ls->given_width = width;
    // relayout clears the marks, so they are carried across it. This relies on the item array
    // still having the length it had at the last layout.
    std::vector<unsigned char> marks = ls->marks;
    int n = ls->nmarks;
    relayout(ls);
    ls->marks = marks;
    ls->nmarks = n;
}

void list_set_no_truncate(list_state *ls, int on) {
    if (ls)
        ls->no_truncate = on != 0;
}

void list_set_scroll_bar(list_state *ls, int on) {
    if (ls)
        ls->scroll_bar = on != 0;
}

void list_set_exit_keys(list_state *ls, int on) {
    if (ls)
        ls->exit_keys = on != 0;
}

void list_set_callback(list_state *ls, list_callback cb) {
    if (ls)
        ls->callback = cb;
}

int list_has_callback(const list_state *ls) {
    return ls && ls->callback ? 1 : 0;
}

void list_set_search(list_state *ls, const char *text) {
    if (!ls)
        return;
    ls->search = text ? text : "";
    if (ls->search.size() > static_cast<size_t>(search_max))
        ls->search.resize(search_max);
}

void list_mark_indexes(list_state *ls, const int *indexes) {
    if (!ls || !indexes)
        return;
    ls->ended_marks = 0;
    for (const int *p = indexes; *p != -1; ++p)
        if (*p >= 0 && *p < ls->g.count && !ls->marks[static_cast<size_t>(*p)]) {
            ls->marks[static_cast<size_t>(*p)] = 1;
            ++ls->nmarks;
        }
}

int list_scroll_key(list_state *ls, int key) {
    if (!ls || ls->g.count == 0)
        return 0;
    // Only these keys are taken; others return 0 and are left to the caller. A key that is taken
    // returns 1 even when it could only beep.
    switch (key) {
    case ':':
    case ';':
    case 257:
    case 258:
    case 261:
    case 267:
    case 268:
    case 270:
    case 285:
        break;
    default:
        return 0;
    }
    handle(ls, key, false);
    show(ls);
    return 1;
}

void list_set_mark_filter(list_state *ls, list_mark_filter filter, void *ctx) {
    if (!ls)
        return;
    ls->mark_filter = filter;
    ls->mark_ctx = filter ? ctx : nullptr;
}

int list_marked_count(const list_state *ls) {
    // At least one of the two is 0 at any time: nmarks counts while marks are set, ended_marks
    // after a multiple selection has cleared them. The count is 0 if nothing was marked, even
    // though the selection then returned the current item.
    return ls ? ls->nmarks + ls->ended_marks : 0;
}
