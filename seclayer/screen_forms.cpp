// Loading a screen's forms: the look-up never ends the program by itself, so
// that every missing or malformed form of a screen is named before the run
// ends; and the list windows of a page, with the accessors over its forms.
#include <cstdio>
#include <cstring>
#include <string>

#include "framework/windows.h"
#include "seclayer/diagnostics.h"
#include "seclayer/layer_windows.h"
#include "seclayer/msgfile.h"
#include "seclayer/screen.h"

namespace {

// Only borrowed: nothing here closes the stream, and load_named reads from it at each first load.
std::FILE *form_file = nullptr;
std::string form_path;
// page_list_window looks up its windows through this page; present_form sets it and puts the
// former one back.
form_rec *shown_page = nullptr;

// dialog_answer relies on these shapes: the confirm form has its choice in field 1, the error form
// in field 2, both with choices 1..3. The exit form has no template and is not checked.
const form_template confirm_template[] = {{FM_TEXT, 0}, {FM_SELECT, 3}, {FT_END, 0}};
const form_template error_template[] = {{FM_TEXT, 0}, {FM_TEXT, 0}, {FM_SELECT, 3}, {FT_END, 0}};
const form_template *const aux_templates[AUX_COUNT] = {confirm_template, error_template, nullptr};
const char *const aux_suffixes[AUX_COUNT] = {"confirm", "error", "exit"};

// The message keys of the problem statuses, by status.
const char *const status_keys[] = {nullptr,
                                   nullptr,
                                   nullptr,
                                   "load,initform,kvf",
                                   "define,initform,kvf",
                                   "name,initform,kvf",
                                   "alloc,initform,kvf",
                                   "wind,initform,kvf"};

// Pages are numbered from 0, so a screen named "x" has "x-form0" first. The leading "((" is added
// only for the look-up; the report prints the name without it.
std::string page_name(const screen *s, int page) {
    return std::string(s->name) + "-form" + std::to_string(page);
}

std::string aux_name(const screen *s, int slot) {
    return std::string(s->name) + "-" + aux_suffixes[slot];
}

// Reads a form by its full name; the status of a failed look-up, else 0.
int load_named(const std::string &name, fm_form **form) {
    *form = nullptr;
    // The size includes the "((" that the callers put in front.
    if (name.size() > static_cast<size_t>(FM_MAX_NAME))
        return FLS_NAME;
    int result = FM_NOT_FOUND;
    *form = fm_try_load(form_file, name.c_str(), &result);
    if (*form)
        return 0;
    return result == FM_NAME_TOO_LONG ? FLS_NAME : FLS_UNREADABLE;
}

// Whether the SELECT or VSELECT field's choices are exactly 1..n.
bool choices_exactly(fm_form *form, int field, int n) {
    const int *values = fm_choice_values(form, field);
    // The upper limit keeps the index within seen, which has one slot more than the limit because
    // slot 0 stays unused.
    if (!values || n < 0 || n > FM_MAX_FIELD_AREAS)
        return false;
    bool seen[FM_MAX_FIELD_AREAS + 1] = {};
    // The list ends at -1. For n = 3 the values 1, 2, 3 pass, 1, 3 fail for the missing 2, and 1,
    // 2, 3, 4 fail at the 4. A repeated value is not rejected.
    for (; *values != -1; ++values) {
        if (*values < 1 || *values > n)
            return false;
        seen[*values] = true;
    }
    for (int i = 1; i <= n; ++i)
        if (!seen[i])
            return false;
    return true;
}

// More than a test: a TEXT field whose first area is shorter than the template's argument is
// lengthened here. SELECT and VSELECT stand for each other, so the form file may use either
// layout.
bool field_matches(fm_form *form, int field, const form_template &pair) {
    int type = form->fields[field].type;
    switch (pair.type) {
    case FM_TEXT:
        if (type != FM_TEXT)
            return false;
        if (pair.arg > 0 && form->fields[field].areas[0] && form->fields[field].areas[0]->len < pair.arg)
            fm_set_length(form, field, pair.arg);
        return true;
    case FM_SELECT:
    case FM_VSELECT:
        return (type == FM_SELECT || type == FM_VSELECT) && choices_exactly(form, field, pair.arg);
    case FM_DEFINE:
        return type == FM_DEFINE && (pair.arg <= 0 || fm_free_rows_below(form, field) >= pair.arg);
    default:
        return type == pair.type;
    }
}

} // namespace

void kvf_set_form_file(std::FILE *fp, const char *path) {
    form_file = fp;
    form_path = path ? path : "";
}

std::FILE *kvf_form_file() {
    return form_file;
}

const char *kvf_form_path() {
    return form_path.c_str();
}

int form_matches_template(fm_form *form, const form_template *templ) {
    if (!form || !templ || form->nfields < 1)
        return -1;
    // Both lists have to end together. Against the three pairs of error_template, a form with 4
    // fields fails on reaching the end pair, and one with 2 stops at field 2, where the template
    // still asks for a SELECT. The end pair has to lie within FT_MAX_PAIRS, which leaves room for
    // 25 fields.
    int field = 0;
    for (; field < form->nfields; ++field)
        if (field >= FT_MAX_PAIRS || templ[field].type == FT_END || !field_matches(form, field, templ[field]))
            return -1;
    return field < FT_MAX_PAIRS && templ[field].type == FT_END ? 0 : -1;
}

int initform_page(form_rec *page, const char *name) {
    if (page->form) {
        // Input from an earlier visit is dropped and the changed flags cleared, or present_form
        // would count the old changes as new ones.
        fm_restore_values(page->form, &page->saved);
        fm_clear_changed(page->form);
        return FLS_RELOADED;
    }
    if (int failed = load_named(name, &page->form))
        return failed;
    int status = FLS_LOADED;
    // Saved before the template check, which may lengthen text fields. A mismatch has to release
    // the saved values again; a failed save has none to release.
    if (!fm_save_values(page->form, &page->saved)) {
        status = FLS_ALLOC;
    } else if (form_matches_template(page->form, page->templ) != 0) {
        fm_free_values(&page->saved);
        status = FLS_MISMATCH;
    }
    if (status != FLS_LOADED) {
        fm_free(page->form);
        // A null form makes the next call try the look-up again instead of taking the reload path.
        page->form = nullptr;
    }
    return status;
}

int initform_aux(aux_form *aux, const char *name, const form_template *templ) {
    // No values are put back here: prepare_dialog sets up the confirm and error forms each time
    // they are shown.
    if (aux->form)
        return FLS_RELOADED;
    if (int failed = load_named(name, &aux->form))
        return failed;
    int status = FLS_LOADED;
    if (!(aux->win = box_window(aux->form, 4, 0, 0)))
        status = FLS_WINDOW;
    else if (templ && form_matches_template(aux->form, templ) != 0)
        status = FLS_MISMATCH;
    // The window is released before its form, and the record is emptied so that present_form sees
    // no dialog. That clears the status too, which initform then sets from the value returned.
    if (status != FLS_LOADED) {
        if (aux->win)
            pp_free(aux->win);
        fm_free(aux->form);
        *aux = {};
    }
    return status;
}

int initform(screen *s, int mask) {
    int problems = 0;
    for (int i = 0; i < s->pages; ++i) {
        form_rec &page = s->forms[i];
        page.status = initform_page(&page, ("((" + page_name(s, i)).c_str());
        problems += page.status > FLS_LOADED;
    }
    for (int slot = 0; slot < AUX_COUNT; ++slot) {
        aux_form &aux = s->aux[slot];
        // Bit n of the mask asks for slot n: INITFORM_ERROR is 2, bit 1, and so AUX_ERROR. A slot
        // not asked for gets FLS_NONE, which counts as no problem.
        aux.status = (mask >> slot) & 1
                         ? initform_aux(&aux, ("((" + aux_name(s, slot)).c_str(), aux_templates[slot])
                         : FLS_NONE;
        problems += aux.status > FLS_LOADED;
    }
    return problems;
}

int is_this_missing(int status, const char *name) {
    if (status >= FLS_NONE && status <= FLS_LOADED)
        return 0;
    // status_keys is indexed by the status, so a new problem status needs its key at the same
    // position there.
    if (status > FLS_LOADED && status <= FLS_WINDOW)
        diag_warn("%s: %s", mf_kept_text(status_keys[status]), name);
    else
        diag_warn("is_this_missing s.n.h.: %s", name);
    return 1;
}

void initform_report(const screen *s) {
    int problems = 0;
    for (int i = 0; i < s->pages; ++i)
        problems += is_this_missing(s->forms[i].status, page_name(s, i).c_str());
    for (int slot = 0; slot < AUX_COUNT; ++slot)
        problems += is_this_missing(s->aux[slot].status, aux_name(s, slot).c_str());
    // Returns normally only when no form had a problem; the forms have all been named by then.
    if (problems)
        diag_fatal(
            "%s",
            format_message(mf_kept_text("form-fmt,initform,kvf"), "ds", problems, kvf_form_path()).c_str());
}

int open_list_windows(form_rec *page, WINDOW *page_win) {
    int failed = 0;
    for (int f = 0; f < FT_MAX_PAIRS; ++f) {
        // Cleared first, so that after a partial failure close_list_windows pops just the windows
        // that were pushed.
        page->list_windows[f] = nullptr;
        if (!page->form || f >= page->form->nfields || page->templ[f].type == FT_END)
            continue;
        if (page->templ[f].type != FM_DEFINE || page->templ[f].arg <= 0)
            continue;
        int row = 0, col = 0;
        // The window is one column wider than the field on either side. A field 20 wide at column
        // 10, in a page starting at screen column 5, gets a window 22 wide at column 14.
        int width = fm_area_geometry(page->form, f, 0, &row, &col);
        WINDOW *win = width < 0 ? nullptr
                                : pp_new(fm_free_rows_below(page->form, f), width + 2,
                                         getbegy(page_win) + row, getbegx(page_win) + col - 1);
        // A window that did not get onto the stack must be freed here, as close_list_windows goes
        // by the array alone.
        if (win && !push_window(nullptr, win, nullptr)) {
            pp_free(win);
            win = nullptr;
        }
        page->list_windows[f] = win;
        failed += win == nullptr;
    }
    return failed;
}

void close_list_windows(form_rec *page) {
    // Runs backwards because the windows were pushed in ascending order and pop_window takes the
    // top one. Anything opened above them has to be gone already, or the wrong window would be
    // popped before the free.
    for (int f = FT_MAX_PAIRS - 1; f >= 0; --f) {
        if (!page->list_windows[f])
            continue;
        pop_window(0);
        pp_free(page->list_windows[f]);
        page->list_windows[f] = nullptr;
    }
}

int form_changed(fm_form *form) {
    return form && fm_changed_fields(form) ? 1 : 0;
}

int field_set_changed(fm_form *form, int field, int on) {
    fm_field *f = form ? fm_get_field(form, field) : nullptr;
    if (!f)
        return -1;
    // The old flag is returned so that a caller can put it back after a change of its own.
    int was = (f->flags & FM_CHANGED) ? 1 : 0;
    if (on)
        f->flags |= FM_CHANGED;
    else
        f->flags &= ~FM_CHANGED;
    return was;
}

void field_mark_changed(fm_form *form, int field) {
    field_set_changed(form, field, 1);
}

int form_field_count(const fm_form *form) {
    return form ? form->nfields : 0;
}

int form_field_type(fm_form *form, int field) {
    fm_field *f = form ? fm_get_field(form, field) : nullptr;
    return f ? f->type : -1;
}

const int *form_choice_values(fm_form *form, int field) {
    return form ? fm_choice_values(form, field) : nullptr;
}

int form_area_geometry(const fm_form *form, int field, int area, int *row, int *col) {
    return form ? fm_area_geometry(form, field, area, row, col) : -1;
}

void form_layout_size(const fm_form *form, int *rows, int *width) {
    fm_layout_size(form, rows, width);
}

WINDOW *page_list_window(int field) {
    // Also null for a field that has no list window, not just for one out of range.
    return shown_page && field >= 0 && field < FT_MAX_PAIRS ? shown_page->list_windows[field] : nullptr;
}

form_rec *current_page() {
    return shown_page;
}

void set_current_page(form_rec *page) {
    shown_page = page;
}
