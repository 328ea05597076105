// The form engine: draws a form read from a form file into a window and lets
// the user fill it in field by field, each edited by its type, with choosers,
// actions and the program's check after every field; and the accessors
// through which programs set initial values and read the results.
#pragma once

#include "framework/form_file.h"

#include <curses.h>

#include <cstdint>

// Size of the text buffer a chooser or action gets (end of string included).
inline constexpr int FM_TEXT_BUF = 1024;
// Longest text a field can be given (fm_set_length); FILE and DIRECTORY
// fields get it unless the program sets another length, so a chosen path is
// never cut.
inline constexpr int FM_MAX_TEXT = 1023;

// A saved copy of a form's values, to page between forms.
inline constexpr int FM_VALUES_FIELDS = 26;
inline constexpr int FM_VALUES_AREAS = 30;
struct fm_values {
    int16_t current = 0;
    int32_t values[FM_VALUES_FIELDS] = {};
    int16_t choices[FM_VALUES_FIELDS] = {};
    int16_t offsets[FM_VALUES_AREAS] = {}; // into text, one per area in form order
    char *text = nullptr;                  // every area's text, each ended by NUL
};

// ---- running and drawing ----------------------------------------------------

// Runs the form in `win` (`desc` may be null) and returns the key that ended
// it, or -1 when no field can be entered (nothing is drawn then).
int fm_run(fm_form *form, WINDOW *win, WINDOW *desc);
// Draws the rows, then every field; refreshes when `refresh` is nonzero.
void fm_draw(fm_form *form, WINDOW *win, int refresh);
// Clears the form's rows in `win` and the description line.
void fm_erase(fm_form *form, WINDOW *win);
// Row count and the length of the longest row (0 and 0 for a null form).
void fm_layout_size(const fm_form *form, int *rows, int *width);

// ---- settings -----------------------------------------------------------------

fm_check fm_set_check(fm_form *form, fm_check check);
fm_chooser fm_set_chooser(fm_form *form, int field, fm_chooser chooser);
fm_action fm_set_action(fm_form *form, int field, fm_action action);
int fm_current(const fm_form *form);
// The field the next run starts on; an index outside the fields is fatal.
void fm_set_current(fm_form *form, int field);
// A zero argument makes that end of the field list stop the form instead of
// wrapping round.
void fm_set_wrap(fm_form *form, int wrap_top, int wrap_bottom);
// -1: every field.
void fm_show_field(fm_form *form, int field);
void fm_hide_field(fm_form *form, int field);
// Sets the blank-before-drawing flag of a hidden or disabled field; returns
// the flags.
int fm_mark_blank(fm_form *form, int field);
int fm_unmark_blank(fm_form *form, int field);
// 1 or 0 for each field's changed flag, then -1; null when nothing changed.
// The array is the engine's and the next call overwrites it.
const int *fm_changed_fields(fm_form *form);
// Clears every changed flag and returns the field count.
int fm_clear_changed(fm_form *form);

// ---- values (field indexes must lie inside the form) ----------------------------

fm_field *fm_get_field(fm_form *form, int field); // null outside the form
char *fm_get_text(fm_form *form, int field);
char *fm_set_text(fm_form *form, int field, const char *text);
// Text length n (1 to 1023) for the first area, the text cut there; the
// field then scrolls in its area.
void fm_set_length(fm_form *form, int field, int n);
void fm_set_value(fm_form *form, int field, long v);
void fm_set_hexval(fm_form *form, int field, long v);
int fm_get_value(const fm_form *form, int field); // low 16 bits, signed
int fm_get_mask(const fm_form *form, int field);
long fm_get_long(const fm_form *form, int field);
void fm_set_mask(fm_form *form, int field, long v);
int fm_get_choice_value(const fm_form *form, int field);
char *fm_get_choice_text(fm_form *form, int field);
void fm_select_value(fm_form *form, int field, int v);
// The numbers of every choice of a SELECT or VSELECT field, then -1; null for
// other types or a bad index.  The engine's array.
const int *fm_choice_values(fm_form *form, int field);
void fm_clear_value(fm_form *form, int field);
// Row and first column of an area; its width, or -1 for a bad index.
int fm_area_geometry(const fm_form *form, int field, int area, int *row, int *col);
int fm_free_rows_below(const fm_form *form, int field);
int fm_save_values(const fm_form *form, fm_values *values);
void fm_restore_values(fm_form *form, const fm_values *values);
void fm_free_values(fm_values *values);

// ---- for the default choosers ----------------------------------------------------

// Writes a text on the current description line (nothing without one).
void fm_describe(const char *text);
