/*
 * Keeps one status text and one cached current directory, and shows the first, or else the second,
 * as the title of the information line. The setters change only the stored text; show_status_line
 * puts it on the screen. screen_suspend and screen_resume go around a child program, and the
 * window the first returns has to be handed to the second. cwd_dialog changes the directory of the
 * process and then refreshes the cache.
 */
#include "seclayer/status_line.h"

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include "framework/app_start.h"
#include "framework/info_line.h"
#include "framework/keys.h"
#include "framework/line_editor.h"
#include "framework/snapshot.h"
#include "seclayer/layer_messages.h"
#include "seclayer/layer_windows.h"
#include "seclayer/msgfile.h"

namespace {

constexpr size_t status_max = 1023;
std::string status;
// Kept apart from the text because an empty status still counts as set: after an empty argv,
// status_text gives an empty string, not null.
bool status_set = false;

std::string cwd;
bool cwd_read = false;

} // namespace

void set_status_line(const char *format, ...) {
    if (!format) {
        status_set = false;
        status.clear();
        return;
    }
    // Formatted into a local buffer first, so an argument may point into the present status text.
    char buf[status_max + 1];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    status = buf;
    status_set = true;
}

void set_status_argv(const char *const *argv) {
    if (!argv) {
        set_status_line(nullptr);
        return;
    }
    status.clear();
    for (; *argv; ++argv) {
        // The length includes the blank: at 1020 characters a two-letter word still fits (1023),
        // while a three-letter one ends the loop, and no later word is tried.
        size_t len = std::strlen(*argv) + 1;
        if (status.size() + len > status_max)
            break;
        status += *argv;
        status += ' ';
    }
    status_set = true;
}

const char *status_text() {
    return status_set ? status.c_str() : nullptr;
}

void show_status_line() {
    info_set_title(status_set ? status.c_str() : cwd_text(), 1);
    if (WINDOW *forms = dimension_window(DIM_FORMS)) {
        wnoutrefresh(forms);
        doupdate();
    }
}

WINDOW *screen_suspend(int flags) {
    show_status_line();
    WINDOW *copy = scr_save();
    if (flags & 1) {
        for (int w : {DIM_FORMS, DIM_ERROR})
            if (WINDOW *win = dimension_window(w)) {
                werase(win);
                wrefresh(win);
            }
        ap_goto(6, 0);
    } else {
        ap_goto(LINES - 1, 0);
    }
    ap_shell_mode();
    return copy;
}

void screen_resume(WINDOW *copy) {
    ap_screen_mode();
    // The child wrote to the terminal behind the back of curses, so the next refresh must repaint
    // everything instead of sending only the differences.
    clearok(curscr, TRUE);
    wrefresh(curscr);
    scr_restore(copy);
    // The forms area was emptied for the command: build it again from the
    // windows on it, so a window closed later takes its picture with it.
    if (WINDOW *forms = dimension_window(DIM_FORMS))
        touchwin(forms);
    redraw_windows();
    show_status_line();
}

const char *cwd_text() {
    if (!cwd_read)
        set_cwd_text(nullptr);
    return cwd.c_str();
}

void set_cwd_text(const char *text) {
    // Set even when getcwd fails, so cwd_text then keeps returning the empty text without trying
    // again.
    cwd_read = true;
    if (text) {
        cwd.assign(text, strnlen(text, PATH_MAX));
        return;
    }
    char buf[PATH_MAX + 1];
    cwd = getcwd(buf, sizeof buf) ? buf : "";
}

int cwd_dialog() {
    static WINDOW *saved[2];
    WINDOW *lines[2] = {dimension_window(DIM_TOP_PROMPT), dimension_window(DIM_BOTTOM_PROMPT)};
    if (!lines[0] || !lines[1])
        return 1;
    for (int i = 0; i < 2; ++i) {
        saved[i] = copy_window(saved[i], lines[i]);
        werase(lines[i]);
        wrefresh(lines[i]);
    }
    show_status_line();

    static const char *prompt = mf_kept_text("enter,cwd,kvf");
    char buf[PATH_MAX + 1];
    el_state *ed = el_new(lines[0], buf, sizeof buf, cwd_text(), prompt, -1, 1);
    int key = el_run(ed);
    el_free(ed);
    if (key == FK_COMMAND || key == FK_RETURN) {
        if (chdir(buf) != 0) {
            static const char *why = mf_kept_text("chdir,cwd,kvf");
            show_message(MSG_WAIT, "%s: %s", why, buf);
        } else {
            // Reads the path back from the system, so typing .. caches the resulting directory,
            // not the two dots.
            set_cwd_text(nullptr);
        }
    }
    for (int i = 0; i < 2; ++i) {
        copy_window(lines[i], saved[i]);
        touchwin(lines[i]);
        wrefresh(lines[i]);
    }
    show_status_line();
    return 1;
}
