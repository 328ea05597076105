// The list file is read line by line at any length and written whole
// through a temporary file: a text the format could not bring back as it
// was is refused rather than written, so every list reads back unchanged.
#include "shlib/app_list.h"

#include "shlib/fatal_error.h"
#include "shlib/program_dirs.h"
#include "shlib/swap_file.h"

#include "framework/app_start.h"
#include "framework/debug_log.h"
#include "framework/form_file.h"
#include "framework/lib_path.h"
#include "framework/messages.h"

#include "platform/file_replace.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

constexpr const char *header = "((rev2.0))";
// The first line must begin with all ten characters of the header; text after them is ignored.
constexpr size_t header_compared = 10;
constexpr int fields_max = 7;
constexpr int old_fields_max = 5;

struct signals_held {
    signals_held() { hold_signals(); }
    ~signals_held() { release_signals(); }
};

std::string full_path(const char *path) {
    if (path[0] == '/')
        return path;
    std::string dir;
    get_tesvan_dir(dir);
    return dir + "/" + path;
}

// One line without its newline; false at the end of the file.
bool read_line(std::FILE *fp, std::string &line) {
    line.clear();
    int c;
    while ((c = std::fgetc(fp)) != EOF && c != '\n')
        line.push_back(static_cast<char>(c));
    // A last line without a newline still counts, and an empty line in the middle gives true with
    // empty text.
    return c != EOF || !line.empty();
}

int to_int(const char *text) {
    if (!text)
        return 0;
    long v = std::strtol(text, nullptr, 10);
    return static_cast<int>(std::clamp<long>(v, INT_MIN, INT_MAX));
}

std::string cut(const char *text, int max) {
    std::string s = text ? text : "";
    if (s.size() > static_cast<size_t>(max))
        s.resize(max);
    return s;
}

void log_fields(char **items, int n) {
    if (!ap_debug_flag)
        return;
    for (int i = 0; i < n; ++i)
        dbg_printf("F%d:%s ", i, items[i] ? items[i] : "");
}

void log_entry(const apl_entry &e) {
    if (ap_debug_flag)
        dbg_printf("\tsize %d  appl %s \n", static_cast<int>(sizeof e), e.name.c_str());
}

// The older shell library's commands as they are called now.
bool starts_with(const std::string &s, const char *prefix) {
    return s.compare(0, std::strlen(prefix), prefix) == 0;
}

bool modernise(std::string &command) {
    for (const char *gone :
         {"$BRENKLIB/utils/tcf cmds.qv", "$BRENKLIB/utils/tcf graph.qv", "$BRENKLIB/utils/tcf fkeys.qv"})
        if (starts_with(command, gone))
            return false;
    constexpr const char *tcf = "$BRENKLIB/utils/tcf";
    if (starts_with(command, tcf)) {
        command = "$BRENKLIB/utilbin/tcf" + command.substr(std::strlen(tcf));
    } else {
        // Only a command that is exactly one of these paths is wrapped, one with arguments is not:
        // $BRENKLIB/utils/qvdu becomes $BRENKLIB/utilbin/qvsh $BRENKLIB/utils/qvdu before the
        // variable is expanded.
        for (const char *old :
             {"qvwho", "qvcmp", "qvfind", "qvsearch", "qvdu", "qvdf", "qvkill", "qvps", "qvpsall", "osvers"})
            if (command == std::string("$BRENKLIB/utils/") + old) {
                command = "$BRENKLIB/utilbin/qvsh " + command;
                break;
            }
    }
    // Commands are run without a shell, which would never expand the
    // variable: the directory goes in now.
    constexpr const char *var = "$BRENKLIB";
    std::string dir = lib_dir();
    // The search goes on behind the inserted directory, so a directory that itself contained the
    // variable's name could not loop for ever.
    for (size_t at = command.find(var); at != std::string::npos; at = command.find(var, at + dir.size()))
        command.replace(at, std::strlen(var), dir);
    return true;
}

// The reader skips blanks before a field, takes a leading quote as
// quoting and ends a bare field at a comma.
bool needs_quotes(const std::string &text) {
    return text.find(',') != std::string::npos ||
           (!text.empty() &&
            (std::isspace(static_cast<unsigned char>(text[0])) || text[0] == '"' || text[0] == '\''));
}

// Quotes a field when the reader would otherwise not give it back whole.
bool put_text(std::string &out, const std::string &text) {
    if (!apl_text_writable(text))
        return false;
    if (!needs_quotes(text)) {
        out += text;
    } else {
        // apl_text_writable has ruled out a text holding both kinds here, so the other quote is
        // free: echo "a,b" is written as 'echo "a,b"' and a comma.
        char q = text.find('"') == std::string::npos ? '"' : '\'';
        out += q;
        out += text;
        out += q;
    }
    out += ',';
    return true;
}

} // namespace

bool apl_is_placeholder(const apl_entry &entry) {
    // The whole type is compared because 16 is also the hidden bit: a hidden command of type 1
    // holds 17, which is hidden but no placeholder.
    return entry.type == APL_TYPE_NEW;
}

bool apl_is_hidden(const apl_entry &entry) {
    return (entry.type & APL_HIDDEN) != 0;
}

bool apl_text_writable(const std::string &text) {
    if (text.find('\n') != std::string::npos)
        return false;
    // Both kinds of quote matter only when quoting is needed: a"b'c can be written bare, a"b'c,d
    // cannot be written at all.
    return !needs_quotes(text) || text.find('"') == std::string::npos || text.find('\'') == std::string::npos;
}

int read_oldlist(std::FILE *fp, std::vector<apl_entry> &out, int mode) {
    if (!fp)
        return APL_NO_FILE;
    std::vector<std::string> lines;
    if (mode == 1)
        for (int n = 40; n <= 42; ++n)
            lines.emplace_back(msg_text(n, 5));
    std::string line;
    while (read_line(fp, line))
        lines.push_back(line);
    std::fclose(fp);
    if (mode == 0)
        lines.emplace_back(msg_text(43, 5));
    out.clear();
    for (std::string &text : lines) {
        char *items[old_fields_max];
        int n = split_commas(text.data(), items, old_fields_max);
        log_fields(items, n);
        if (n < 4)
            continue;
        apl_entry e;
        e.name = cut(items[0], APL_NAME_MAX);
        e.description = cut(items[1], APL_DESC_MAX);
        e.help = to_int(items[2]);
        e.command = items[3];
        e.type = n > 4 ? to_int(items[4]) : 1;
        if (mode == 0 && !modernise(e.command))
            continue;
        // This counts entries stored, not lines read, so each starter line, put in front of the
        // file's own, must give an entry for the bit to fall on the starters alone.
        if (mode == 1 && out.size() < 3)
            e.type |= APL_HIDDEN;
        log_entry(e);
        out.push_back(std::move(e));
    }
    if (ap_debug_flag)
        dbg_printf("read_oldlist: loaded APPL list, count = %d \n", static_cast<int>(out.size()));
    return static_cast<int>(out.size());
}

int applist_read(std::FILE *fp, std::vector<apl_entry> &out, int mode) {
    if (!fp)
        return APL_NO_FILE;
    std::string line;
    if (!read_line(fp, line)) {
        std::fclose(fp);
        return APL_NO_HEADER;
    }
    if (line.compare(0, header_compared, header) != 0) {
        // An old file has no header, so its first line is already an entry and must be read again.
        // read_oldlist also takes over closing the file.
        std::rewind(fp);
        return read_oldlist(fp, out, mode);
    }
    out.clear();
    while (read_line(fp, line)) {
        char *items[fields_max];
        int n = split_commas(line.data(), items, fields_max);
        log_fields(items, n);
        if (n <= 5)
            continue;
        apl_entry e;
        e.menu = to_int(items[0]);
        e.submenu = to_int(items[1]);
        e.name = cut(items[2], APL_NAME_MAX);
        e.description = cut(items[3], APL_DESC_MAX);
        e.help = to_int(items[4]);
        e.command = items[5];
        e.type = n > 6 ? to_int(items[6]) : 1;
        log_entry(e);
        out.push_back(std::move(e));
    }
    std::fclose(fp);
    if (ap_debug_flag)
        dbg_printf("applist_read: loaded APPL list, count = %d \n", static_cast<int>(out.size()));
    return static_cast<int>(out.size());
}

apl_list *apl_read(const char *path) {
    std::string full = full_path(path);
    signals_held held;
    std::FILE *fp = std::fopen(full.c_str(), "r");
    if (!fp)
        return nullptr;
    apl_list *list = new (std::nothrow) apl_list;
    if (!list) {
        std::fclose(fp);
        fatal_error(FATAL_MEMORY, " apl_read() ");
    }
    // The reader has closed the file on failure as well, so only the list is left to free.
    if (applist_read(fp, list->entries, 0) < 0) {
        delete list;
        return nullptr;
    }
    for (apl_entry &e : list->entries) {
        // The submenu number decides what is a link, since apl_format writes a link with its type
        // field empty.
        if (e.submenu != 0)
            e.type = APL_TYPE_LINK;
        list->labels.push_back(apl_entry_label(e));
    }
    // This must come after the labels are complete, because apl_newentry inserts into both vectors
    // at the same position.
    apl_editmode(list);
    return list;
}

bool apl_format(const apl_list *list, std::string &out) {
    out = std::string(header) + "\n";
    for (const apl_entry &e : list->entries) {
        if (apl_is_placeholder(e))
            continue;
        // A command line looks like 1,0,Editor,Text editor,0,vi,1 and a link to menu 2 like
        // 1,2,Tools,Small tools,0,, with command and type empty.
        out += std::to_string(e.menu) + "," + std::to_string(e.submenu) + ",";
        if (!put_text(out, e.name) || !put_text(out, e.description))
            return false;
        out += std::to_string(e.help) + ",";
        if (e.type == APL_TYPE_LINK) {
            out += ",\n";
            continue;
        }
        if (!put_text(out, e.command))
            return false;
        out += std::to_string(e.type) + "\n";
    }
    return true;
}

int apl_write(const apl_list *list, const char *path) {
    std::string text;
    // The whole text is built before the file is touched, so a refused entry leaves the old list
    // in place.
    if (!list || !apl_format(list, text))
        return -1;
    signals_held held;
    return replace_file_contents(full_path(path), text) == 0 ? 0 : -1;
}

int apl_create(const char *path) {
    apl_list empty;
    return apl_write(&empty, path);
}

void apl_dispose(apl_list *list) {
    delete list;
}

std::string apl_entry_label(const apl_entry &entry) {
    char label[64];
    // 12 + 3 + 20 makes 35 characters, the item width the selection screens use; short texts are
    // padded so the descriptions line up.
    std::snprintf(label, sizeof label, "%-12.12s - %-20.20s", entry.name.c_str(), entry.description.c_str());
    return label;
}

int apl_newentry(apl_list *list, int position, int menu, int submenu) {
    if (position < 0 || position > list->count())
        position = list->count();
    apl_entry e;
    e.menu = menu;
    e.submenu = submenu;
    e.type = APL_TYPE_NEW;
    try {
        // Entries and labels are matched by index, so both get the insertion. It can move the
        // whole vector: a reference to an entry held by a caller is invalid afterwards.
        list->entries.insert(list->entries.begin() + position, e);
        list->labels.insert(list->labels.begin() + position, apl_entry_label(e));
    } catch (const std::bad_alloc &) {
        fatal_error(FATAL_MEMORY, " apl_newentry() ");
    }
    return position;
}

void apl_removeentry(apl_list *list, int index) {
    if (list->entries.empty())
        return;
    if (index < 0 || index >= list->count())
        index = list->count() - 1;
    list->entries.erase(list->entries.begin() + index);
    list->labels.erase(list->labels.begin() + index);
}

void apl_editmode(apl_list *list) {
    // Menus are found through the links that open them, plus the top menu, which no link needs to
    // open.
    std::vector<int> menus{APL_TOP_MENU};
    for (const apl_entry &e : list->entries)
        if (e.submenu != 0 && std::find(menus.begin(), menus.end(), e.submenu) == menus.end())
            menus.push_back(e.submenu);
    for (int menu : menus) {
        int last = -1;
        bool has_new = false;
        for (int i = 0; i < list->count(); ++i) {
            const apl_entry &e = list->entries[i];
            if (e.menu == menu && apl_is_placeholder(e))
                has_new = true;
            if (e.menu == menu || e.submenu == menu)
                last = i;
        }
        // The positions are worked out anew for each menu because an insertion shifts later
        // entries. With a link at 4 and its menu's items at 5 and 6 the placeholder goes to 7; an
        // empty submenu gets it right behind its link.
        if (!has_new)
            apl_newentry(list, last < 0 ? -1 : last + 1, menu, 0);
    }
}

void apl_store(apl_list *list, int index, const std::string &name, const std::string &description,
               const std::string &command, int type) {
    // `index` must be in range; it is not checked here.
    apl_entry &e = list->entries[index];
    // Read before the type is overwritten. A placeholder's 16 is the hidden bit too, and without
    // the exclusion a newly filled placeholder would be stored as a hidden command.
    bool was_hidden = !apl_is_placeholder(e) && apl_is_hidden(e);
    e.name = name.substr(0, APL_NAME_MAX);
    e.description = description.substr(0, APL_DESC_MAX);
    int new_menu = 0;
    if (type == APL_TYPE_LINK) {
        e.command.clear();
        e.type = APL_TYPE_LINK;
        // An entry that already opens a menu keeps its number, so the items in that menu stay
        // reachable.
        if (e.submenu == 0)
            new_menu = e.submenu = apl_new_menu_id(list);
    } else {
        e.command = command;
        e.submenu = 0;
        e.type = was_hidden ? type | APL_HIDDEN : type;
    }
    list->labels[index] = apl_entry_label(e);
    // Done last, as the insertion may move the entries and leave `e` dangling.
    if (new_menu)
        apl_newentry(list, index + 1, new_menu, 0);
}

bool apl_only_item(const apl_list *list, int index) {
    int menu = list->entries[index].menu;
    for (int i = 0; i < list->count(); ++i)
        if (i != index && list->entries[i].menu == menu && !apl_is_placeholder(list->entries[i]))
            return false;
    return true;
}

void apl_drop_entry(apl_list *list, int index) {
    if (index < 0 || index >= list->count())
        return;
    // Both answers are taken before the removal, after which `index` no longer names this entry.
    int menu = list->entries[index].menu;
    bool only = apl_only_item(list, index);
    apl_removeentry(list, index);
    if (!only)
        return;
    // Going down keeps the indexes still to be visited valid. Dropping the only item of menu 2 at
    // 3, with its placeholder at 4 and its link at 2, removes 3, then the placeholder now at 3,
    // then the link.
    for (int i = list->count() - 1; i >= 0; --i) {
        const apl_entry &e = list->entries[i];
        if ((e.menu == menu && apl_is_placeholder(e)) || (e.type == APL_TYPE_LINK && e.submenu == menu))
            apl_removeentry(list, i);
    }
    // The top menu has no link to go with it: it gets its new-entry item
    // back, so no menu is ever left without items.
    apl_editmode(list);
}

int apl_new_menu_id(const apl_list *list) {
    int top = APL_TOP_MENU;
    // Submenu ids count too, so a menu known only by its link is not reused; gaps are not filled,
    // and ids 1, 2 and 5 give 6.
    for (const apl_entry &e : list->entries)
        top = std::max({top, e.menu, e.submenu});
    return top + 1;
}

const char *apl_command(const apl_list *list, int index) {
    if (!list || index < 0 || index >= list->count())
        return nullptr;
    return list->entries[index].command.c_str();
}

std::vector<std::string> shcmdtovec(const char *command) {
    std::vector<std::string> words;
    std::string word;
    // Kept apart from `word` being empty so that '' yields an empty word while a run of blanks
    // yields none.
    bool in_word = false;
    char quote = 0;
    for (const char *p = command ? command : ""; *p; ++p) {
        char c = *p;
        if (quote) {
            if (c == quote)
                quote = 0;
            else
                word += c;
        } else if (c == ' ' || c == '\t') {
            if (in_word)
                words.push_back(word);
            word.clear();
            in_word = false;
            continue;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == '\\') {
            if (p[1])
                word += *++p;
        } else {
            word += c;
        }
        in_word = true;
    }
    // An unclosed quote runs to the end, and its word is kept.
    if (in_word)
        words.push_back(word);
    return words;
}
