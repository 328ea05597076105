// The dialogue of a screen: its pages one after the other, then the confirm
// dialog, the execute step and the error dialog with which the user corrects
// the input, retries the change or gives up.
#include <cstring>
#include <string>
#include <vector>

#include "framework/colour.h"
#include "framework/keys.h"
#include "framework/windows.h"
#include "seclayer/diagnostics.h"
#include "seclayer/layer_messages.h"
#include "seclayer/layer_windows.h"
#include "seclayer/msgfile.h"
#include "seclayer/screen.h"
#include "seclayer/status_line.h"

namespace {

// Pages and both dialogs describe their fields in the same top prompt window.
WINDOW *description_window() {
    return dimension_window(DIM_TOP_PROMPT);
}

bool accepts(int key) {
    return key == FK_COMMAND || key == FK_RETURN;
}

// A key that neither accepts nor cancels is left to the caller: a dialog takes it as a return to
// the page, a page beeps and runs on.
bool cancels(int key) {
    return key == FK_BREAK || key == FK_CANCEL;
}

// The answer of a confirm or error form: its choices 1, 2 and 3 on accept,
// the last (abandon) on cancel, back to the page on any other key.
int dialog_answer(fm_form *form, int choice_field, int key, const char *routine) {
    // Cancel is tested before the choice is read, so the current choice has no say in it. On
    // accept, choice 1 becomes 0 (back to the page), 2 becomes 1 (go ahead or retry) and 3 becomes
    // 2 (abandon); a value outside 1..3 ends the run.
    if (cancels(key))
        return 2;
    if (!accepts(key))
        return 0;
    int choice = fm_get_choice_value(form, choice_field);
    if (choice < 1 || choice > 3)
        diag_fatal("%s s.n.h.", routine);
    return choice - 1;
}

// Field 0 of both dialogs shows the subject; the choice starts on 1.
void prepare_dialog(fm_form *form, const char *subject, int choice_field) {
    fm_hide_field(form, 0);
    fm_set_text(form, 0, subject);
    fm_set_current(form, choice_field);
    fm_show_field(form, choice_field);
    // The dialog forms are kept between uses, so the choice left from the last time has to be
    // reset here.
    fm_select_value(form, choice_field, 1);
}

// The error dialog's text field scrolls but does not change: after any edit
// of it the text is put back.
fm_form *alert_form = nullptr;
std::string alert_text;

int keep_alert_text(int field) {
    if (field == 1 && alert_form && alert_text != fm_get_text(alert_form, 1))
        fm_set_text(alert_form, 1, alert_text.c_str());
    return 1;
}

} // namespace

int run_form(fm_form *form, WINDOW *win, WINDOW *desc) {
    return fm_run(form, win, desc);
}

int confirm_changes(fm_form *form, WINDOW *win, const char *subject) {
    prepare_dialog(form, subject, 1);
    static const char *title = mf_kept_text("title,confirm,kvf");
    // Without a window the user cannot agree to the change, so the answer is back to the page, not
    // go ahead.
    if (!push_window(form, win, title)) {
        show_message(MSG_WAIT, "%s: %s", mf_kept_text("error,confirm,kvf"), subject);
        return 0;
    }
    show_status_line();
    int key = run_form(form, win, description_window());
    pop_window(0);
    return dialog_answer(form, 1, key, "confirm_changes");
}

int error_alert(fm_form *form, WINDOW *win, const char *subject, const char *error) {
    prepare_dialog(form, subject, 2);
    const fm_area *area = fm_get_field(form, 1)->areas[0];
    int length = area ? area->len : 0, width = area ? area->width() : 0;
    int needed = static_cast<int>(std::strlen(error)) + 1;
    // needed counts the terminating null. With a field length of 61 and a width of 60, a message
    // of 60 characters gives 61 and stays plain, while one of 70 gives 71 and scrolls.
    bool scrolls = needed > length || needed - 1 > width;
    if (scrolls) {
        // Raised before the text is set below, so that the longer message fits; a field already
        // long enough keeps its length.
        fm_set_length(form, 1, needed > length ? needed : length);
        alert_form = form;
        alert_text = error;
        fm_set_check(form, keep_alert_text);
        fm_show_field(form, 1);
    } else {
        // An earlier long message may have left its check on this form, so it comes off for a
        // short one.
        fm_set_check(form, nullptr);
        fm_hide_field(form, 1);
    }
    fm_set_text(form, 1, error);
    // Read back because a field that cut the message would otherwise differ from it at every check
    // and be set over and over.
    if (scrolls)
        alert_text = fm_get_text(form, 1); // as far as the field holds it

    if (!push_window(form, win, mf_kept_text("ERROR,*,kvf"))) {
        show_message(MSG_WAIT, "%s: %s", mf_kept_text("error,erralert,kvf"), error);
        return 0;
    }
    WINDOW *frame = wgetparent(win) ? wgetparent(win) : win;
    set_window_colour(frame, error_window);
    pp_redraw_border(win);
    static WINDOW *overflow_slot = nullptr;
    if (scrolls) {
        static const char *overflow =
            mf_kept_text("ovrflo,erralert,kvf", "Problem description truncated; arrow keys scroll message");
        save_and_show_message(&overflow_slot, MSG_BOTTOM | MSG_CENTRE | MSG_PLAIN, "%s", overflow);
    }
    show_status_line();
    int key = run_form(form, win, description_window());
    if (scrolls)
        restore_message(&overflow_slot, MSG_BOTTOM | MSG_NO_STATUS);
    show_status_line();
    pop_window(0);
    // From here keep_alert_text does nothing, although it may still be registered on the form.
    alert_form = nullptr;
    return dialog_answer(form, 2, key, "error_alert");
}

int present_form(screen *s) {
    form_rec *previous = current_page();
    std::vector<WINDOW *> windows; // one per page shown, page 0 first
    // changed adds up over the pages and over repeated accepts of one page; only zero or not zero
    // matters. key keeps the key that ended the last page run, for escape.
    int changed = 0, key = 0;
    enum { PAGE_START, RUN, ACCEPT, EXECUTE, CLOSING, CLOSE_ALL } step = PAGE_START;
    // Set at ACCEPT and used again by the error dialog, so the text that the screen's subject
    // function returns has to stay valid through retries of the execute step.
    const char *subject = nullptr;

    while (step != CLOSE_ALL) {
        // The window count says which page is meant. With no window yet, PAGE_START takes page 0;
        // once that is pushed the count is 1 and the other steps use 1 - 1 = 0. Back in PAGE_START
        // the same count names page 1.
        int i = static_cast<int>(windows.size()) - (step == PAGE_START ? 0 : 1);
        form_rec &page = s->forms[i];
        switch (step) {
        case PAGE_START: {
            WINDOW *win = push_window(page.form, nullptr, page.title);
            if (!win || open_list_windows(&page, win) != 0) {
                if (win) {
                    // This page is not in windows yet, so the loop at the end would miss it.
                    // Entries that failed to open are null, so just the list windows on the stack
                    // are taken off, before the page beneath them.
                    close_list_windows(&page);
                    pop_window(0);
                }
                show_message(MSG_WAIT, "%s: %s", mf_kept_text("error,present,kvf"), page.title);
                step = CLOSE_ALL;
                break;
            }
            windows.push_back(win);
            set_current_page(&page);
            step = RUN;
            break;
        }
        case RUN:
            show_status_line();
            key = run_form(page.form, windows.back(), description_window());
            if (key == -1) {
                // Nothing on the page can be entered: say so once and leave.
                show_message(MSG_WAIT, "%s: %s", mf_kept_text("error,present,kvf"), page.title);
                // Skips CLOSING, so that escape cannot send the dialogue back to a page that
                // cannot run.
                step = CLOSE_ALL;
            } else if (cancels(key)) {
                step = CLOSING;
            } else if (accepts(key)) {
                step = ACCEPT;
            } else {
                beep();
            }
            break;
        case ACCEPT:
            changed += form_changed(page.form);
            subject = s->subject(page.form);
            if (!subject) {
                // The last page must name a subject; one that does not ends
                // the screen as if nothing had changed.
                step = i + 1 < s->pages ? PAGE_START : CLOSING;
            } else if (changed == 0) {
                // Nothing was changed on the pages accepted so far, so the confirm dialog and the
                // execute step are both left out.
                step = CLOSING;
            } else if (s->aux[AUX_CONFIRM].form) {
                aux_form &confirm = s->aux[AUX_CONFIRM];
                switch (confirm_changes(confirm.form, confirm.win, subject)) {
                case 0:
                    // Back means the last page opened; earlier pages stay open beneath it but are
                    // not run again.
                    step = RUN;
                    break;
                case 1:
                    step = EXECUTE;
                    break;
                default:
                    step = CLOSING;
                }
            } else {
                step = EXECUTE;
            }
            break;
        case EXECUTE: {
            // error may point into this buffer, which therefore has to live until the error dialog
            // has answered. A retry starts with a zeroed one.
            char buf[EXECUTE_BUF] = {};
            const char *error = s->execute(buf, EXECUTE_BUF);
            buf[EXECUTE_BUF - 1] = '\0';
            if (!error) {
                step = CLOSING;
            } else if (!*error) {
                step = RUN;
            } else if (!s->aux[AUX_ERROR].form) {
                show_message(MSG_WAIT, "%s", error);
                step = CLOSING;
            } else {
                aux_form &alert = s->aux[AUX_ERROR];
                int answer = error_alert(alert.form, alert.win, subject, error);
                step = answer == 0 ? RUN : answer == 1 ? EXECUTE : CLOSING;
            }
            break;
        }
        case CLOSING:
            // escape is asked after a finished change as well as after a cancel; the key may
            // therefore be one that accepts.
            step = s->escape && s->escape(key) ? RUN : CLOSE_ALL;
            break;
        case CLOSE_ALL:
            break;
        }
    }

    // pop_window takes the top window, so pages close last to first, each with its list windows
    // before its own. If page 0 never opened, the loop does nothing.
    for (size_t j = windows.size(); j-- > 0;) {
        close_list_windows(&s->forms[j]);
        pop_window(0);
    }
    // When a screen is run from within another one, the outer page becomes current again and
    // page_list_window finds its windows.
    set_current_page(previous);
    return 1;
}
