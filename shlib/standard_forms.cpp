/*
 * Loads a dialog form from the program's form file, runs it in a window and turns the key and the
 * first choice field into an answer or a menu action. The two confirmations share run_in_frame,
 * which draws in a standing window and restores the screen beneath; the switch form makes and
 * frees its own pop-up. A form handed out by the confirmation dialogs is freed by ask_confirm or
 * print_confirmed once the choice has been read.
 */
#include "shlib/standard_forms.h"

#include "shlib/fatal_error.h"
#include "shlib/program_dirs.h"
#include "shlib/std_windows.h"

#include "framework/colour.h"
#include "framework/form_engine.h"
#include "framework/keys.h"
#include "framework/snapshot.h"
#include "framework/windows.h"

#include <cstdio>

namespace {

int first_choice_field(const fm_form *form) {
    for (int i = 0; i < form->nfields; ++i)
        if (form->fields[i].type == FM_SELECT || form->fields[i].type == FM_VSELECT)
            return i;
    return -1;
}

// The named form from the program's form file; a file that cannot be
// opened or a form it lacks ends the program, naming `routine`.
fm_form *load_standard_form(std::FILE *&fp, const char *name, const char *routine) {
    fp = form_file_open();
    if (!fp)
        fatal_error(FATAL_FILE_OPEN, routine);
    fm_form *form = fm_try_load(fp, name, nullptr);
    if (!form) {
        std::fclose(fp);
        fatal_error(FATAL_FORM_MISSING, routine);
    }
    return form;
}

// Runs a dialog form in one of the standard framed windows, with the
// screen put back afterwards.
void run_in_frame(const char *name, const char *routine, WINDOW *win, bool preset_no, int *key,
                  fm_form **form) {
    // Taken before anything is drawn, so that the restore brings back what the frame covered.
    WINDOW *snapshot = scr_save();
    std::FILE *fp = nullptr;
    fm_form *f = load_standard_form(fp, name, routine);
    pp_redraw_border(win);
    pp_touch(win);
    pp_noutrefresh(win);
    if (preset_no) {
        int field = first_choice_field(f);
        if (field >= 0)
            fm_select_value(f, field, 1);
    }
    *key = fm_run(f, win, std_win.prompt1);
    std::fclose(fp);
    scr_restore(snapshot);
    *form = f;
}

} // namespace

int first_choice_value(const fm_form *form) {
    int field = first_choice_field(form);
    return field < 0 ? -1 : fm_get_choice_value(form, field);
}

void disp_confirm_form(int *key, fm_form **form) {
    run_in_frame("((genconf", " disp_confirm_form() ", std_win.confirm, true, key, form);
}

int ask_confirm() {
    int key = 0;
    fm_form *form = nullptr;
    disp_confirm_form(&key, &form);
    // The action key means yes whatever the choice holds. Otherwise the preset 1 makes an
    // untouched form answer no, and the -1 of a form without a choice field is no as well.
    int yes = key == FK_COMMAND || first_choice_value(form) == 0;
    fm_free(form);
    return yes;
}

void disp_print_form(int *key, fm_form **form) {
    run_in_frame("((printconf", " disp_print_form() ", std_win.small_form, false, key, form);
}

int print_confirmed() {
    int key = 0;
    fm_form *form = nullptr;
    disp_print_form(&key, &form);
    // This form has no preset to no, so Return is required: leaving with another key prints
    // nothing even when the choice stands at 0.
    int yes = key == FK_RETURN && first_choice_value(form) == 0;
    fm_free(form);
    return yes;
}

int disp_switch_form(const char *name, const char *title, menu_action first, menu_action second) {
    std::FILE *fp = nullptr;
    fm_form *form = load_standard_form(fp, name, " disp_switch_form() ");
    WINDOW *win = pp_new(5, 40, 5, 19);
    if (!win)
        fatal_error(FATAL_WINDOW, "disp_switch_form()");
    set_window_colour(win, form_window);
    pp_redraw_border(win);
    if (title)
        pp_title(win, title, pp_centre);
    pp_touch(win);
    pp_noutrefresh(win);
    int key = fm_run(form, win, std_win.prompt1);
    std::fclose(fp);
    pp_erase(win);
    pp_touch(win);
    pp_refresh(win);
    // The pop-up is gone before the action runs, so the action does not start with it on the
    // screen.
    pp_free(win);
    if (key != FK_CANCEL) {
        // Value 0 picks `first`; 1, or the -1 of a form without a choice field, picks `second`.
        menu_action action = first_choice_value(form) != 0 ? second : first;
        if (action)
            action(0);
    }
    fm_free(form);
    return 1;
}
