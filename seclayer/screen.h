// The screen layer: every task of the security programs is a screen of one
// or more form pages from the program's form file, followed by a subject
// step, an optional confirm dialog, the execute step and an optional error
// dialog.  Forms are loaded once, checked against the screen's templates and
// put back to their file contents on every later visit.
#pragma once

#include <curses.h>

#include <cstdio>

#include "framework/form_engine.h"

// One pair of a form's template: a field type and its argument.  Type 0
// (TEXT) raises the text length to an argument above 0; 1 and 13 (SELECT,
// VSELECT) need choices numbered exactly 1..argument; 12 (DEFINE) needs at
// least the argument's rows free below it, and an argument above 0 gives the
// field a list window.  A pair of type -1 ends the template.
struct form_template {
    int type;
    int arg;
};
inline constexpr int FT_END = -1;
inline constexpr int FT_MAX_PAIRS = 26;

enum form_load_status {
    FLS_NONE = 0,     // not asked for
    FLS_RELOADED = 1, // already loaded, its values put back
    FLS_LOADED = 2,
    FLS_UNREADABLE = 3, // not in the form file
    FLS_MISMATCH = 4,   // not the fields the template asks for
    FLS_NAME = 5,       // the name is too long to look up
    FLS_ALLOC = 6,      // no memory to keep its values
    FLS_WINDOW = 7,     // no window for an auxiliary form
};

// One page of a screen.
struct form_rec {
    const char *title;
    const form_template *templ;
    fm_form *form = nullptr;
    fm_values saved{};                       // the form as the form file gave it
    WINDOW *list_windows[FT_MAX_PAIRS] = {}; // only while the page is shown
    int status = FLS_NONE;
};

// A confirm, error or exit form, with its window, kept once loaded.
struct aux_form {
    fm_form *form = nullptr;
    WINDOW *win = nullptr;
    int status = FLS_NONE;
};
enum { AUX_CONFIRM, AUX_ERROR, AUX_EXIT, AUX_COUNT };
inline constexpr int INITFORM_CONFIRM = 1, INITFORM_ERROR = 2, INITFORM_EXIT = 4;

inline constexpr int EXECUTE_BUF = 1024;

struct screen {
    const char *name; // the screen code: forms "((<name>-form<n>" and "((<name>-<suffix>"
    int pages;
    form_rec *forms;
    // Applies the change: null done, "" back to the page without a dialog,
    // any other text the error to show.  May write into the buffer.
    const char *(*execute)(char *buf, int size);
    // Null goes on to the next page; otherwise what is about to change.
    const char *(*subject)(fm_form *form);
    // Asked whenever the screen is about to close, with the key that ended
    // the page: nonzero keeps the page running.  May be null.
    int (*escape)(int key);
    aux_form aux[AUX_COUNT];
};

// ---- the form file -----------------------------------------------------------

// The program's form file, open for the whole run, and its path.
void kvf_set_form_file(std::FILE *fp, const char *path);
std::FILE *kvf_form_file();
const char *kvf_form_path();

// ---- loading ------------------------------------------------------------------

// Loads every page and the auxiliary forms `mask` asks for; returns the
// number of forms with a problem (initform_report tells which).
int initform(screen *s, int mask);
int initform_page(form_rec *page, const char *name);
int initform_aux(aux_form *aux, const char *name, const form_template *templ);
// One line for each form with a problem, then the end of the run.
void initform_report(const screen *s);
// Prints the problem of `status` with the form's name; 1 when there was one.
int is_this_missing(int status, const char *name);
// 0 when the form has exactly the template's fields, -1 when not.
int form_matches_template(fm_form *form, const form_template *templ);

// The list windows of a page shown in `page_win`; returns how many could
// not be made or stacked.
int open_list_windows(form_rec *page, WINDOW *page_win);
void close_list_windows(form_rec *page);

// ---- running --------------------------------------------------------------------

// Runs the screen's dialogue; always 1 (the menu stays).
int present_form(screen *s);
// 0 back to the page, 1 go ahead, 2 abandon.
int confirm_changes(fm_form *form, WINDOW *win, const char *subject);
// 0 back to the page, 1 retry the execute step, 2 give up.
int error_alert(fm_form *form, WINDOW *win, const char *subject, const char *error);
int run_form(fm_form *form, WINDOW *win, WINDOW *desc);

// ---- fields -----------------------------------------------------------------------

int form_changed(fm_form *form);
// Sets or clears the changed flag; the previous flag, -1 without the field.
int field_set_changed(fm_form *form, int field, int on);
void field_mark_changed(fm_form *form, int field);
int form_field_count(const fm_form *form);
int form_field_type(fm_form *form, int field); // -1 without the field
const int *form_choice_values(fm_form *form, int field);
int form_area_geometry(const fm_form *form, int field, int area, int *row, int *col);
void form_layout_size(const fm_form *form, int *rows, int *width);
// The list window of a field of the page being shown, or null.
WINDOW *page_list_window(int field);
// The page being shown (null outside present_form); set by present_form.
form_rec *current_page();
void set_current_page(form_rec *page);
