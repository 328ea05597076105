// Loading a compiled menu file into a menu state that the menu engine runs.
//
// The loader trusts nothing it reads: every count, string number, column and
// submenu is checked before it is used, and a damaged file is refused with a
// status of its own rather than read past the arrays it fills.
#pragma once

#include <curses.h>

#include <cstdio>
#include <string>
#include <vector>

#include "framework/menu_format.h"

// A program's menu action: called with MA_ENTER when its item has a submenu
// and is chosen, with an argument of no meaning when its item has none, with
// MA_LEAVE when the level its item opened is left, and with a key the engine
// did not handle while that level is current.
typedef int (*menu_action)(int);
inline constexpr int MA_ENTER = -1;
inline constexpr int MA_LEAVE = -2;

// The program's action table, indexed by the action numbers of its menu file
// and ended by a null entry.  Every program that loads a menu defines it; an
// action number at or beyond the first null entry is never called.
extern menu_action handler_table[];

// Flags of a menu state.
inline constexpr int MENU_FLAG_PLAIN = 1;     // draw the menu line plainly before an action runs
inline constexpr int MENU_FLAG_NO_CANCEL = 2; // ignore cancel at the top level
inline constexpr int MENU_FLAG_MODE = 4;      // a mode window is in use

// Kinds of level.
inline constexpr int MENU_LEVEL_SUB = 3;  // an ordinary submenu level
inline constexpr int MENU_LEVEL_JUMP = 4; // entered together with its parent by result 4

struct menu_level {
    int menu = 0;        // menu record shown at this level
    int item = 0;        // current item
    int help_depth = -1; // depth of the help stack saved when an item of this level was chosen
    int hook = -1;       // action of the item that opened the level, -1 none
    int kind = 0;        // MENU_LEVEL_SUB or MENU_LEVEL_JUMP (0 for the top level)
};

// Room for the lead byte and one entry for each level, twice over for the
// extra level that result 4 enters.
inline constexpr int MENU_KEY_PATH = 2 * MENU_MAX_LEVELS + 2;

struct menu_state {
    std::vector<char> pool;            // the string pool, with one NUL added after it
    std::vector<const char *> strings; // string table: entry 0 is the pool itself
    std::vector<menu_def> defs;        // menu records; 0 is the top menu
    menu_action *table = nullptr;      // the bound action table, ended by a null entry
    menu_level levels[MENU_MAX_LEVELS];
    menu_level *current = nullptr; // the deepest level
    int depth = 0;                 // level count; 1 is the top menu
    WINDOW *line_win = nullptr;    // the menu line
    WINDOW *desc_win = nullptr;    // the description line
    WINDOW *mode_win = nullptr;    // the mode window (set by the engine)
    std::string mode_title;
    std::string mode_text; // what the mode window shows now
    unsigned char key_path[MENU_KEY_PATH] = {};
    int key_pos = 0;                  // write position in key_path
    int preselect = -1;               // item the next level starts on, -1 none
    int flags = 0;                    // MENU_FLAG_*
    int (*key_filter)(int) = nullptr; // gets unhandled keys at the top level
    bool redraw = true;               // the menu windows need drawing

    const char *str(int n) const { return strings[n]; }
};

// Why the last menu_load failed.
inline constexpr int MENU_ERR_WINDOW = -1; // menu-line or description window missing
inline constexpr int MENU_ERR_MAGIC = -2;  // first word is not MENU_MAGIC
inline constexpr int MENU_ERR_NOMEM_DEFS = -3;
inline constexpr int MENU_ERR_NOMEM_POOL = -4;
inline constexpr int MENU_ERR_SHORT = -5; // the file ends early (inside a record or the pool)
inline constexpr int MENU_ERR_NOMEM_STRINGS = -6;
inline constexpr int MENU_ERR_NOMEM_STATE = -7;
// Damaged files, refused before anything is read out of range:
inline constexpr int MENU_ERR_MENU_COUNT = -8; // menu count below 1
inline constexpr int MENU_ERR_ITEM_COUNT = -9; // an item count outside 1 to MENU_MAX_ITEMS
inline constexpr int MENU_ERR_SUBMENU = -10;   // a submenu outside the file's menus
inline constexpr int MENU_ERR_STRING = -11;    // a string number outside the pool
inline constexpr int MENU_ERR_POOL = -12;      // negative pool size or string count, or a pool
                                               // that does not hold string count strings
inline constexpr int MENU_ERR_COLUMNS = -13;   // columns not increasing or beyond the menu line

extern int menu_load_status;

// Entry k holds the number of the pool string "DYNAMIC MENU k"; 0 for none.
extern int menu_dynamic_index[MENU_DYNAMIC_SLOTS];

// Reads the menu file `fp` into a new state bound to handler_table, drawn in
// the two windows.  On success the file is closed; on failure null is
// returned, menu_load_status says why and the file stays open.
menu_state *menu_load(std::FILE *fp, WINDOW *line_win, WINDOW *desc_win);

// Reads one menu record; returns 0, MENU_ERR_SHORT or MENU_ERR_ITEM_COUNT.
int menu_read_def(std::FILE *fp, menu_def *def);

// Reads one word, low byte first, as a signed value; a word the file does not
// hold whole reads as -1 (feof tells the two apart).
int menu_read_word(std::FILE *fp);

// Where dynamic menus would be built from the string table; builds nothing.
void menu_dynamic_hook(const std::vector<const char *> &strings);

// Frees a state that menu_load returned.
void menu_free(menu_state *state);
