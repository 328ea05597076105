// The pager.  A file is read lazily through a sparse index (the offset of
// every 32nd shown line, its attribute line counted with it) and a block
// buffer of its own, so a long file opens at once, is read only as far as it
// is shown or searched, and a text of millions of lines costs a few
// megabytes.  Reading on through a large file gives way to the person at
// the terminal: a key typed, the interrupt key or the stop key takes effect
// between two blocks, and a busy sign shows while it runs.  Moves of less
// than a window scroll the window and draw only the new lines.  Under a
// UTF-8 locale the text is shown as characters; otherwise each byte is one.
// Files are opened without blocking and checked to be regular before
// anything is read.
#include "framework/pager.h"

#include "framework/search_prompt.h"

#include "framework/app_start.h"
#include "framework/colour.h"
#include "framework/keys.h"
#include "framework/menu_engine.h"
#include "framework/messages.h"
#include "framework/mouse.h"
#include "framework/patterns.h"
#include "framework/soft_labels.h"
#include "framework/term_input.h"
#include "framework/text_chars.h"
#include "framework/windows.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int max_hits = 20;
constexpr int pattern_max = 80;
// Shown lines between two offsets of the index.
constexpr int index_step = 32;
// Bytes read from the file at a time; the person at the terminal is looked
// after between two blocks.
constexpr size_t block_size = 64 * 1024;
// Blocks read for one key before the busy sign shows (about a megabyte).
constexpr int busy_after_blocks = 16;
// Lines a search tests between two looks at the terminal.
constexpr int search_poll_lines = 4096;

struct text_line {
    std::string text;
    std::string attrs; // empty: plain
};

// The file's bytes through a buffer of its own, read with pread, so that
// the position of a caller's stream is never moved.
struct block_reader {
    int fd = -1;
    long limit = -1; // -1: the whole file
    std::vector<char> buf;
    long base = 0;  // file offset of buf[0]
    size_t len = 0; // bytes in buf
    int fills = 0;  // blocks read so far

    // Makes `pos` part of the buffer; false at the end of the text.
    bool hold(long pos) {
        if (pos >= base && pos < base + static_cast<long>(len))
            return true;
        if (limit >= 0 && pos >= limit)
            return false;
        if (buf.empty())
            buf.resize(block_size);
        size_t want = block_size;
        if (limit >= 0 && static_cast<long>(want) > limit - pos)
            want = static_cast<size_t>(limit - pos);
        ssize_t n;
        do
            n = pread(fd, buf.data(), want, pos);
        while (n < 0 && errno == EINTR);
        base = pos;
        len = n > 0 ? static_cast<size_t>(n) : 0;
        ++fills;
        return len > 0;
    }
};

struct pg_slot {
    bool open = false;
    FILE *fp = nullptr;
    bool own_file = false;
    char **lines = nullptr;          // string-array source
    std::vector<size_t> array_index; // array element of each shown line
    long start = 0, end = -1;        // byte range (end -1: the whole file)
    block_reader in;
    WINDOW *win = nullptr;
    int hoffset = 0, hstep = 1, hmax = 32767, indent = 0;
    bool line_scroll = true;
    bool scroll_bar = false;
    bool stop_at_end = false;
    int hit = 0, hit_index = 0;
    std::vector<std::pair<int, int>> hits; // start and length in the hit line
    // marks[k] is where shown line k * index_step + 1 starts.
    std::vector<long> marks;
    int known = 0;     // shown lines known to exist
    long scan_pos = 0; // where shown line known + 1 starts
    int count = -1;    // lines, once the end has been seen
    int next_no = 0;   // the line that starts at next_pos (0: none)
    long next_pos = 0;
    int first = 1;         // first line wanted
    int pending_count = 0; // digits typed before a key
    // What the window shows, so that a move of a few lines can scroll it.
    int drawn_first = 0; // 0: nothing reusable
    int drawn_hoffset = 0, drawn_indent = 0, drawn_hit = 0, drawn_hit_index = 0;
    // The work of one key: blocks read, the busy sign, whether it gave way.
    int work_fills = 0;
    bool may_give_way = false; // only while a key is worked on
    bool busy_shown = false;
    bool aborted = false;
};

pg_slot slots[pg_slots];
std::string last_pattern;

pg_slot *slot_of(int n) {
    if (n < 0 || n >= pg_slots || !slots[n].open)
        return nullptr;
    return &slots[n];
}

int free_slot() {
    for (int i = 0; i < pg_slots; ++i)
        if (!slots[i].open)
            return i;
    return -1;
}

bool ends_with_attr_mark(const std::string &s) {
    return s.size() >= 2 && s[s.size() - 1] == '@' && s[s.size() - 2] == '@';
}

// ---- the person at the terminal, while a long read runs -------------------

// The busy sign: on the bottom border of a framed window (what the border
// held is put back after), else in the mode window.
void show_busy(pg_slot &s, bool on) {
    static std::vector<cchar_t> under;
    if (on == s.busy_shown)
        return;
    s.busy_shown = on;
    WINDOW *frame = wgetparent(s.win);
    if (!frame) {
        menu_busy(on ? 1 : 0);
        return;
    }
    const int row = getmaxy(frame) - 1, cols = getmaxx(frame);
    if (on) {
        under.resize(static_cast<size_t>(cols));
        for (int x = 0; x < cols; ++x)
            mvwin_wch(frame, row, x, &under[static_cast<size_t>(x)]);
        pp_bottom_title(s.win, msg_get(3, 5), pp_right);
    } else {
        for (int x = 0; x < cols && x < static_cast<int>(under.size()); ++x)
            mvwadd_wch(frame, row, x, &under[static_cast<size_t>(x)]);
    }
    pp_refresh(s.win);
}

// The work of one key: blocks are counted from here for the busy sign, a
// long read may give way to the person at the terminal, and a read that gave
// way is forgotten at its end.  Outside it (opening, the queries) reading
// never gives way, so their answers are whole.
struct work_scope {
    pg_slot &s;
    explicit work_scope(pg_slot &slot) : s(slot) {
        s.work_fills = s.in.fills;
        s.aborted = false;
        s.may_give_way = true;
    }
    ~work_scope() {
        show_busy(s, false);
        s.aborted = false;
        s.may_give_way = false;
    }
    work_scope(const work_scope &) = delete;
    work_scope &operator=(const work_scope &) = delete;
};

// Called between two blocks of a long read: false when it must give way (a
// key is waiting or the interrupt key was pressed); the stop key suspends
// the program here and the read goes on after.
bool keep_going(pg_slot &s) {
    if (s.aborted)
        return false;
    if (!s.may_give_way || !ap_curses_started())
        return true; // nobody at a terminal to give way to
    if (s.in.fills - s.work_fills >= busy_after_blocks)
        show_busy(s, true);
    if (ap_suspend_flag)
        ap_suspend(); // the screen, busy sign and all, comes back after
    if (ap_interrupt_flag || tgetch_typeahead())
        s.aborted = true;
    return !s.aborted;
}

// ---- reading lines -------------------------------------------------------------

// Reads the physical line at `pos` (at most pg_line_max characters kept) and
// moves `pos` past it; false at the end of the text.  Every new block is a
// point where a long read may give way (then false, with `aborted` set).
bool read_physical(pg_slot &s, long &pos, std::string &out) {
    out.clear();
    bool any = false;
    for (;;) {
        int fills = s.in.fills;
        if (!s.in.hold(pos))
            return any;
        if (s.in.fills != fills && !keep_going(s))
            return false;
        const char *from = s.in.buf.data() + (pos - s.in.base);
        size_t avail = s.in.len - static_cast<size_t>(pos - s.in.base);
        const char *nl = static_cast<const char *>(std::memchr(from, '\n', avail));
        size_t seg = nl ? static_cast<size_t>(nl - from) : avail;
        size_t room = static_cast<size_t>(pg_line_max) - out.size();
        out.append(from, seg < room ? seg : room);
        any = true;
        pos += static_cast<long>(seg);
        if (nl) {
            ++pos;
            return true;
        }
    }
}

// Reads the shown line at `pos` (its attribute line too); false at the end.
bool read_text_line(pg_slot &s, long &pos, text_line &tl) {
    if (!read_physical(s, pos, tl.text))
        return false;
    tl.attrs.clear();
    if (ends_with_attr_mark(tl.text)) {
        tl.text.resize(tl.text.size() - 2);
        read_physical(s, pos, tl.attrs);
    }
    return !s.aborted;
}

// Makes sure the index reaches line n (1-based) when the text has it; false
// when the text is shorter, or when the read gave way (`aborted`).
bool index_to(pg_slot &s, int n) {
    if (s.lines)
        return n <= s.count;
    if (n <= s.known)
        return true;
    if (s.count >= 0 || s.aborted)
        return false;
    long pos = s.scan_pos;
    text_line tl;
    while (s.known < n) {
        if (!read_text_line(s, pos, tl)) {
            if (!s.aborted)
                s.count = s.known;
            return false;
        }
        try {
            if ((s.known + 1) % index_step == 0)
                s.marks.push_back(pos);
        } catch (...) {
            s.count = s.known; // the index cannot grow: the text ends here
            return false;
        }
        ++s.known;
        s.scan_pos = pos;
    }
    return true;
}

// The number of lines, or -1 when the count gave way.
int line_count(pg_slot &s) {
    if (s.count < 0)
        index_to(s, 0x7fffffff);
    return s.count;
}

// Line n (1-based); false when there is none (or the read gave way).
bool get_line(pg_slot &s, int n, text_line &tl) {
    if (n < 1)
        return false;
    if (s.lines) {
        if (n > s.count)
            return false;
        size_t i = s.array_index[static_cast<size_t>(n - 1)];
        tl.text = s.lines[i];
        tl.attrs.clear();
        if (ends_with_attr_mark(tl.text)) {
            tl.text.resize(tl.text.size() - 2);
            if (s.lines[i + 1])
                tl.attrs = s.lines[i + 1];
        }
        if (tl.text.size() > static_cast<size_t>(pg_line_max))
            tl.text.resize(pg_line_max);
        return true;
    }
    if (!index_to(s, n))
        return false;
    long pos;
    if (n == s.next_no) {
        pos = s.next_pos;
    } else {
        int k = (n - 1) / index_step;
        pos = s.marks[static_cast<size_t>(k)];
        for (int skip = (n - 1) % index_step; skip > 0; --skip)
            if (!read_text_line(s, pos, tl))
                return false;
    }
    if (!read_text_line(s, pos, tl))
        return false;
    s.next_no = n + 1;
    s.next_pos = pos;
    return true;
}

// ---- the line as it is drawn --------------------------------------------------

struct cell {
    wchar_t wc[4];     // the character and up to two combining ones; 0 ends
    signed char width; // columns: 1, or 2 for a wide character, 0 for the
                       // second column of a wide character
    bool standout;
    bool graphic;
    int src; // byte offset of the character in the line text
};

void push_cell(std::vector<cell> &out, wchar_t wc, int width, bool so, bool gr, int src) {
    out.push_back(cell{{wc, 0, 0, 0}, static_cast<signed char>(width), so, gr, src});
    if (width == 2)
        out.push_back(cell{{0, 0, 0, 0}, 0, so, false, src});
}

// The line as display cells: tabs expanded to multiples of 8, carriage
// returns dropped, what cannot be printed as "?".  One attribute letter
// stands for one character.
std::vector<cell> layout(const text_line &tl) {
    std::vector<cell> out;
    const bool wide = tc_multibyte();
    size_t chars = 0;
    for (size_t i = 0; i < tl.text.size(); ++chars) {
        char a = chars < tl.attrs.size() ? tl.attrs[chars] : ' ';
        bool so = std::isupper(static_cast<unsigned char>(a)) != 0;
        bool gr = a == 'g';
        int src = static_cast<int>(i);
        unsigned char c = static_cast<unsigned char>(tl.text[i]);
        if (c == '\r') {
            ++i;
            continue;
        }
        if (c == '\t') {
            do
                push_cell(out, L' ', 1, so, false, src);
            while (out.size() % 8 != 0);
            ++i;
            continue;
        }
        if (c < 0x80 || !wide) {
            ++i;
            push_cell(out, std::isprint(c) ? c : L'?', 1, so, gr, src);
            continue;
        }
        wchar_t wc;
        i += static_cast<size_t>(tc_decode(tl.text.data(), static_cast<int>(tl.text.size()), src, &wc));
        if (wc == 0) { // a byte that starts no character
            push_cell(out, L'?', 1, so, false, src);
            continue;
        }
        int w = wcwidth(wc);
        if (w == 0 && !out.empty() && iswprint(static_cast<wint_t>(wc))) {
            // A combining character rides on the one before it.
            cell &prev = out.back().width == 0 && out.size() > 1 ? out[out.size() - 2] : out.back();
            for (wchar_t &slot : prev.wc)
                if (slot == 0) {
                    if (&slot != &prev.wc[3])
                        slot = wc;
                    break;
                }
            --chars;
            continue;
        }
        if (w < 1 || w > 2)
            push_cell(out, L'?', 1, so, false, src);
        else
            push_cell(out, wc, w, so, false, src);
    }
    return out;
}

int height(const pg_slot &s) {
    return getmaxy(s.win);
}

int max_first(pg_slot &s) {
    int n = line_count(s);
    int m = n - height(s) + 1;
    return m < 1 ? 1 : m;
}

// The largest first line that still fills the window, as far as the index has
// been read (reading on as much as needed to know).
int clamp_first(pg_slot &s, int want) {
    if (want < 1)
        return 1;
    if (!index_to(s, want + height(s) - 1))
        return max_first(s) < want ? max_first(s) : want;
    return want;
}

bool at_end(pg_slot &s) {
    return !index_to(s, s.first + height(s));
}

void put_cell(pg_slot &s, int r, int col, const cell &c, bool so, bool last_cell) {
    attr_t attrs = so ? highlight_attr() : A_NORMAL;
    if (c.graphic || (c.wc[0] < 0x80 && c.wc[1] == 0)) {
        chtype ch = c.graphic ? pg_graphic(static_cast<int>(c.wc[0])) : static_cast<chtype>(c.wc[0]);
        ch |= attrs;
        wmove(s.win, r, col);
        // The last cell of the window is put in without moving on.
        if (last_cell)
            winsch(s.win, ch);
        else
            waddch(s.win, ch);
        return;
    }
    cchar_t cc;
    setcchar(&cc, c.wc, attrs, 0, nullptr);
    wmove(s.win, r, col);
    if (last_cell)
        wins_wch(s.win, &cc);
    else
        wadd_wch(s.win, &cc);
}

void draw_row(pg_slot &s, int r) {
    int h = height(s), w = getmaxx(s.win);
    wmove(s.win, r, 0);
    wclrtoeol(s.win);
    int n = s.first + r;
    text_line tl;
    if (!get_line(s, n, tl))
        return;
    std::vector<cell> cells = layout(tl);
    std::pair<int, int> hit{-1, 0};
    if (n == s.hit && s.hit_index < static_cast<int>(s.hits.size()))
        hit = s.hits[static_cast<size_t>(s.hit_index)];
    static const cell blank{{L' ', 0, 0, 0}, 1, false, false, 0};
    for (int col = s.indent; col < w; ++col) {
        size_t k = static_cast<size_t>(col - s.indent + s.hoffset);
        if (k >= cells.size())
            break;
        const cell &c = cells[k];
        bool so = c.standout || (c.src >= hit.first && c.src < hit.first + hit.second);
        bool last = col == w - 1 && r == h - 1;
        if (c.width == 0) {
            // The second half of a wide character cut at the left edge.
            if (col == s.indent)
                put_cell(s, r, col, blank, so, last);
            continue;
        }
        if (c.width == 2 && col == w - 1) {
            put_cell(s, r, col, blank, so, last); // no room for its second half
            continue;
        }
        put_cell(s, r, col, c, so, last);
    }
}

// Refreshes the window; while the cursor is hidden the terminal's cursor is
// left where the drawing ended instead of being moved back, which saves a
// move and the attribute changes that come with it on every key.
void refresh_in_place(WINDOW *win) {
    if (!ap_cursor_hidden()) {
        pp_refresh(win);
        return;
    }
    WINDOW *outer = wgetparent(win) ? wgetparent(win) : win;
    bool was_outer = is_leaveok(outer), was_inner = is_leaveok(win);
    leaveok(outer, TRUE);
    leaveok(win, TRUE);
    pp_refresh(win);
    leaveok(outer, was_outer ? TRUE : FALSE);
    leaveok(win, was_inner ? TRUE : FALSE);
}

// Scrolls what the window shows by `by` lines when that is cheaper than
// drawing it again; the rows that come into view are left to draw.  Returns
// the first and one past the last row to draw.
std::pair<int, int> scroll_window(pg_slot &s) {
    int h = height(s);
    int by = s.first - s.drawn_first;
    bool same = s.drawn_first > 0 && s.hoffset == s.drawn_hoffset && s.indent == s.drawn_indent &&
                s.hit == s.drawn_hit && s.hit_index == s.drawn_hit_index;
    if (!s.line_scroll || !same || by == 0 || by >= h || -by >= h)
        return {0, h};
    scrollok(s.win, TRUE);
    wscrl(s.win, by);
    scrollok(s.win, FALSE);
    return by > 0 ? std::pair{h - by, h} : std::pair{0, -by};
}

void draw(pg_slot &s) {
    int cy, cx;
    getyx(s.win, cy, cx);
    auto [from, to] = scroll_window(s);
    for (int r = from; r < to && !s.aborted; ++r)
        draw_row(s, r);
    for (int r = from; r < to && s.aborted; ++r) {
        wmove(s.win, r, 0); // rows a read gave way on are left blank for now
        wclrtoeol(s.win);
    }
    s.drawn_first = s.aborted ? 0 : s.first;
    s.drawn_hoffset = s.hoffset;
    s.drawn_indent = s.indent;
    s.drawn_hit = s.hit;
    s.drawn_hit_index = s.hit_index;
    if (s.scroll_bar) {
        int total = line_count(s); // -1 when the count gave way: no bar this time
        if (total >= 0)
            pp_scroll_bar_page(s.win, total, s.first - 1);
    }
    wmove(s.win, cy, cx);
    refresh_in_place(s.win);
}

// All matches of the pattern in a line (at most 20); the tails of the line
// are not the start of a line.
std::vector<std::pair<int, int>> matches_in(const pat_pattern *re, const std::string &text) {
    std::vector<std::pair<int, int>> out;
    size_t from = 0;
    while (from <= text.size() && out.size() < static_cast<size_t>(max_hits)) {
        const char *base = text.c_str() + from;
        if (!pat_match_tail(re, base, from > 0))
            break;
        int st = pat_match_start(), len = pat_match_length();
        out.emplace_back(static_cast<int>(from) + st, len);
        from += static_cast<size_t>(st + (len > 0 ? len : 1));
    }
    return out;
}
void place_hit(pg_slot &s) {
    int want = height(s) > 3 ? s.hit - 3 : s.hit;
    s.first = clamp_first(s, want);
    // Bring the match's columns into view when horizontal scrolling is on.
    if (s.hstep > 0 && s.hit_index < static_cast<int>(s.hits.size())) {
        text_line tl;
        if (get_line(s, s.hit, tl)) {
            std::vector<cell> cells = layout(tl);
            int start = s.hits[static_cast<size_t>(s.hit_index)].first;
            int col = 0;
            for (size_t k = 0; k < cells.size(); ++k)
                if (cells[k].src >= start) {
                    col = static_cast<int>(k);
                    break;
                }
            int w = getmaxx(s.win) - s.indent;
            if (col < s.hoffset || col >= s.hoffset + w)
                s.hoffset = col < w ? 0 : (col / s.hstep) * s.hstep;
            if (s.hoffset > s.hmax)
                s.hoffset = s.hmax;
        }
    }
}

// Searches forward (dir 1) or backward (-1) with the last pattern: from the
// line after (before) the hit, or from the first line shown, round to where
// it started.  It starts at once, reading the text only as far as it goes;
// the count of lines is needed only to wrap round backwards.
void search(pg_slot &s, int dir) {
    std::unique_ptr<pat_pattern, void (*)(pat_pattern *)> re(
        last_pattern.empty() ? nullptr : pat_compile(last_pattern.c_str()), pat_free);
    if (!re) {
        beep();
        return;
    }
    // The other matches of the hit line first.
    if (s.hit > 0) {
        int next = s.hit_index + dir;
        if (next >= 0 && next < static_cast<int>(s.hits.size())) {
            s.hit_index = next;
            place_hit(s);
            return;
        }
    }
    const int from = s.hit > 0 ? s.hit + dir : s.first;
    bool wrapped = false;
    text_line tl;
    for (int n = from, tested = 0;; n += dir) {
        if (wrapped && (dir > 0 ? n >= from : n <= from))
            break;
        if (++tested % search_poll_lines == 0 && !keep_going(s))
            return;
        bool have = get_line(s, n, tl);
        if (s.aborted)
            return;
        if (!have) {
            if (wrapped)
                break;
            wrapped = true;
            n = (dir > 0 ? 1 : line_count(s)) - dir;
            if (s.aborted)
                return;
            continue;
        }
        auto hits = matches_in(re.get(), tl.text);
        if (!hits.empty()) {
            s.hit = n;
            s.hits = hits;
            s.hit_index = dir > 0 ? 0 : static_cast<int>(hits.size()) - 1;
            place_hit(s);
            return;
        }
    }
    beep();
    s.hit = 0;
    s.hits.clear();
}

void search_prompt(pg_slot &s) {
    std::string pattern = last_pattern;
    int key = search_prompt_read(s.win, pattern_max, true, pattern);
    if (key == 354 || key == 256)
        return;
    if (last_pattern != pattern) {
        last_pattern = pattern;
        s.hit = 0;
        s.hits.clear();
    }
    search(s, key == 258 ? -1 : 1);
}

int longest_visible(pg_slot &s) {
    int longest = 0;
    text_line tl;
    for (int r = 0; r < height(s); ++r)
        if (get_line(s, s.first + r, tl)) {
            int len = static_cast<int>(layout(tl).size());
            if (len > longest)
                longest = len;
        }
    return longest;
}

void set_hoffset(pg_slot &s, int off) {
    if (off > s.hmax)
        off = s.hmax;
    if (off < 0)
        off = 0;
    s.hoffset = off;
}

int pointer_shape(WINDOW *win, int row, int) {
    int by = getbegy(win);
    return row - by < getmaxy(win) / 2 ? 114 : 106;
}

// One key once more; returns 0 handled, else the key to give back.
int do_key(pg_slot &s, int key, int count) {
    int h = height(s), w = getmaxx(s.win) - s.indent;
    int pagelen = h > 1 ? h - 1 : 1;
    switch (key) {
    case ' ':
    case 257:
        if (s.stop_at_end && at_end(s))
            return 270;
        s.first = clamp_first(s, s.first + count);
        return 0;
    case 258:
        s.first = clamp_first(s, s.first - count);
        return 0;
    case 267:
    case 352:
        if (s.stop_at_end && at_end(s))
            return 270;
        s.first = clamp_first(s, s.first + count * pagelen);
        return 0;
    case 268:
        s.first = clamp_first(s, s.first - count * pagelen);
        return 0;
    case 261:
        s.first = clamp_first(s, count);
        if (count == 1)
            s.hoffset = 0;
        return 0;
    case 270:
        s.first = max_first(s);
        return 0;
    case 259:
        if (s.hstep)
            set_hoffset(s, s.hoffset - count * s.hstep);
        return 0;
    case 260:
        if (s.hstep)
            set_hoffset(s, s.hoffset + count * s.hstep);
        return 0;
    case 273:
    case 274:
        if (s.hstep) {
            int amount = s.hstep == 1 ? w - 1 : (w / s.hstep) * s.hstep;
            if (amount < 1)
                amount = s.hstep;
            set_hoffset(s, s.hoffset + (key == 273 ? amount : -amount));
        }
        return 0;
    case 358:
        s.hoffset = 0;
        return 0;
    case 740:
        if (s.hstep)
            set_hoffset(s, longest_visible(s) - w);
        return 0;
    case 285:
        search_prompt(s);
        return 0;
    case ';':
        search(s, 1);
        return 0;
    case ':':
        search(s, -1);
        return 0;
    case '|':
        s.scroll_bar = !s.scroll_bar;
        if (!s.scroll_bar)
            pp_remove_scroll_bar(s.win);
        return 0;
    case 276:
        s.drawn_first = 0;
        pp_touch(s.win);
        clearok(curscr, TRUE);
        return 0;
    case 510: {
        int y = mouse_row - getbegy(s.win);
        return do_key(s, y >= h / 2 ? 267 : 268, 1);
    }
    default:
        return key;
    }
}

int open_common(pg_slot &s, WINDOW *win, int scroll_bar) {
    s.win = win;
    s.scroll_bar = scroll_bar != 0;
    s.open = true;
    idlok(win, TRUE);
    set_window_colour(win, scan_window);
    return 0;
}

// A document of the word processor starts on its third line.
void skip_document_header(pg_slot &s) {
    long pos = s.start;
    std::string first, second;
    if (read_physical(s, pos, first) && first.compare(0, 11, "((ZUB ZELTO") == 0) {
        read_physical(s, pos, second);
        s.marks[0] = s.scan_pos = pos;
    }
}

int open_stream(FILE *fp, bool own, WINDOW *win, long start, long end, int scroll_bar) {
    int n = free_slot();
    if (n < 0)
        return -1;
    pg_slot &s = slots[n];
    s = pg_slot{};
    s.fp = fp;
    s.own_file = own;
    s.start = start;
    s.end = end;
    s.in.fd = fileno(fp);
    s.in.limit = end;
    s.marks.push_back(start);
    s.scan_pos = start;
    open_common(s, win, scroll_bar);
    skip_document_header(s);
    return n;
}

} // namespace

chtype pg_graphic(int letter) {
    if (letter < 'a' || letter > 'p')
        return static_cast<chtype>(letter);
    switch (letter - 'a') {
    case 0:
        return ' ';
    case 1:
    case 4:
    case 5:
        return ACS_VLINE;
    case 2:
    case 8:
    case 10:
        return ACS_HLINE;
    case 3:
        return ACS_LLCORNER;
    case 6:
        return ACS_ULCORNER;
    case 7:
        return ACS_LTEE;
    case 9:
        return ACS_LRCORNER;
    case 11:
        return ACS_BTEE;
    case 12:
        return ACS_URCORNER;
    case 13:
        return ACS_RTEE;
    case 14:
        return ACS_TTEE;
    default:
        return ACS_PLUS;
    }
}

int pg_open_lines(char **lines, int count, WINDOW *win, int scroll_bar) {
    if (!lines || !win)
        return -1;
    int len = 0;
    while (lines[len])
        ++len;
    if (count == 0)
        count = 1;
    if (count != len)
        return -1;
    int n = free_slot();
    if (n < 0)
        return -1;
    pg_slot &s = slots[n];
    s = pg_slot{};
    s.lines = lines;
    for (size_t i = 0; i < static_cast<size_t>(len); ++i) {
        s.array_index.push_back(i);
        if (ends_with_attr_mark(lines[i]) && lines[i + 1])
            ++i; // the attribute line belongs to this one
    }
    s.count = static_cast<int>(s.array_index.size());
    open_common(s, win, scroll_bar);
    return n;
}

int pg_open_file(const char *path, WINDOW *win, int scroll_bar) {
    if (!path || !win)
        return -1;
    if (free_slot() < 0)
        return -1;
    // Not blocking, so a FIFO cannot hang the open; checked on the open
    // descriptor, so nothing can be swapped in between.
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return -1;
    }
    int fl = fcntl(fd, F_GETFL);
    if (fl < 0 || fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) < 0) {
        close(fd);
        return -1;
    }
    FILE *fp = fdopen(fd, "r");
    if (!fp) {
        close(fd);
        return -1;
    }
    int n = open_stream(fp, true, win, 0, -1, scroll_bar);
    if (n < 0)
        std::fclose(fp);
    return n;
}

int pg_open_range(FILE *fp, WINDOW *win, long start, long end, int scroll_bar) {
    if (!fp || !win || start < 0 || end < 0 || end < start)
        return -1;
    return open_stream(fp, false, win, start, end, scroll_bar);
}

int pg_close(int slot) {
    pg_slot *s = slot_of(slot);
    if (!s)
        return -1;
    if (s->own_file && s->fp)
        std::fclose(s->fp);
    *s = pg_slot{};
    return 0;
}

int pg_key(int slot, int key, int count) {
    pg_slot *s = slot_of(slot);
    if (!s)
        return -1;
    if (key == 0)
        key = get_wkey_shape(s->win, pointer_shape);
    if (key >= '0' && key <= '9') {
        if (s->pending_count < 100000)
            s->pending_count = s->pending_count * 10 + (key - '0');
        return 0;
    }
    if (count < 1)
        count = s->pending_count > 0 ? s->pending_count : 1;
    s->pending_count = 0;
    // A key whose reading gave way leaves the view as it was.
    const int first = s->first, hoffset = s->hoffset, hit = s->hit, hit_index = s->hit_index;
    const auto hits = s->hits;
    work_scope work(*s);
    int r = do_key(*s, key, count);
    if (s->aborted) {
        s->first = first;
        s->hoffset = hoffset;
        s->hit = hit;
        s->hit_index = hit_index;
        s->hits = hits;
        s->aborted = false;
        r = 0;
    }
    draw(*s);
    return r;
}

int pg_run(int slot, int until_unhandled) {
    pg_slot *s = slot_of(slot);
    if (!s)
        return -1;
    char saved[fkey_count][fkey_width + 1];
    fkey_save(saved);
    fkey_set_label(5, msg_get(29, 5));
    bool cursor_was_on = ap_cursor_hidden() == 0;
    ap_cursor_off();
    {
        work_scope work(*s);
        draw(*s);
    }
    int key;
    for (;;) {
        key = get_wkey_shape(s->win, pointer_shape);
        int r = pg_key(slot, key, 0);
        if (r == 0)
            continue;
        if (r == 354 || until_unhandled) {
            key = r;
            break;
        }
        if (r != 270)
            beep();
    }
    if (cursor_was_on)
        ap_cursor_on();
    fkey_restore(saved);
    fkey_refresh();
    return key;
}

int pg_set_hstep(int slot, int step) {
    pg_slot *s = slot_of(slot);
    if (!s)
        return -1;
    s->hstep = step < 0 ? 0 : step;
    return 0;
}

int pg_set_indent(int slot, int indent) {
    pg_slot *s = slot_of(slot);
    if (!s)
        return -1;
    s->indent = indent < 0 ? 0 : indent;
    return 0;
}

int pg_set_hmax(int slot, int width) {
    pg_slot *s = slot_of(slot);
    if (!s)
        return -1;
    int m = width - (getmaxx(s->win) - s->indent);
    s->hmax = m < 0 ? 0 : m;
    if (s->hoffset > s->hmax)
        s->hoffset = s->hmax;
    return 0;
}

int pg_set_line_scroll(int slot, int on) {
    pg_slot *s = slot_of(slot);
    if (!s)
        return -1;
    int old = s->line_scroll;
    s->line_scroll = on != 0;
    idlok(s->win, s->line_scroll ? TRUE : FALSE);
    return old;
}

int pg_set_stop_at_end(int slot, int on) {
    pg_slot *s = slot_of(slot);
    if (!s)
        return -1;
    int old = s->stop_at_end;
    s->stop_at_end = on != 0;
    return old;
}

int pg_at_end(int slot) {
    pg_slot *s = slot_of(slot);
    if (!s)
        return -1;
    return at_end(*s) ? 1 : 0;
}

int pg_shown_lines(int slot) {
    pg_slot *s = slot_of(slot);
    if (!s)
        return -1;
    int n = line_count(*s) - s->first + 1;
    if (n > height(*s))
        n = height(*s);
    return n < 0 ? 0 : n;
}

int pg_first_line(int slot) {
    pg_slot *s = slot_of(slot);
    return s ? s->first : -1;
}

int pg_line_count(int slot) {
    pg_slot *s = slot_of(slot);
    if (!s)
        return -1;
    return line_count(*s);
}

int pg_hit_line(int slot) {
    pg_slot *s = slot_of(slot);
    return s ? s->hit : -1;
}

int pg_is_key(int key, int more) {
    if ((key >= '0' && key <= '9') || key == ':' || key == ';' || key == '|')
        return 1;
    switch (key) {
    case 257:
    case 258:
    case 261:
    case 267:
    case 268:
    case 270:
    case 273:
    case 274:
        return 1;
    case ' ':
    case 259:
    case 260:
    case 352:
    case 354:
        return more ? 1 : 0;
    default:
        return 0;
    }
}

int pg_read_line(FILE *fp, char *buf, int size) {
    if (!fp || !buf || size < 1)
        return -1;
    int len = 0, c;
    bool any = false;
    while ((c = std::getc(fp)) != EOF) {
        any = true;
        if (c == '\n')
            break;
        if (len < size - 1)
            buf[len++] = static_cast<char>(c);
    }
    buf[len] = '\0';
    return any ? len : -1;
}
