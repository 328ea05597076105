// Context help: the attached help file and its checked reader, the topic
// stack with its forward history, and the help screen's windows.  A record
// is read from the file each time a topic is shown (the file stays open), and
// every offset in it is checked against the file's size before it is used.

#include "framework/help.h"

#include <curses.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "framework/alarm.h"
#include "framework/app_start.h"
#include "framework/keys.h"
#include "framework/lib_path.h"
#include "framework/messages.h"
#include "framework/snapshot.h"
#include "framework/windows.h"

int hp_errno = 0;

namespace {

// The attached file.
std::FILE *hp_fp = nullptr;
int hp_last = 0;          // N: the number of the last topic
long hp_file_size = 0;    // bytes, taken when the file was attached
int hp_default_topic = 1; // shown when the stack is empty
bool hp_allow_shell = false;
std::string hp_title;

// The topic stack.  Entries from the depth up to the high-water mark are the
// forward history.
int stack_topics[HP_STACK_MAX];
int stack_depth = 0;
int stack_high = 0;

// The help screen's windows.
struct help_windows {
    WINDOW *prompt = nullptr; // row 0, COLS-15 wide
    WINDOW *mode = nullptr;   // row 0, the 15 columns at the right
    WINDOW *menu = nullptr;   // row 1, the help menu line
    WINDOW *desc = nullptr;   // row 2, its description line
    WINDOW *title = nullptr;  // row 3, the title bar
    WINDOW *text = nullptr;   // rows 4 to the bottom, COLS-1 wide
    WINDOW *bar = nullptr;    // the scroll-bar column at the right of the text
} hw;

void free_windows() {
    for (WINDOW **w : {&hw.prompt, &hw.mode, &hw.menu, &hw.desc, &hw.title, &hw.text, &hw.bar}) {
        if (*w)
            delwin(*w);
        *w = nullptr;
    }
}

bool make_windows() {
    free_windows();
    if (!stdscr || LINES < 6 || COLS < 16)
        return false;
    hw.prompt = newwin(1, COLS - 15, 0, 0);
    hw.mode = newwin(1, 15, 0, COLS - 15);
    hw.menu = newwin(1, COLS, 1, 0);
    hw.desc = newwin(1, COLS, 2, 0);
    hw.title = newwin(1, COLS, 3, 0);
    hw.text = newwin(LINES - 4, COLS - 1, 4, 0);
    hw.bar = newwin(LINES - 4, 1, 4, COLS - 1);
    if (!hw.prompt || !hw.mode || !hw.menu || !hw.desc || !hw.title || !hw.text || !hw.bar) {
        free_windows();
        return false;
    }
    // The pager scrolls the text with the terminal's line insertion.
    idlok(hw.text, TRUE);
    return true;
}

// Row 3: the title bar in standout with the program's title at the left.
void draw_title_bar() {
    werase(hw.title);
    wattron(hw.title, A_STANDOUT);
    mvwhline(hw.title, 0, 0, ' ', getmaxx(hw.title));
    mvwaddnstr(hw.title, 0, 0, hp_title.c_str(), getmaxx(hw.title));
    wattroff(hw.title, A_STANDOUT);
}

// Checks the header of an opened help file: N, or -1 with hp_errno set.
int check_header(std::FILE *fp, int default_topic, long *size) {
    unsigned char hdr[HP_HEADER_SIZE];
    struct stat st;
    if (std::fseek(fp, 0, SEEK_SET) != 0 || std::fread(hdr, 1, sizeof hdr, fp) != sizeof hdr ||
        fstat(fileno(fp), &st) != 0) {
        hp_errno = HP_ERR_MAGIC;
        return -1;
    }
    if (hdr[0] != HP_MAGIC) {
        hp_errno = HP_ERR_MAGIC;
        return -1;
    }
    // A count beyond the signed topic numbers cannot be a help file's.
    int n = hp_decode_header(hdr);
    if (n < 0) {
        hp_errno = HP_ERR_MAGIC;
        return -1;
    }
    if (n < default_topic) {
        hp_errno = HP_ERR_TOO_FEW;
        return -1;
    }
    // A table of records that the file does not hold whole is no help file.
    if (st.st_size < hp_record_offset(n + 1)) {
        hp_errno = HP_ERR_MAGIC;
        return -1;
    }
    *size = static_cast<long>(st.st_size);
    return n;
}

} // namespace

// ---- attaching ------------------------------------------------------------------

int hp_attach_file(std::FILE *fp, int default_topic) {
    hp_errno = 0;
    if (!fp) {
        hp_errno = HP_ERR_NO_FILE;
        return 0;
    }
    long size = 0;
    int n = check_header(fp, default_topic, &size);
    if (n < 0)
        return 0;
    hp_fp = fp;
    hp_last = n;
    hp_file_size = size;
    hp_default_topic = default_topic;
    return 1;
}

int hp_open(const char *libdir, std::FILE *fp, const char *title, int default_topic, int allow_shell) {
    if (!hp_attach_file(fp, default_topic))
        return 0;
    auto refuse = [](int reason) {
        hp_errno = reason;
        hp_fp = nullptr; // the caller may close a file it was refused
        free_windows();
        return 0;
    };
    if (!make_windows())
        return refuse(HP_ERR_WINDOW);
    const char *lib = libdir ? libdir : "";
    std::string menu_path;
    if (!path_find(lang_path(user_dirs().c_str(), lib), lib, "help_menu", menu_path))
        return refuse(HP_ERR_NO_MENU);
    // Not yet here: loading the menu found (HP_ERR_MENU_LOAD), its key filter
    // and flags, and the mode window (HP_ERR_MODE_WINDOW) belong to the menu
    // engine's side of the full help screen, which is not built yet.
    hp_allow_shell = allow_shell != 0;
    hp_title = title ? title : "";
    draw_title_bar();
    return 1;
}

int hp_check(const char *libdir, const char *name, const char *title, int default_topic) {
    (void)title;
    const char *lib = libdir ? libdir : "";
    std::FILE *fp = name ? path_open(lang_path(user_dirs().c_str(), lib), lib, name, "rb") : nullptr;
    if (!fp) {
        hp_errno = HP_ERR_NOT_FOUND;
        return 0;
    }
    long size = 0;
    hp_errno = 0;
    int n = check_header(fp, default_topic, &size);
    std::fclose(fp);
    return n >= 0;
}

void hp_close() {
    free_windows();
}

int hp_topic_count() {
    return hp_fp ? hp_last : 0;
}

// ---- reading ----------------------------------------------------------------------

int hp_read_topic(int n, hp_topic *t) {
    if (!hp_fp || n < 0 || n > hp_last)
        return 0;
    unsigned char rec[HP_RECORD_SIZE];
    if (std::fseek(hp_fp, hp_record_offset(n), SEEK_SET) != 0 ||
        std::fread(rec, 1, sizeof rec, hp_fp) != sizeof rec)
        return 0;
    hp_decode_topic(rec, t);
    if (t->short_off > t->full_off || t->full_off > t->end_off ||
        t->end_off > static_cast<uint64_t>(hp_file_size))
        return 0;
    return 1;
}

int hp_load_topic(int n, int follow_links, hp_topic *t, int *shown) {
    if (!hp_read_topic(n, t))
        return 0;
    int link = hp_link(*t);
    if (link && (t->kind == HP_KIND_ALIAS || (follow_links && t->kind == HP_KIND_LINK_FULL))) {
        hp_topic linked;
        if (hp_read_topic(link, &linked)) {
            *t = linked;
            n = link;
        }
    }
    if (shown)
        *shown = n;
    return 1;
}

bool hp_read_lines(uint32_t from, uint32_t to, std::vector<std::string> *lines) {
    lines->clear();
    if (!hp_fp || from > to || to > static_cast<uint64_t>(hp_file_size))
        return false;
    std::string buf(to - from, '\0');
    if (std::fseek(hp_fp, static_cast<long>(from), SEEK_SET) != 0 ||
        std::fread(buf.data(), 1, buf.size(), hp_fp) != buf.size())
        return false;
    size_t pos = 0;
    while (pos < buf.size()) {
        size_t nl = buf.find('\n', pos);
        if (nl == std::string::npos) {
            lines->push_back(buf.substr(pos));
            break;
        }
        lines->push_back(buf.substr(pos, nl - pos));
        pos = nl + 1;
    }
    return true;
}

std::vector<hp_index_entry> hp_index_group(int group) {
    std::vector<hp_index_entry> out;
    hp_topic t;
    std::vector<std::string> lines;
    if (!hp_read_topic(HP_INDEX_TOPIC, &t) || !hp_read_lines(t.short_off, t.end_off, &lines))
        return out;
    for (auto &l : lines) {
        size_t s1 = l.find(' ');
        size_t s2 = s1 == std::string::npos ? std::string::npos : l.find(' ', s1 + 1);
        if (s2 == std::string::npos)
            continue;
        char *end = nullptr;
        long g = std::strtol(l.c_str(), &end, 10);
        if (end != l.c_str() + s1)
            continue;
        long e = std::strtol(l.c_str() + s1 + 1, &end, 10);
        if (end != l.c_str() + s2 || end == l.c_str() + s1 + 1)
            continue;
        if (g == group)
            out.push_back({static_cast<int>(g), static_cast<int>(e), l.substr(s2 + 1)});
    }
    return out;
}

std::vector<int> hp_search(int mode, const std::function<bool(const char *)> &match) {
    std::vector<int> found;
    for (int n = 2; n <= hp_topic_count(); ++n) {
        hp_topic t;
        if (!hp_read_topic(n, &t) || t.kind == HP_KIND_ALIAS)
            continue;
        bool hit = (mode & HP_SEARCH_TITLES) && match(t.title);
        std::vector<std::string> lines;
        if (!hit && (mode & HP_SEARCH_TEXTS) && hp_read_lines(t.short_off, t.end_off, &lines))
            for (auto &l : lines) {
                if (l.size() > static_cast<size_t>(HP_SEARCH_LINE_MAX))
                    l.resize(HP_SEARCH_LINE_MAX);
                if (match(l.c_str())) {
                    hit = true;
                    break;
                }
            }
        if (hit)
            found.push_back(n);
    }
    return found;
}

// ---- the topic stack ----------------------------------------------------------------

int hp_push_topic(int topic) {
    if (topic < 1 || topic > hp_topic_count() || stack_depth >= HP_STACK_MAX)
        return -1;
    stack_topics[stack_depth++] = topic;
    stack_high = stack_depth;
    return stack_depth - 1;
}

int hp_pop_topic() {
    if (stack_depth == 0)
        return -1;
    return stack_topics[--stack_depth];
}

void hp_set_depth(int depth) {
    if (depth < 0 || depth > stack_depth)
        return;
    stack_depth = depth;
}

int hp_depth() {
    return stack_depth;
}

int hp_current_topic() {
    return stack_depth > 0 ? stack_topics[stack_depth - 1] : hp_default_topic;
}

void hp_clear() {
    stack_depth = 0;
    stack_high = 0;
}

int hp_stack_back() {
    int cur = hp_current_topic();
    for (int i = stack_depth - 2; i >= 0; --i)
        if (stack_topics[i] != cur) {
            stack_depth = i + 1;
            return 1;
        }
    return 0;
}

int hp_stack_forward() {
    int cur = hp_current_topic();
    for (int i = stack_depth; i < stack_high; ++i)
        if (stack_topics[i] != cur) {
            stack_depth = i + 1;
            return 1;
        }
    return 0;
}

void hp_stack_save(hp_stack_state *s) {
    std::copy(std::begin(stack_topics), std::end(stack_topics), s->topics);
    s->depth = stack_depth;
    s->high = stack_high;
}

void hp_stack_restore(const hp_stack_state *s) {
    std::copy(s->topics, s->topics + HP_STACK_MAX, stack_topics);
    stack_depth = std::clamp(s->depth, 0, HP_STACK_MAX);
    stack_high = std::clamp(s->high, stack_depth, HP_STACK_MAX);
}

// ---- the help key ---------------------------------------------------------------------

namespace {

constexpr int HELP_IDLE = 0;
constexpr int HELP_POPUP = 1;
constexpr int HELP_FULL = 2;
int help_state = HELP_IDLE;

// Draws a topic text into `rows` rows of a window from `first_row`, one
// column in, cut at the right edge; returns how many rows the whole text
// takes.  A line ending in "@@" takes its attributes from the
// next line: a capital letter is standout, "g" a line-drawing character.
// (The text pager will take this over, with scrolling, once it is merged.)
int draw_text(WINDOW *win, int first_row, int rows, const std::vector<std::string> &lines) {
    int cols = getmaxx(win);
    int row = 0;
    for (size_t i = 0; i < lines.size(); ++i, ++row) {
        std::string text = lines[i], attrs;
        if (text.size() >= 2 && text.compare(text.size() - 2, 2, "@@") == 0) {
            text.resize(text.size() - 2);
            if (i + 1 < lines.size())
                attrs = lines[++i];
        }
        if (row >= rows)
            continue;
        wmove(win, first_row + row, 1);
        for (size_t c = 0; c < text.size() && static_cast<int>(c) + 1 < cols; ++c) {
            chtype ch = static_cast<unsigned char>(text[c]);
            char a = c < attrs.size() ? attrs[c] : ' ';
            if (a == 'g')
                ch = NCURSES_ACS(ch);
            else if (a >= 'A' && a <= 'Z')
                ch |= A_STANDOUT;
            waddch(win, ch);
        }
    }
    return row;
}

// One key for a help pop-up: the help key comes back to us rather than
// opening help again, and a pending exit request must not unwind through the
// pop-up.
int read_popup_key(WINDOW *win) {
    int top = menu_at_top_level;
    menu_at_top_level = 1;
    set_help_busy(1);
    int key = get_wkey(win);
    set_help_busy(0);
    menu_at_top_level = top;
    return key;
}

// Writes `text` on the bottom border of a framed window, ending one column
// before its right corner.
void bottom_title(WINDOW *inner, const char *text) {
    WINDOW *outer = wgetparent(inner);
    if (!outer || !text)
        return;
    int w = getmaxx(outer), len = static_cast<int>(std::strlen(text));
    if (len + 2 > w)
        return;
    mvwaddstr(outer, getmaxy(outer) - 1, w - 1 - len, text);
}

// The pop-up of a topic's short text; returns the key that closed it, or 0
// when the pop-up could not be made.
int show_popup(const hp_topic &t) {
    std::vector<std::string> lines;
    if (!hp_read_lines(t.short_off, t.full_off, &lines))
        return 0;
    int rows = t.height + 4, cols = t.width + 4;
    WINDOW *win = pp_new(rows, cols, (LINES - rows) / 2, (COLS - cols) / 2);
    if (!win)
        return 0;
    std::string title = std::string(" ") + t.title + " ";
    pp_title(win, title.c_str(), 2);
    // The text area leaves a blank row above and below inside the border.
    int text_rows = getmaxy(win) - 2;
    // The hint goes on the border when the whole text is in view.
    if (draw_text(win, 1, text_rows, lines) <= text_rows)
        bottom_title(win, msg_get(8, 4));
    pp_refresh(win);
    int key = read_popup_key(win);
    pp_free(win);
    return key;
}

// A program without a help file gets a notice in place of help, so that the
// help key is never silently dead.
void no_help_notice() {
    WINDOW *snap = scr_save();
    WINDOW *win = pp_new(3, 30, (LINES - 3) / 2, (COLS - 30) / 2);
    if (win) {
        pp_title(win, " Help ", 2);
        mvwaddstr(win, 0, 1, "No help is available.");
        pp_refresh(win);
        read_popup_key(win);
        pp_free(win);
    }
    scr_restore(snap);
}

} // namespace

void hp_show() {
    if (!hp_fp) {
        no_help_notice();
        return;
    }
    if (help_state == HELP_FULL)
        return; // help on help, once the full help screen runs
    WINDOW *snap = scr_save();
    bool cursor_was_visible = !ap_cursor_hidden();
    ap_cursor_off();
    hp_topic t;
    int shown = 0;
    if (hp_load_topic(hp_current_topic(), 0, &t, &shown) && t.kind != HP_KIND_FULL) {
        help_state = HELP_POPUP;
        show_popup(t);
    }
    // The full help screen (the help key in the pop-up, or a topic of kind
    // 3) is not built yet: the screen comes back as it was.
    help_state = HELP_IDLE;
    scr_restore(snap);
    if (cursor_was_visible)
        ap_cursor_on();
}
