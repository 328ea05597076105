// Context help: the program's help file of numbered topics, the topic stack
// that menus, forms and error boxes push while the user works, and the help
// key's pop-up and full help screen.  The file stays open for the life of the
// program; every record and offset read from it is checked against the file.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "framework/help_format.h"
#include "framework/menu_file.h"

// ---- attaching the help file ----------------------------------------------

// Why the last hp_open or hp_check failed (0 after a success).
inline constexpr int HP_ERR_NO_FILE = 1;     // no file given
inline constexpr int HP_ERR_MAGIC = 2;       // not a help file (first byte, or the record table is cut short)
inline constexpr int HP_ERR_TOO_FEW = 3;     // fewer topics than the default topic
inline constexpr int HP_ERR_WINDOW = 4;      // a help window could not be made
inline constexpr int HP_ERR_NO_MENU = 5;     // "help_menu" not found
inline constexpr int HP_ERR_MENU_LOAD = 6;   // "help_menu" could not be loaded
inline constexpr int HP_ERR_MODE_WINDOW = 7; // the mode window could not be set
inline constexpr int HP_ERR_NOT_FOUND = 8;   // hp_check: the file is not along the language path
extern int hp_errno;

// Attaches the opened help file `fp` (kept open), makes the help screen's
// windows and loads its menu "help_menu" along the language path with
// `libdir` as fallback.  `title` goes at the left of the help screen's title
// bar; `default_topic` is shown when the topic stack is empty and the file
// must hold at least that many topics; `allow_shell` lets "!" work inside the
// full help screen.  1, or 0 with hp_errno set.
int hp_open(const char *libdir, std::FILE *fp, const char *title, int default_topic, int allow_shell);

// Finds the help file `name` along the language path and checks its first
// byte and topic count: 1, or 0 with hp_errno 8, 2 or 3.  No program uses it.
int hp_check(const char *libdir, const char *name, const char *title, int default_topic);

// hp_open's first step, without the screen: checks the file's first byte,
// its topic count against `default_topic` and that it holds its record
// table, then attaches it for the reader below.  1, or 0 with hp_errno 1 to 3.
int hp_attach_file(std::FILE *fp, int default_topic);

// Frees the help windows.  No program uses it.
void hp_close();

// ---- reading topics ---------------------------------------------------------

// The number of the last topic of the attached file (0 without one).
int hp_topic_count();

// Reads topic `n`'s record from the attached file: 1, or 0 when there is no
// file, `n` is outside 0 to N, or the record's offsets do not lie inside the
// file in order (short <= full <= end).
int hp_read_topic(int n, hp_topic *t);

// Reads a topic's record as the help screens show it: a kind 4 topic always
// gives its linked topic (without following further); with `follow_links`,
// a kind 2 topic gives its linked topic too.  The number actually read is
// left in *shown.  1 or 0 as hp_read_topic.
int hp_load_topic(int n, int follow_links, hp_topic *t, int *shown);

// The lines of the bytes [from, to) of the attached file, newlines removed.
// Returns false when the range cannot be read whole.
bool hp_read_lines(uint32_t from, uint32_t to, std::vector<std::string> *lines);

// One line of the index (topic 0): an entry above 0 opens the group of that
// number, one below 0 shows the topic of the negated number, 0 is a heading.
struct hp_index_entry {
    int group;
    int entry;
    std::string title;
};
// The entries of index group `group`, in the order of the file; lines that
// are not "group entry title" are left out.
std::vector<hp_index_entry> hp_index_group(int group);

// The topics from 2 to N, aliases (kind 4) left out, whose title (mode
// HP_SEARCH_TITLES), some line of whose text, cut to 150 characters
// (HP_SEARCH_TEXTS), or either (HP_SEARCH_BOTH) `match` accepts.
inline constexpr int HP_SEARCH_TITLES = 1;
inline constexpr int HP_SEARCH_TEXTS = 2;
inline constexpr int HP_SEARCH_BOTH = 3;
inline constexpr int HP_SEARCH_LINE_MAX = 150;
std::vector<int> hp_search(int mode, const std::function<bool(const char *)> &match);

// ---- the topic stack ----------------------------------------------------------

inline constexpr int HP_STACK_MAX = 100;

// Pushes a topic from 1 to N while the depth is below 100; returns the depth
// before the push, or -1 when the push is refused.  A push sets the forward
// history's end (the high-water mark) to the new depth.
int hp_push_topic(int topic);
// The top topic, lowering the depth (its entry stays as forward history);
// -1 when the stack is empty.
int hp_pop_topic();
// Lowers the depth to `depth`; nothing for -1 or a value above the depth.
// The forward history is kept.
void hp_set_depth(int depth);
int hp_depth();
// The top topic, or the default topic when the stack is empty.
int hp_current_topic();
// Empties the stack and its forward history.  No program uses it.
void hp_clear();

// Going through the kept history as the help screen's back and forward do:
// the depth moves to the nearest entry below (above, up to the high-water
// mark) whose topic differs from the current one.  1 when it moved, 0 at the
// end of the history.
int hp_stack_back();
int hp_stack_forward();

// The whole stack, saved and put back around the full help screen so that
// topics visited inside help do not remain.
struct hp_stack_state {
    int topics[HP_STACK_MAX];
    int depth;
    int high;
};
void hp_stack_save(hp_stack_state *s);
void hp_stack_restore(const hp_stack_state *s);

// ---- the help key -------------------------------------------------------------

// The help key: called by the key reader's hot-key filter.  The first press
// shows the current topic's short text in a pop-up (kind 3 topics skip it);
// the help key in the pop-up opens the full help screen, and inside that
// screen it shows the help on help.  Nothing happens without a help file.
void hp_show();

// The full help screen's actions, in the order of "help_menu": 0 next page,
// 1 back, 2 forward, 3 index, 4 related topics, 5 the search submenu's hook,
// 6 search titles, 7 texts, 8 both, 9 help on help, 10 leave; ended by a
// null entry.
extern menu_action help_action_table[];
