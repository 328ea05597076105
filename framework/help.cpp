// Context help: the attached help file and its checked reader, the topic
// stack with its forward history, the help key's pop-up and the full help
// screen with its menu.  A record is read from the file each time a topic is
// shown (the file stays open), and every offset in it is checked against the
// file's size before it is used.

#include "framework/help.h"

#include <curses.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "framework/alarm.h"
#include "framework/app_start.h"
#include "framework/colour.h"
#include "framework/keys.h"
#include "framework/lib_path.h"
#include "framework/line_editor.h"
#include "framework/menu_engine.h"
#include "framework/menu_file.h"
#include "framework/messages.h"
#include "framework/pager.h"
#include "framework/patterns.h"
#include "framework/select_list.h"
#include "framework/snapshot.h"
#include "framework/windows.h"
#include "platform/regular_open.h"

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

// The help screen's menu, loaded by hp_open and run by the full help screen.
menu_state *help_menu = nullptr;
menu_action no_actions[] = {nullptr};
int help_key_filter(int key);
void free_index_window();

// Attaches the help screen's mode window the way the menu engine does, but
// without making the help menu the engine's current menu: a program that set
// its own mode window before attaching help keeps it current.
bool attach_mode_window(menu_state *m, WINDOW *win, const char *title) {
    if (!m || !win)
        return false;
    m->mode_win = win;
    set_window_colour(win, context_window);
    m->mode_title = title && *title ? title : "Ready";
    m->flags |= MENU_FLAG_MODE;
    return true;
}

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
    // A standout background, so that every cell to the last column is in
    // standout, blank or not.
    wbkgdset(hw.title, ' ' | highlight_attr());
    werase(hw.title);
    mvwaddnstr(hw.title, 0, 0, hp_title.c_str(), getmaxx(hw.title));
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
        if (help_menu)
            menu_free(help_menu); // it drew into the windows freed below
        help_menu = nullptr;
        free_windows();
        return 0;
    };
    if (!make_windows())
        return refuse(HP_ERR_WINDOW);
    const char *lib = libdir ? libdir : "";
    std::string menu_path;
    if (!path_find(lang_path(user_dirs().c_str(), lib), lib, "help_menu", menu_path))
        return refuse(HP_ERR_NO_MENU);
    std::FILE *mf = fopen_regular(menu_path.c_str(), "rb");
    menu_state *m = mf ? menu_load(mf, hw.menu, hw.desc) : nullptr;
    if (!m) {
        if (mf)
            std::fclose(mf); // menu_load leaves a refused file open
        return refuse(HP_ERR_MENU_LOAD);
    }
    if (help_menu)
        menu_free(help_menu);
    help_menu = m;
    // Until the full help screen binds its own table, no action of a file
    // found along the user's path can reach the program's table.
    menu_set_table(help_menu, no_actions);
    menu_set_key_filter(help_menu, help_key_filter);
    help_menu->flags |= MENU_FLAG_PLAIN | MENU_FLAG_MODE;
    if (!attach_mode_window(help_menu, hw.mode, msg_get(9, 4)))
        return refuse(HP_ERR_MODE_WINDOW);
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
    if (help_menu)
        menu_free(help_menu);
    help_menu = nullptr;
    free_index_window();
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
    // The texts lie after the record table: an offset into it is damage.
    if (t->short_off < static_cast<uint64_t>(hp_record_offset(hp_last + 1)) || t->short_off > t->full_off ||
        t->full_off > t->end_off || t->end_off > static_cast<uint64_t>(hp_file_size))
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
constexpr int SECTION_HELP = 4;
int help_state = HELP_IDLE;

// Help screen messages (section 4 of the framework's messages).
constexpr int MSG_INDEX_TITLE = 0;
constexpr int MSG_NO_RELATED = 1;
constexpr int MSG_RELATED_TITLE = 2;
constexpr int MSG_SEARCH_PROMPT = 3;
constexpr int MSG_BAD_PATTERN = 4;
constexpr int MSG_NO_MATCH = 5;
constexpr int MSG_FOUND_TITLE = 6;
constexpr int MSG_ON_HELP_ALREADY = 7;
constexpr int MSG_MORE_HELP = 8;
constexpr int MSG_NO_MORE = 10;

// The full help screen's text: the pager slot and the topic it shows.
int text_slot = -1;
hp_topic shown;
int shown_number = 0;

constexpr int SEARCH_PATTERN_MAX = 80;

// Items of the help menu that the screen preselects (see help_menu).
constexpr int ITEM_NEXT = 0;
constexpr int ITEM_BACK = 1;
constexpr int ITEM_FORWARD = 2;
constexpr int ITEM_INDEX = 3;

int last_item() {
    return help_menu && !help_menu->defs.empty() ? help_menu->defs[0].count - 1 : 0;
}

// Makes `item` of the top level current: at once when the top level reads
// the next key (the key filter), and again when an action's level settles.
void preselect(int item) {
    if (!help_menu || item < 0 || item >= help_menu->defs[0].count)
        return;
    if (help_menu->depth >= 1)
        help_menu->levels[0].item = item;
    help_menu->redraw = true;
    menu_preselect(help_menu, item);
}

// The item that fits where the text stands: next page while there is more,
// then "back" on the help on help and "leave" elsewhere.
int fitting_item() {
    if (text_slot >= 0 && !pg_at_end(text_slot))
        return ITEM_NEXT;
    return shown_number == HP_HELP_ON_HELP ? ITEM_BACK : last_item();
}
void preselect_for_text() {
    preselect(fitting_item());
}

// Row 0: a message or hint on the prompt line.
void prompt_line(const char *text) {
    werase(hw.prompt);
    mvwaddnstr(hw.prompt, 0, 0, text ? text : "", getmaxx(hw.prompt));
    wnoutrefresh(hw.prompt);
    doupdate();
}

void message_beep(int n) {
    prompt_line(msg_text(n, SECTION_HELP));
    beep();
}

// Row 3: the program's title, and the topic's title from column 40 padded
// to 30 columns.
void draw_topic_title(const char *title) {
    draw_title_bar();
    if (getmaxx(hw.title) > 40) {
        std::string t = title ? title : "";
        t.resize(HP_TITLE_MAX, ' ');
        mvwaddnstr(hw.title, 0, 40, t.c_str(), getmaxx(hw.title) - 40);
    }
    wnoutrefresh(hw.title);
}

// Opens a topic's text in the full screen's pager slot at its first line:
// the full text, or the short text when it has none.
void open_text(const hp_topic &t) {
    if (text_slot >= 0)
        pg_close(text_slot);
    bool full = t.full_off < t.end_off;
    werase(hw.text);
    text_slot =
        pg_open_range(hp_fp, hw.text, full ? t.full_off : t.short_off, full ? t.end_off : t.full_off, 0);
    if (text_slot < 0) {
        wnoutrefresh(hw.text);
        doupdate();
        return;
    }
    pg_set_hstep(text_slot, 0);
    pg_key(text_slot, FK_HOME, 1);
}

// Shows topic `n` in the full screen, with links followed.
void show_topic(int n) {
    hp_topic t;
    int number = n;
    if (!hp_load_topic(n, 1, &t, &number)) {
        beep();
        return;
    }
    shown = t;
    shown_number = number;
    draw_topic_title(t.title);
    open_text(t);
    preselect_for_text();
}

void show_current() {
    show_topic(hp_current_topic());
}

// Reads one key with help busy and the top-level flag forced on, so the help
// key comes back to the caller and a pending exit request does not unwind
// through a pop-up.
int read_popup_key(WINDOW *win) {
    int top = menu_at_top_level;
    menu_at_top_level = 1;
    int busy = help_busy();
    set_help_busy(1);
    int key = get_wkey(win);
    set_help_busy(busy);
    menu_at_top_level = top;
    return key;
}

// The pop-up of a topic's short text; returns the key that closed it, or 0
// when the pop-up could not be made.
int show_popup(const hp_topic &t) {
    int rows = t.height + 4, cols = t.width + 4;
    if (t.height < 1 || t.width < 1 || rows > LINES || cols > COLS)
        return 0;
    WINDOW *win = pp_new(rows, cols, (LINES - rows) / 2, (COLS - cols) / 2);
    if (!win)
        return 0;
    std::string title = std::string(" ") + t.title + " ";
    pp_title(win, title.c_str(), pp_centre);
    // The text sits between a blank row above and below, one column in.
    WINDOW *text = derwin(win, t.height, getmaxx(win), 1, 0);
    int slot = text ? pg_open_range(hp_fp, text, t.short_off, t.full_off, 0) : -1;
    if (slot < 0) {
        if (text)
            delwin(text);
        pp_free(win);
        return 0;
    }
    pg_set_hstep(slot, 0);
    pg_set_indent(slot, 1);
    pg_key(slot, FK_HOME, 1);
    // The hint promises more: a full text, a linked topic the full screen
    // shows instead, or a short text longer than the pop-up.  It goes only
    // where it fits between the corners.
    bool more = t.full_off < t.end_off || hp_link(t) > 0 || !pg_at_end(slot);
    const char *hint = msg_text(MSG_MORE_HELP, SECTION_HELP);
    if (more && static_cast<int>(std::strlen(hint)) <= cols - 2)
        pp_bottom_title(win, hint, pp_right);
    pp_refresh(win);
    int key = read_popup_key(win);
    pg_close(slot);
    delwin(text);
    pp_free(win);
    return key;
}

// A framed list of topic titles (related topics, search results) with
// multiple selection; every chosen topic is pushed in order and the first is
// shown, so that forward steps through the others.  Cancel keeps the topic.
void choose_topics(const std::vector<int> &topics, const char *title) {
    std::vector<std::string> titles;
    for (int n : topics) {
        hp_topic t;
        int number;
        titles.push_back(hp_load_topic(n, 0, &t, &number) ? t.title : std::to_string(n));
    }
    std::vector<char *> items;
    for (auto &s : titles)
        items.push_back(s.data());
    items.push_back(nullptr);
    int count = static_cast<int>(topics.size());
    bool small = count < 14;
    WINDOW *snap = scr_save();
    WINDOW *win = small ? pp_new(count + 2, 35, 7, 22) : pp_new(15, 70, 7, 5);
    if (!win) {
        if (snap)
            delwin(snap);
        return;
    }
    std::string t = std::string(" ") + title + " ";
    pp_title(win, t.c_str(), pp_centre);
    list_state *ls = list_new(items.data(), HP_TITLE_MAX, win);
    std::vector<int> chosen;
    if (ls) {
        chosen = list_select_multi(ls);
        list_free(ls);
    }
    pp_free(win);
    scr_restore(snap);
    int first_depth = -1;
    for (int i : chosen) {
        if (i < 0 || i >= count)
            break;
        int d = hp_push_topic(topics[static_cast<size_t>(i)]);
        if (first_depth < 0 && d >= 0)
            first_depth = d + 1;
    }
    if (first_depth > 0) {
        hp_set_depth(first_depth);
        show_current();
    }
}

// Pushes a found topic and shows it, or lists several.
void offer_topics(const std::vector<int> &topics, int title_msg) {
    if (topics.size() == 1) {
        hp_push_topic(topics[0]);
        show_current();
    } else if (!topics.empty()) {
        choose_topics(topics, msg_text(title_msg, SECTION_HELP));
    }
}

// ---- the index ---------------------------------------------------------------

WINDOW *index_win = nullptr;
std::vector<std::pair<int, int>> index_last; // group, the item chosen last there

void free_index_window() {
    if (index_win)
        pp_free(index_win);
    index_win = nullptr;
}

int index_remembered(int group) {
    for (auto &[g, item] : index_last)
        if (g == group)
            return item;
    return 0;
}
void index_remember(int group, int item) {
    for (auto &[g, it] : index_last)
        if (g == group) {
            it = item;
            return;
        }
    index_last.emplace_back(group, item);
}

// Lists one group of the index: the entry chosen, or null on cancel.
bool index_choose(int group, hp_index_entry *out) {
    std::vector<hp_index_entry> entries = hp_index_group(group);
    if (entries.empty())
        return false;
    std::vector<char *> items;
    std::string mask;
    bool long_title = false;
    for (auto &e : entries) {
        items.push_back(e.title.data());
        mask.push_back(e.entry != 0 ? 1 : 0);
        long_title = long_title || e.title.size() > 33;
    }
    items.push_back(nullptr);
    bool one_column = long_title || entries.size() <= 13;
    pp_erase(index_win);
    std::string t = std::string(" ") + msg_text(MSG_INDEX_TITLE, SECTION_HELP) + " ";
    pp_redraw_border(index_win);
    pp_title(index_win, t.c_str(), pp_centre);
    list_state *ls = list_new(items.data(), one_column ? 70 : 33, index_win);
    if (!ls)
        return false;
    list_set_enabled(ls, mask.c_str());
    list_set_current(ls, index_remembered(group));
    int i = list_select(ls);
    list_free(ls);
    if (i < 0 || i >= static_cast<int>(entries.size()))
        return false;
    index_remember(group, i);
    *out = entries[static_cast<size_t>(i)];
    return true;
}

void run_index() {
    if (!index_win)
        index_win = pp_new(15, 75, 7, 2);
    if (!index_win)
        return;
    WINDOW *snap = scr_save();
    std::vector<int> groups{1};
    int topic = 0;
    while (!groups.empty()) {
        hp_index_entry e;
        if (!index_choose(groups.back(), &e)) {
            groups.pop_back(); // back one group; from the first, out
            continue;
        }
        if (e.entry > 0) {
            groups.push_back(e.entry);
        } else if (e.entry < 0) {
            topic = -e.entry;
            break;
        }
    }
    scr_restore(snap);
    if (topic > 0 && hp_push_topic(topic) >= 0)
        show_current();
}

// ---- the search ----------------------------------------------------------------

int pattern_term(el_state *, int key) {
    return key == FK_HELP || el_in_keys(el_default_keys, key);
}

// Reads and compiles a search pattern on the help menu line; null when the
// user cancels.
pat_pattern *read_pattern() {
    char buf[SEARCH_PATTERN_MAX + 1] = "";
    for (;;) {
        el_state st;
        el_init(&st, hw.menu, buf, sizeof buf, buf, msg_text(MSG_SEARCH_PROMPT, SECTION_HELP), -1, 1);
        el_set_term_test(&st, pattern_term);
        int key = el_run(&st);
        el_release(&st);
        if (key == FK_CANCEL || key == FK_BREAK)
            return nullptr;
        if (key == FK_HELP) {
            beep();
            continue;
        }
        pat_pattern *p = pat_compile(buf[0] ? buf : ".*");
        if (p)
            return p;
        message_beep(MSG_BAD_PATTERN);
    }
}

void search(int mode) {
    pat_pattern *p = read_pattern();
    if (!p)
        return;
    std::string kept;
    bool busy = mode & HP_SEARCH_TEXTS;
    if (busy) {
        const char *b = msg_get(3, 5);
        const char *old = menu_set_mode_text(help_menu, b ? b : "");
        kept = old ? old : "";
    }
    std::vector<int> found = hp_search(mode, [p](const char *text) { return pat_match(p, text) != nullptr; });
    pat_free(p);
    if (busy)
        menu_set_mode_text(help_menu, kept.c_str());
    if (found.empty())
        message_beep(MSG_NO_MATCH);
    else
        offer_topics(found, MSG_FOUND_TITLE);
}

// ---- the actions -----------------------------------------------------------------

int act_next(int) {
    if (text_slot >= 0)
        pg_key(text_slot, FK_NEXT_PAGE, 1);
    preselect_for_text();
    return MR_STAY;
}

int act_back(int) {
    if (hp_stack_back())
        show_current();
    else {
        message_beep(MSG_NO_MORE);
        preselect(ITEM_FORWARD);
    }
    return MR_STAY;
}

int act_forward(int) {
    if (hp_stack_forward())
        show_current();
    else {
        message_beep(MSG_NO_MORE);
        preselect(ITEM_BACK);
    }
    return MR_STAY;
}

int act_index(int) {
    int busy = help_busy();
    set_help_busy(1);
    run_index();
    set_help_busy(busy);
    return MR_STAY;
}

int act_related(int) {
    std::vector<int> topics;
    for (int i = 0; i < hp_related_count(shown); ++i)
        topics.push_back(shown.related[i]);
    if (topics.empty()) {
        message_beep(MSG_NO_RELATED);
        preselect(ITEM_INDEX);
        return MR_STAY;
    }
    int busy = help_busy();
    set_help_busy(1);
    offer_topics(topics, MSG_RELATED_TITLE);
    set_help_busy(busy);
    return MR_STAY;
}

int act_search_menu(int arg) {
    if (arg == MA_ENTER) {
        prompt_line("");
        set_help_busy(1);
        return MR_ENTER;
    }
    if (arg == MA_LEAVE) {
        set_help_busy(0);
        return MR_STAY;
    }
    return 0; // the engine beeps
}

int act_search_titles(int) {
    search(HP_SEARCH_TITLES);
    return MR_BACK;
}
int act_search_texts(int) {
    search(HP_SEARCH_TEXTS);
    return MR_BACK;
}
int act_search_both(int) {
    search(HP_SEARCH_BOTH);
    return MR_BACK;
}

int act_help_on_help(int) {
    if (shown_number == HP_HELP_ON_HELP) {
        message_beep(MSG_ON_HELP_ALREADY);
        return MR_STAY;
    }
    if (hp_push_topic(HP_HELP_ON_HELP) >= 0)
        show_current();
    return MR_STAY;
}

int act_leave(int) {
    return MR_LEAVE_ALL;
}

// Keys that the help menu's top level does not take itself: pager keys page
// the text.
int help_key_filter(int key) {
    if (key == MA_ENTER || key == MA_LEAVE)
        return 1;
    if (text_slot >= 0 && pg_is_key(key, 0)) {
        pg_key(text_slot, key, 0);
        preselect_for_text();
        return 1;
    }
    return 0; // the engine beeps
}

// The full help screen on topic `t` (number `n`), until the user leaves it.
void run_full_screen(hp_topic t, int n) {
    for (WINDOW *w : {hw.prompt, hw.mode, hw.menu, hw.desc, hw.title, hw.text, hw.bar}) {
        touchwin(w);
        werase(w);
    }
    wnoutrefresh(hw.bar);
    hp_stack_state saved;
    hp_stack_save(&saved);
    if (help_state == HELP_POPUP && t.full_off >= t.end_off) {
        int link = hp_link(t);
        hp_topic linked;
        if (link && hp_read_topic(link, &linked)) {
            t = linked;
            n = link;
        }
    }
    help_state = HELP_FULL;
    shown = t;
    shown_number = n;
    draw_topic_title(t.title);
    open_text(t);
    const char *hint = msg_text(MSG_MORE_HELP, SECTION_HELP);
    prompt_line(*hint ? hint + 1 : hint);
    menu_set_table(help_menu, help_action_table);
    if (!hp_allow_shell)
        menu_allow_shell(0);
    help_menu->preselect = fitting_item(); // the run starts on it
    menu_run(help_menu);
    help_state = HELP_IDLE;
    menu_allow_shell(1);
    menu_set_table(help_menu, no_actions);
    if (text_slot >= 0)
        pg_close(text_slot);
    text_slot = -1;
    hp_stack_restore(&saved);
}

} // namespace

menu_action help_action_table[] = {act_next,        act_back,         act_forward,       act_index,
                                   act_related,     act_search_menu,  act_search_titles, act_search_texts,
                                   act_search_both, act_help_on_help, act_leave,         nullptr};

void hp_show() {
    if (!hp_fp)
        return; // a program without help: the key does nothing
    if (help_state == HELP_FULL) {
        act_help_on_help(0);
        return;
    }
    if (help_state != HELP_IDLE)
        return;
    WINDOW *snap = scr_save();
    bool cursor_was_visible = !ap_cursor_hidden();
    ap_cursor_off();
    hp_topic t;
    int n = hp_current_topic();
    bool full = false;
    if (hp_load_topic(n, 0, &t, &n)) {
        if (t.kind == HP_KIND_FULL) {
            full = true;
        } else {
            help_state = HELP_POPUP;
            full = show_popup(t) == FK_HELP;
        }
    }
    if (full && help_menu)
        run_full_screen(t, n);
    help_state = HELP_IDLE;
    scr_restore(snap);
    if (cursor_was_visible)
        ap_cursor_on();
}
