// The pager.  A file is read lazily through an index of line offsets (one
// entry per shown line, its attribute line included), so a long file opens at
// once and is read only as far as it is shown or searched.  Every redraw puts
// the wanted lines into the window and lets curses send only the changes
// (with line insertion when the slot allows it); the lines on view are kept,
// so a key reads from the file only what comes newly into view.  Files are
// opened without blocking and checked to be regular before anything is read.
#include "framework/pager.h"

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

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

constexpr int max_hits = 20;
constexpr int pattern_max = 80;
// Lines of a file kept once read, so that a key which only moves sideways,
// redraws or scrolls by a line reads nothing or one line from the file.
constexpr size_t line_cache_max = 256;

struct text_line {
    std::string text;
    std::string attrs; // empty: plain
};

struct pg_slot {
    bool open = false;
    FILE *fp = nullptr;
    bool own_file = false;
    char **lines = nullptr;          // string-array source
    std::vector<size_t> array_index; // array element of each shown line
    long start = 0, end = -1;        // byte range (end -1: the whole file)
    WINDOW *win = nullptr;
    int hoffset = 0, hstep = 1, hmax = 32767, indent = 0;
    bool line_scroll = false;
    bool scroll_bar = false;
    bool stop_at_end = false;
    int hit = 0, hit_index = 0;
    std::vector<std::pair<int, int>> hits;    // start and length in the hit line
    std::vector<long> offsets;                // file offset of each line read so far
    std::unordered_map<int, text_line> cache; // file lines read, by number
    int count = -1;                           // lines, once the end has been seen
    int first = 1;                            // first line shown
    int pending_count = 0;                    // digits typed before a key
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

// Reads one physical line from fp, not past byte `limit` (-1: no limit), at
// most pg_line_max characters kept; false at the end.
bool read_physical(FILE *fp, long limit, std::string &out) {
    out.clear();
    long pos = std::ftell(fp);
    if (limit >= 0 && pos >= limit)
        return false;
    int c;
    bool any = false;
    while ((limit < 0 || pos < limit) && (c = std::getc(fp)) != EOF) {
        ++pos;
        any = true;
        if (c == '\n')
            return true;
        if (out.size() < static_cast<size_t>(pg_line_max))
            out += static_cast<char>(c);
    }
    return any;
}

// Reads the shown line that starts at the file's position (its attribute line
// too); false at the end.
bool read_text_line(pg_slot &s, text_line &tl) {
    if (!read_physical(s.fp, s.end, tl.text))
        return false;
    tl.attrs.clear();
    if (ends_with_attr_mark(tl.text)) {
        tl.text.resize(tl.text.size() - 2);
        read_physical(s.fp, s.end, tl.attrs);
    }
    return true;
}

// Makes sure the index reaches line n (1-based) when the text has it; false
// when the text is shorter.
bool index_to(pg_slot &s, int n) {
    if (s.lines)
        return n <= s.count;
    // offsets[k] is where line k + 1 starts; the last entry is where the next
    // unread line would start, so size() - 1 lines are known to exist.
    if (n <= static_cast<int>(s.offsets.size()) - 1)
        return true;
    if (s.count >= 0)
        return false;
    std::fseek(s.fp, s.offsets.back(), SEEK_SET);
    text_line tl;
    while (static_cast<int>(s.offsets.size()) - 1 < n) {
        if (!read_text_line(s, tl)) {
            s.count = static_cast<int>(s.offsets.size()) - 1;
            return false;
        }
        try {
            if (s.offsets.size() == s.offsets.capacity())
                s.offsets.reserve(s.offsets.size() + 512);
            s.offsets.push_back(std::ftell(s.fp));
        } catch (...) {
            // The index cannot grow: the text ends here.
            s.count = static_cast<int>(s.offsets.size()) - 1;
            return false;
        }
    }
    return true;
}

int line_count(pg_slot &s) {
    if (s.count < 0)
        index_to(s, 0x7fffffff);
    return s.count;
}

// Line n (1-based); false when there is none.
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
    if (auto it = s.cache.find(n); it != s.cache.end()) {
        tl = it->second;
        return true;
    }
    std::fseek(s.fp, s.offsets[static_cast<size_t>(n - 1)], SEEK_SET);
    if (!read_text_line(s, tl))
        return false;
    if (s.cache.size() >= line_cache_max)
        s.cache.clear();
    s.cache.emplace(n, tl);
    return true;
}

struct cell {
    char ch;
    bool standout;
    bool graphic;
    int src; // index of the character in the line text
};

// The line as display cells: tabs expanded to multiples of 8, carriage
// returns dropped, unprintable characters as "?".
std::vector<cell> layout(const text_line &tl) {
    std::vector<cell> out;
    for (size_t i = 0; i < tl.text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(tl.text[i]);
        char a = i < tl.attrs.size() ? tl.attrs[i] : ' ';
        bool so = std::isupper(static_cast<unsigned char>(a)) != 0;
        bool gr = a == 'g';
        if (c == '\r')
            continue;
        if (c == '\t') {
            do
                out.push_back(cell{' ', so, false, static_cast<int>(i)});
            while (out.size() % 8 != 0);
            continue;
        }
        if (!std::isprint(c))
            c = '?';
        out.push_back(cell{static_cast<char>(c), so, gr, static_cast<int>(i)});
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

void draw(pg_slot &s) {
    int h = height(s), w = getmaxx(s.win);
    int cy, cx;
    getyx(s.win, cy, cx);
    text_line tl;
    for (int r = 0; r < h; ++r) {
        wmove(s.win, r, 0);
        wclrtoeol(s.win);
        int n = s.first + r;
        if (!get_line(s, n, tl))
            continue;
        std::vector<cell> cells = layout(tl);
        for (int x = 0; x < s.indent && x < w; ++x)
            mvwaddch(s.win, r, x, ' ');
        for (int col = s.indent; col < w; ++col) {
            size_t k = static_cast<size_t>(col - s.indent + s.hoffset);
            if (k >= cells.size())
                break;
            const cell &c = cells[k];
            chtype ch = c.graphic ? pg_graphic(static_cast<unsigned char>(c.ch))
                                  : static_cast<chtype>(static_cast<unsigned char>(c.ch));
            bool so = c.standout;
            if (n == s.hit && s.hit_index < static_cast<int>(s.hits.size())) {
                auto [hs, hl] = s.hits[static_cast<size_t>(s.hit_index)];
                if (c.src >= hs && c.src < hs + hl)
                    so = true;
            }
            if (so)
                ch |= A_STANDOUT;
            if (col == w - 1 && r == h - 1) {
                // The last cell of the window: put it in without moving on.
                wmove(s.win, r, col);
                winsch(s.win, ch);
            } else {
                mvwaddch(s.win, r, col, ch);
            }
        }
    }
    if (s.scroll_bar)
        pp_scroll_bar_page(s.win, line_count(s), s.first - 1);
    wmove(s.win, cy, cx);
    pp_refresh(s.win);
}

// All matches of the pattern in a line (at most 20).
std::vector<std::pair<int, int>> matches_in(const pat_pattern *re, const std::string &text) {
    std::vector<std::pair<int, int>> out;
    size_t from = 0;
    while (from <= text.size() && out.size() < static_cast<size_t>(max_hits)) {
        const char *base = text.c_str() + from;
        if (!pat_match(re, base))
            break;
        int st = pat_match_start(), len = pat_match_length();
        out.emplace_back(static_cast<int>(from) + st, len);
        from += static_cast<size_t>(st + (len > 0 ? len : 1));
        if (st + len == 0 && from > text.size())
            break;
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

// Searches forward (dir 1) or backward (-1) with the last pattern.
void search(pg_slot &s, int dir) {
    pat_pattern *re = last_pattern.empty() ? nullptr : pat_compile(last_pattern.c_str());
    if (!re) {
        beep();
        return;
    }
    // The other matches of the hit line first.
    if (s.hit > 0) {
        int next = s.hit_index + dir;
        if (next >= 0 && next < static_cast<int>(s.hits.size())) {
            s.hit_index = next;
            pat_free(re);
            place_hit(s);
            return;
        }
    }
    int total = line_count(s);
    if (total <= 0) {
        pat_free(re);
        beep();
        return;
    }
    int from = s.hit > 0 ? s.hit + dir : s.first;
    text_line tl;
    for (int k = 0; k < total; ++k) {
        int n = ((from - 1 + dir * k) % total + total) % total + 1;
        if (!get_line(s, n, tl))
            continue;
        auto hits = matches_in(re, tl.text);
        if (!hits.empty()) {
            s.hit = n;
            s.hits = hits;
            s.hit_index = dir > 0 ? 0 : static_cast<int>(hits.size()) - 1;
            pat_free(re);
            place_hit(s);
            return;
        }
    }
    pat_free(re);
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
    set_window_colour(win, scan_window);
    return 0;
}

// A document of the word processor starts on its third line.
void skip_document_header(pg_slot &s) {
    std::fseek(s.fp, s.start, SEEK_SET);
    std::string first, second;
    if (read_physical(s.fp, s.end, first) && first.compare(0, 11, "((ZUB ZELTO") == 0) {
        read_physical(s.fp, s.end, second);
        s.offsets[0] = std::ftell(s.fp);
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
    s.offsets.reserve(128);
    s.offsets.push_back(start);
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
    int r = do_key(*s, key, count);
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
    draw(*s);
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
    idlok(s->win, s->line_scroll && has_il() ? TRUE : FALSE);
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
    return s ? line_count(*s) : -1;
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
