/*
 * Runs forms in a stack of windows held in `levels`: the first level borrows the standard form
 * window, each later one gets its own window and a snapshot of the screen beneath. process_form
 * pushes a level or reuses the top one, runs the form there and closes what it pushed unless told
 * to keep it. The keep flag and the offset are set beforehand and used up by process_form.
 */
#include "shlib/form_stack.h"

#include "shlib/fatal_error.h"
#include "shlib/std_windows.h"

#include "framework/colour.h"
#include "framework/form_engine.h"
#include "framework/snapshot.h"
#include "framework/windows.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr int form_rows = 17;
constexpr int form_cols = 80;
constexpr int form_top = 5;

std::vector<form_level> levels;
int keep_flag = 0;
int next_offset = 0;

// The offset actually used: a window of form_rows rows must end on the
// screen.
int fitting_offset(int off) {
    // With 25 lines the limit is 25 - 5 - 17 = 3, so an offset of 5 becomes 3; a negative limit
    // gives 0.
    return std::max(0, std::min(off, LINES - form_top - form_rows));
}

} // namespace

int process_form(fm_form *form, const char *title) {
    std::string name = title ? title : "";
    bool reused = !levels.empty() && levels.back().title == name;

    // Taken and cleared before the form runs, so that a process_form call made meanwhile does not
    // inherit it.
    int keep = keep_flag;
    keep_flag = 0;

    if (reused) {
        levels.back().form = form;
    } else {
        form_level level;
        level.form = form;
        level.title = name;
        if (levels.empty()) {
            level.win = std_win.form;
        } else {
            // The offset is used up only here; a call that reuses a level or opens level 0 leaves
            // it pending.
            level.offset = fitting_offset(next_offset);
            next_offset = 0;
            // Must precede pp_new, so that the snapshot shows the screen without the new window.
            level.snapshot = scr_save();
            level.win = pp_new(form_rows, form_cols - level.offset, form_top + level.offset, level.offset);
            if (!level.win)
                fatal_error(FATAL_WINDOW, "process_form()");
            set_window_colour(level.win, form_window);
        }
        pp_redraw_border(level.win);
        pp_title(level.win, name.c_str(), pp_centre);
        pp_touch(level.win);
        pp_noutrefresh(level.win);
        levels.push_back(std::move(level));
    }

    int key = fm_run(form, levels.back().win, std_win.prompt1);
    if (std_win.prompt1) {
        werase(std_win.prompt1);
        wrefresh(std_win.prompt1);
    }

    if (!keep && !reused)
        close_form_levels(1);
    return key;
}

void set_form_keep(int flag) {
    keep_flag = flag;
}

void set_form_offset(int n) {
    next_offset = (n >= 0 && n <= 5) ? n : 0;
}

void close_form_levels(int n) {
    // A count above the depth empties the stack; zero or less closes nothing.
    n = std::min(n, static_cast<int>(levels.size()));
    for (int i = 0; i < n; ++i) {
        form_level &top = levels.back();
        bool last = i == n - 1;
        bool level0 = levels.size() == 1;
        if (!level0) {
            // The last level's snapshot is the oldest of those closed and shows the screen beneath
            // them all, so the snapshots above it are only deleted.
            if (last) {
                scr_restore(top.snapshot);
                if (std_win.prompt1)
                    touchwin(std_win.prompt1);
                if (std_win.prompt2)
                    touchwin(std_win.prompt2);
            } else if (top.snapshot) {
                delwin(top.snapshot);
            }
            pp_free(top.win);
        }
        levels.pop_back();
    }
}

bool current_form_level(form_level *out) {
    if (levels.empty())
        return false;
    *out = levels.back();
    return true;
}

int form_depth() {
    return static_cast<int>(levels.size());
}
