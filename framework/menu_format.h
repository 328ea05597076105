// The binary layout of a compiled menu file, shared by the loader
// (framework/menu_file.cpp) and the compiler (tools/menuc.cpp) so that the two
// cannot drift apart.  Every number is a 16-bit word, low byte first, read as
// a signed value.
#pragma once

#include <cstdint>
#include <cstdio>

// File layout:
//
//   word  magic                    MENU_MAGIC
//   word  menu count               menu 0 is the top menu
//   menu count records:
//     word  item count             1 to MENU_MAX_ITEMS
//     word  menu-line string       pool string drawn as the whole menu line
//     word  columns[item count]    where each item's name starts, increasing
//     word  actions[item count]    handler table index, or MENU_NO_ACTION
//     word  hot keys[item count]   the key that selects the item
//     word  descriptions[item count]  pool string of the description line
//     word  submenus[item count]   menu record opened, or 0 for none
//     word  help topics[item count]   topic pushed when chosen, or MENU_NO_HELP
//   word  pool size                bytes in the string pool
//   word  string count             strings in the pool
//   bytes string pool              NUL-terminated strings, numbered from 0

inline constexpr int MENU_MAGIC = 155;
inline constexpr int MENU_MAX_ITEMS = 16;
inline constexpr int MENU_MAX_LEVELS = 20;  // depth of the engine's level stack
inline constexpr int MENU_WORD_MAX = 32767; // counts and sizes are signed words
inline constexpr int MENU_NO_ACTION = -1;
inline constexpr int MENU_NO_HELP = -1;

// A pool string that begins with this mark names a dynamic menu; its number
// starts MENU_DYNAMIC_OFFSET characters into the string.
inline constexpr char MENU_DYNAMIC_MARK[] = "DYNAMIC MENU";
inline constexpr int MENU_DYNAMIC_OFFSET = 13;
inline constexpr int MENU_DYNAMIC_SLOTS = 64; // dynamic numbers at or above are ignored

// One menu record as it is kept in memory: the arrays are padded to
// MENU_MAX_ITEMS entries; only the first `count` are meaningful.
struct menu_def {
    int16_t count;
    int16_t line;
    int16_t column[MENU_MAX_ITEMS];
    int16_t action[MENU_MAX_ITEMS];
    int16_t hotkey[MENU_MAX_ITEMS];
    int16_t desc[MENU_MAX_ITEMS];
    int16_t submenu[MENU_MAX_ITEMS];
    int16_t help[MENU_MAX_ITEMS];
};

// The six per-item arrays in the order they are stored after the menu-line
// string.
inline int16_t *menu_def_array(menu_def &d, int n) {
    int16_t *arrays[6] = {d.column, d.action, d.hotkey, d.desc, d.submenu, d.help};
    return arrays[n];
}
inline const int16_t *menu_def_array(const menu_def &d, int n) {
    return menu_def_array(const_cast<menu_def &>(d), n);
}
inline constexpr int MENU_DEF_ARRAYS = 6;

// Writes one word, low byte first.  Returns false when the write fails.
inline bool menu_write_word(std::FILE *fp, int value) {
    unsigned v = static_cast<uint16_t>(value);
    return std::fputc(static_cast<int>(v & 0xff), fp) != EOF &&
           std::fputc(static_cast<int>(v >> 8), fp) != EOF;
}
