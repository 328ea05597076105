// The user's application lists: a cascade of menus of named commands kept
// in a text file, its reader and writer, and the in-memory list that the
// editing dialogs (shlib/app_list_screens.h) change.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

inline constexpr int APL_NAME_MAX = 12;
inline constexpr int APL_DESC_MAX = 20;
inline constexpr int APL_TOP_MENU = 1;

// Entry types: 1 to 3 commands (how they are run), 4 a submenu link, 16 the
// new-entry item of a menu (never written); the hidden bit keeps a command
// out of the run menus.
inline constexpr int APL_TYPE_LINK = 4;
inline constexpr int APL_TYPE_NEW = 16;
inline constexpr int APL_HIDDEN = 0x10;

// Reader failures.
inline constexpr int APL_NO_MEMORY = -101;
inline constexpr int APL_NO_HEADER = -102;
inline constexpr int APL_NO_FILE = -103;
inline constexpr int APL_NO_COPY = -104;

struct apl_entry {
    int menu = APL_TOP_MENU; // the menu the item stands in
    int submenu = 0;         // the menu it opens; 0 for a command
    std::string name;
    std::string description;
    int help = 0; // help topic pushed while the command runs
    std::string command;
    int type = 1;
};

struct apl_list {
    std::vector<apl_entry> entries;  // in file order
    std::vector<std::string> labels; // one per entry
    int count() const { return static_cast<int>(entries.size()); }
};

// True for a placeholder, for an item the run menus leave out.
bool apl_is_placeholder(const apl_entry &entry);
bool apl_is_hidden(const apl_entry &entry);

// Reads the list at `path` (relative: under the definition directory) with
// the interrupt signals held; placeholders added, links typed 4.  Null when
// the file cannot be opened or read.
apl_list *apl_read(const char *path);
// Reads the open file into `out` and closes it; the count, or a reader
// failure (the file closed too, unless null).  A file without the header is
// read in the older format with `mode`.
int applist_read(std::FILE *fp, std::vector<apl_entry> &out, int mode);
// The older format: name, description, help, command and type a line, all
// in the top menu.  Mode 0 brings the older shell library's commands up to
// date (with the library directory written in, since commands run without
// a shell), mode 1 adds three hidden starter entries, others convert only.
int read_oldlist(std::FILE *fp, std::vector<apl_entry> &out, int mode);

// Writes the list (placeholders left out) in place of the file at `path`
// (relative: under the definition directory), through a temporary file, so
// a failed write leaves the old list.  0, or -1 when it cannot be written or
// an entry holds a text the format cannot carry.
int apl_write(const apl_list *list, const char *path);
// A new file holding only the header: 0 or -1.
int apl_create(const char *path);
// The file's text for a list, or false when an entry holds a text the
// format cannot carry (both kinds of quote where quoting is needed, or a
// line break).
bool apl_format(const apl_list *list, std::string &out);
// True when `text` can be written as one field.
bool apl_text_writable(const std::string &text);

void apl_dispose(apl_list *list);

// "%-12s - %-20s" of the entry's name and description.
std::string apl_entry_label(const apl_entry &entry);
// Inserts a placeholder at `position` (out of range: appended); its index.
int apl_newentry(apl_list *list, int position, int menu, int submenu);
// Removes an entry (out of range: the last); nothing for an empty list.
void apl_removeentry(apl_list *list, int index);
// Gives every menu in use that has no placeholder one, after the last
// entry that stands in or opens it.
void apl_editmode(apl_list *list);
// Stores what an edit gave into entry `index` (texts cut to their
// limits): type 4 empties the command and makes a new submenu, with its
// new-entry item right after, of an entry that opened none; another type
// stops the entry being a link.  A hidden command stays hidden.
void apl_store(apl_list *list, int index, const std::string &name, const std::string &description,
               const std::string &command, int type);
// True when no other real item stands in the entry's menu.
bool apl_only_item(const apl_list *list, int index);
// Removes the entry; when it was the only item of its menu, the link to
// that menu and the menu's placeholders go too, and every menu left keeps
// a new-entry item.
void apl_drop_entry(apl_list *list, int index);
// One more than the largest menu or submenu id in use.
int apl_new_menu_id(const apl_list *list);

// The entry's command, or null for an index out of range.
const char *apl_command(const apl_list *list, int index);
// A command text split into words: blanks and tabs separate, quotes group
// (the other kind literal inside), a backslash makes the next character
// literal.
std::vector<std::string> shcmdtovec(const char *command);
