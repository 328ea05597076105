/*
 * Puts a list of rows on screen in a window of its own, lets the user choose, and takes both down
 * again. ppname_one and ppname_many share one path: open, run the selection on the list, close and
 * return the ending key. An open that fails leaves both pointers null and returns nonzero, so the
 * choosers return at once with nothing to close.
 */
#include "seclayer/pick_dialog.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "framework/keys.h"
#include "framework/select_list.h"
#include "framework/windows.h"
#include "seclayer/layer_messages.h"
#include "seclayer/layer_windows.h"
#include "seclayer/msgfile.h"

namespace {

// Returns the cancel key, so callers see a refusal just as they see a choice the user cancelled.
int refuse(const char *key, const char *title) {
    show_message(MSG_WAIT, "%s: %s", mf_kept_text(key), title ? title : "");
    return FK_CANCEL;
}

// The walk from row 0 finds the closing null before anything past it is read: with 3 rows, index 5
// stops at i = 3 and gives false. The index must not be negative.
bool row_pickable(char **rows, const char *pickable, int index) {
    for (int i = 0; i <= index; ++i)
        if (!rows[i])
            return false;
    return !pickable || pickable[index];
}

} // namespace

int ppname_open(pick_dialog *dialog, char **rows, const char *pickable, const char *title,
                const char *empty) {
    *dialog = {};
    if (!rows)
        return refuse("nolist,ppname,kvf", title);
    int count = 0, can_pick = 0, width = 0;
    for (; rows[count]; ++count) {
        if (!pickable || pickable[count])
            ++can_pick;
        width = std::max(width, static_cast<int>(std::strlen(rows[count])));
    }
    // A list without rows ends here too, since can_pick then stays 0.
    if (can_pick == 0) {
        if (empty)
            show_message(MSG_WAIT, "%s", empty);
        else
            refuse("empty,ppname,kvf", title);
        return FK_CANCEL;
    }
    // A title of 10 characters over rows of at most 6 makes the width 12.
    if (title)
        width = std::max(width, static_cast<int>(std::strlen(title)) + 2);

    dialog->win = pick_window(count, width, window_depth() + 1);
    if (!dialog->win)
        return refuse("window,ppname,kvf", title);
    dialog->list = list_new(rows, width, dialog->win);
    // Taking exactly count chars means the caller's array needs no terminator; c_str supplies one.
    if (dialog->list && pickable)
        list_set_enabled(dialog->list, std::string(pickable, static_cast<size_t>(count)).c_str());
    // If either step fails, both the list and the window are given back, and clearing the struct
    // leaves the caller no freed pointers.
    if (!dialog->list || !push_window(nullptr, dialog->win, title)) {
        list_free(dialog->list);
        pp_free(dialog->win);
        *dialog = {};
        return refuse("pplist,ppname,kvf", title);
    }
    return 0;
}

int ppname_close(pick_dialog *dialog) {
    pop_window(1);
    int key = list_last_key();
    list_free(dialog->list);
    pp_free(dialog->win);
    *dialog = {};
    return key;
}

int ppname_one(char **rows, const char *pickable, const char *title, const char *empty, int *index) {
    *index = -1;
    pick_dialog dialog;
    if (int refused = ppname_open(&dialog, rows, pickable, title, empty))
        return refused;
    *index = list_select(dialog.list);
    return ppname_close(&dialog);
}

int ppname_many(char **rows, const char *pickable, const int *preselected, const char *title,
                const char *empty, std::vector<int> *chosen) {
    chosen->clear();
    pick_dialog dialog;
    if (int refused = ppname_open(&dialog, rows, pickable, title, empty))
        return refused;
    if (preselected) {
        // A row that cannot be picked is never handed back as chosen.
        std::vector<int> marks;
        for (const int *i = preselected; *i >= 0; ++i)
            if (row_pickable(rows, pickable, *i))
                marks.push_back(*i);
        // The end mark is added even when no row passed the filter, so the list always gets a
        // terminated array.
        marks.push_back(-1);
        list_mark_indexes(dialog.list, marks.data());
    }
    *chosen = list_select_multi(dialog.list);
    return ppname_close(&dialog);
}
