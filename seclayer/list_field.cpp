/*
 * Shows or edits a list of strings in a framed window laid over a field's list window. vfield_edit
 * makes the window, stacks it, puts up a key hint and passes the list to the pager or to
 * list_edit, then undoes those steps in reverse order. list_edit works on the caller's list
 * itself, one row at a time, with a blank row kept at the end while it runs. The key that ended
 * the work travels back through each level, with -1 for failure.
 */
#include "seclayer/list_field.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "framework/form_engine.h"
#include "framework/keys.h"
#include "framework/line_editor.h"
#include "framework/pager.h"
#include "framework/windows.h"
#include "seclayer/layer_messages.h"
#include "seclayer/layer_windows.h"
#include "seclayer/msgfile.h"
#include "seclayer/plist.h"
#include "seclayer/screen.h"
#include "seclayer/status_line.h"
#include "seclayer/text_utils.h"

namespace {

constexpr int line_max = 1023;
// A window asked for with fewer rows is raised to this, unless the screen itself is lower.
constexpr int least_rows = 6;

// Tab ends a line's editing too: it leaves the list.
int ends_line(el_state *, int key) {
    return key == FK_TAB || el_in_keys(el_default_keys, key);
}

// A framed window at the place of the list window (kept on the screen).
WINDOW *window_at(WINDOW *list_window, int rows) {
    WINDOW *place = wgetparent(list_window) ? wgetparent(list_window) : list_window;
    rows = std::min(std::max(rows, least_rows), LINES);
    int top = std::min(getbegy(place), LINES - rows);
    return pp_new(rows, getmaxx(place), std::max(top, 0), getbegx(place));
}

// An empty list is shown as one empty line, so the pager gets at least one row.
int show_lines(WINDOW *win, plist *list) {
    static char empty_line[] = "";
    char *empty_text[] = {empty_line, nullptr};
    char **lines = plist_count(list) ? plist_vector(list) : empty_text;
    int slot = pg_open_lines(lines, std::max(plist_count(list), 1), win, 1);
    if (slot < 0)
        return -1;
    pg_set_stop_at_end(slot, 1);
    int key = pg_run(slot, 1);
    pg_close(slot);
    return key == FK_END ? FK_RETURN : key;
}

} // namespace

void list_draw(WINDOW *win, plist *list, int first) {
    int height = getmaxy(win), width = getmaxx(win);
    for (int row = 0; row < height; ++row) {
        wmove(win, row, 0);
        wclrtoeol(win);
        // A row past the end of the list has no text and stays blank.
        if (const char *text = plist_at(list, first + row))
            waddnstr(win, text, width);
    }
    if (WINDOW *forms = dimension_window(DIM_FORMS)) {
        pp_overwrite(win, forms);
        wnoutrefresh(forms);
        doupdate();
    }
}

int list_edit(WINDOW *win, plist *list, list_edit_callback callback, int *changed_out, int max_line) {
    int changed = 0;
    if (changed_out)
        *changed_out = 0;
    // A limit outside 1 to 1023 counts as no limit and gives line_max.
    int most = max_line >= 1 && max_line <= line_max ? max_line : line_max;
    // The blank row keeps the list from being empty, so cur has a row to stand on in every round.
    if (!win || plist_append(list, "") < 0)
        return -1;
    int height = std::max(getmaxy(win), 1);
    auto last = [list] { return plist_count(list) - 1; };
    int cur = 0, top = 0, key = -1;
    for (bool done = false; !done;) {
        // Scrolls just far enough to show cur: with height 5 and top 0, moving to row 5 makes top
        // 1.
        if (cur < top)
            top = cur;
        if (cur >= top + height)
            top = cur - height + 1;
        pp_scroll_bar(win, plist_count(list), cur);
        WINDOW *line = derwin(win, 1, getmaxx(win), cur - top, 0);
        if (!line) {
            key = -1;
            break;
        }
        char buf[line_max + 1];
        // The editor works on a copy; the list itself changes only once the key is known.
        std::snprintf(buf, sizeof buf, "%s", plist_at(list, cur));
        list_draw(win, list, top);
        show_status_line();
        el_state *editor = el_new(line, buf, most + 1, buf, "", 0, 1);
        if (editor) {
            el_set_term_test(editor, ends_line);
            key = el_run(editor);
            el_free(editor);
        }
        // Deleted before the editor is tested, so the failure path frees it too.
        delwin(line);
        if (!editor) {
            key = -1;
            break;
        }

        // The callback must see only real lines, so the blank row is taken off first and put back
        // afterwards. What stands in buf, such as the "?", is not stored. cur is pulled back if
        // the list became shorter.
        if (callback && (key == FK_CHOICES || (key == FK_RETURN && std::strcmp(buf, "?") == 0))) {
            plist_delete(list, last());
            int result = callback(list);
            if (result == -1 || plist_append(list, "") < 0)
                return -1;
            if (result != FK_BREAK && result != FK_CANCEL)
                changed = 1;
            cur = std::min(cur, last());
            if (changed_out)
                *changed_out = changed;
            continue;
        }

        // Both are taken before the list changes, because an append moves last(). Text in the
        // blank row is stored and a new blank row follows; a blanked inner row is deleted; an
        // altered one is replaced. This happens whichever key ended the line.
        bool empty = str_is_blank(buf), was_last = cur == last();
        if (was_last && !empty) {
            if (plist_replace_n(list, buf, cur) < 0 || plist_append(list, "") < 0)
                return -1;
            changed = 1;
        } else if (!was_last && empty) {
            plist_delete(list, cur);
            changed = 1;
        } else if (!was_last && std::strcmp(buf, plist_at(list, cur)) != 0) {
            if (plist_replace_n(list, buf, cur) < 0)
                return -1;
            changed = 1;
        }
        // Written every round, so a later failure still leaves earlier changes reported.
        if (changed_out)
            *changed_out = changed;

        switch (key) {
        case FK_RETURN:
        case FK_DOWN:
            if (!empty)
                ++cur;
            else if (was_last)
                done = true;
            // else the row was taken out and the next one moved up to it
            break;
        case FK_UP:
            if (cur == 0)
                done = true;
            else
                --cur;
            break;
        case FK_HOME:
            if (cur == 0)
                beep();
            cur = top = 0;
            break;
        // last() is asked afresh: after text went into the blank row, End moves on to the new one.
        // A target out of sight lands mid-window, so height 10 and cur 30 give top 25.
        case FK_END:
            if (cur == last()) {
                beep();
            } else {
                cur = last();
                if (cur >= top + height)
                    top = std::max(0, cur - height / 2);
            }
            break;
        case FK_COMMAND:
        case FK_TAB:
        case FK_CANCEL:
        case -1:
            done = true;
            break;
        default:
            beep();
        }
    }
    // Takes the blank row off again; the breaks above come through here as well.
    plist_delete(list, last());
    return key;
}

int vfield_edit(fm_form *form, int field, plist *list, int edit, list_edit_callback callback,
                WINDOW *list_window, int max_line) {
    if (!list_window)
        return -1;
    WINDOW *win = window_at(list_window, fm_free_rows_below(form, field));
    if (!win)
        return -1;
    if (!push_window(nullptr, win, nullptr)) {
        pp_free(win);
        return -1;
    }
    // The same slot must go to the save and to the restore below.
    static WINDOW *hint_slot = nullptr;
    static const char *hint = mf_kept_text("esc,vfield,kvf", "<ESC> to exit;  Movement keys are active");
    save_and_show_message(&hint_slot, MSG_BOTTOM | MSG_CENTRE | MSG_NO_STATUS | MSG_PLAIN, "%s", hint);
    int key;
    if (edit) {
        int changed = 0;
        key = list_edit(win, list, callback, &changed, max_line);
        if (changed)
            field_mark_changed(form, field);
    } else {
        key = show_lines(win, list);
    }
    // The stack did not make this window, so it is freed here, and only after it has been popped.
    restore_message(&hint_slot, MSG_BOTTOM | MSG_NO_STATUS);
    pop_window(0);
    pp_free(win);
    return key;
}

int vfield(fm_form *form, int field, plist *list, int edit, list_edit_callback callback,
           WINDOW *list_window) {
    return vfield_edit(form, field, list, edit, callback, list_window, 0);
}
