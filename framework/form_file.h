// Form files: a text file of named forms, each with a field section, a layout
// section whose rows carry the input areas, and a binding section that ties
// every area to a field.  The reader turns one named form into an fm_form; a
// fault in the file is fatal, naming the form, the line and the fault.
#pragma once

#include <curses.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct el_state;

// The field types, by the number the engine and the programs test.
enum fm_type {
    FM_TEXT = 0,
    FM_SELECT = 1,
    FM_VALUE = 2,
    FM_BOOLEAN = 3,
    FM_MENU = 4,
    FM_DATE = 5,
    FM_TIME = 6,
    FM_USER = 7,
    FM_HEXVAL = 8,
    FM_FILE = 9,
    FM_DIRECTORY = 10,
    FM_TTY = 11,
    FM_DEFINE = 12,
    FM_VSELECT = 13,
    FM_DISABLED = 14,
    FM_LIST = 15,
};
inline constexpr int FM_TYPE_COUNT = 16;

// Limits of one form.
inline constexpr int FM_MAX_FIELDS = 25;
inline constexpr int FM_MAX_AREAS = 29;
inline constexpr int FM_MAX_ROWS = 24;
inline constexpr int FM_MAX_FIELD_AREAS = 20;
inline constexpr int FM_MAX_NAME = 14;    // "((" included
inline constexpr int FM_MIN_TEXT = 10;    // an area's text holds at least this
inline constexpr int FM_LIST_SLOTS = 100; // text slots of a LIST field
inline constexpr int FM_LIST_TEXT = 1024; // text length of a LIST area
inline constexpr int FM_MAX_LINE = 255;   // the rest of a longer line is ignored
inline constexpr int FM_MAX_ITEMS = 10;   // items split_commas takes from a line

// Field flag bits.
inline constexpr int FM_HIDDEN = 2;
inline constexpr int FM_CHANGED = 4;
inline constexpr int FM_DISABLED_FLAG = 8;
inline constexpr int FM_LENGTH_SET = 16;
inline constexpr int FM_BLANK = 32;

// A program's field check: the index of the field just edited; 1 accepts,
// 0 keeps the user on the field.
using fm_check = int (*)(int field);
// A program's chooser: the field text in a 1024-character buffer (in and out)
// and the one-row window over the field's first area; returns a key.
using fm_chooser = int (*)(char *text, WINDOW *win);
// A program's field action, run by key 284: like a chooser, with the field's
// line-editor state as well.
using fm_action = int (*)(char *text, WINDOW *win, el_state *editor);

// One input area cut out of a layout row.
struct fm_area {
    int16_t row = 0;
    int16_t first = 0; // column after the opening delimiter
    int16_t end = 0;   // column of the closing delimiter
    int16_t help = 0;
    int16_t len = 0;        // text length; the buffer holds len + 1
    std::vector<char> text; // len + 1 bytes, always NUL-terminated
    std::optional<std::string> desc;

    char *str() { return text.data(); }
    const char *str() const { return text.data(); }
    int width() const { return end - first; }
    // Gives the area a text length of n (at least 1), cutting the text.
    void set_len(int n);
};

// One field of a form.
struct fm_field {
    int32_t value = 0;
    int16_t nareas = 0;
    int16_t type = -1; // fm_type, -1 until the field's line is read
    int16_t flags = 0;
    int16_t choice = 0;
    int16_t help = 0;
    fm_chooser chooser = nullptr;
    fm_action action = nullptr;
    // One hot key per area; the end of string after the last one is always
    // there, even with all 20 areas bound.
    char hotkeys[FM_MAX_FIELD_AREAS + 1] = {};
    fm_area *areas[FM_MAX_FIELD_AREAS] = {};
    std::optional<std::string> desc;
    std::vector<std::string> list; // LIST fields: FM_LIST_SLOTS empty slots
};

// One named form.  Rows, areas, texts and descriptions belong to the form
// and go with fm_free.
struct fm_form {
    int16_t current = 0;
    int16_t nfields = 0;
    int16_t nrows = 0;
    uint8_t stop_before = 0;
    uint8_t stop_after = 0;
    char name[FM_MAX_NAME + 2] = {}; // "" for a fresh record
    std::vector<std::string> rows;   // at most FM_MAX_ROWS
    fm_check check = nullptr;
    fm_field fields[FM_MAX_FIELDS];
    int16_t help = 0;
    // Every area of the form in layout order; the fields point into it.
    std::vector<std::unique_ptr<fm_area>> areas;
};

// Results of the lookup that does not end the program.
enum fm_lookup_result {
    FM_FOUND = 0,
    FM_NOT_FOUND = 1,
    FM_NAME_TOO_LONG = 2,
};

// Reads the named form from an open form file into a new record; null when
// the file is null.  A missing form or a name too long is fatal, as is every
// fault in the form.
fm_form *fm_load(FILE *fp, const char *name);
// Reads the named form into an existing record; nothing happens when the
// record already holds that name.
void fm_read(fm_form *form, FILE *fp, const char *name);
void fm_free(fm_form *form);

// The characters that open and close an area, taken once from the message
// strings ('[' and ']' when they give none): the reader finds areas by them
// and the form engine draws them.
char fm_open_delim();
char fm_close_delim();

// The same without ending the program when the form is missing or its name
// too long: *result (when given) says which; a fault inside a found form is
// still fatal.  fm_try_load returns null unless the form was read.
fm_form *fm_try_load(FILE *fp, const char *name, int *result);
int fm_try_read(fm_form *form, FILE *fp, const char *name);

// Splits a writable line in place into at most n items (blanks before an
// item skipped, ' or " quoting, commas between) and returns the count; the
// slots after the last item, up to n, are set to null.
int split_commas(char *line, char **items, int n);

// Fatal reports of the reader and the engine: the terminal is restored, the
// heading (message 14 of section 3) goes to standard error, then
// "name: line: text" (fm_fatal) or "name: " and the formatted text, ended by
// a newline when it has none (fm_error); exit status 1.  fm_error's format must carry only the conversions
// its arguments match.
[[noreturn]] void fm_fatal(const char *text);
[[noreturn]] void fm_error(const char *name, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
