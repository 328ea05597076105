#include "shlib/status_line.h"

#include "shlib/std_windows.h"
#include "shlib/syslibstrs.h"

#include "framework/alarm.h"
#include "framework/info_line.h"
#include "framework/keys.h"
#include "framework/line_editor.h"

#include <curses.h>
#include <unistd.h>

#include <climits>

namespace {

constexpr int dir_buffer = 256;

std::string current_dir;
// Copies of prompt lines 1 and 2 while the dialog uses them.
WINDOW *saved_lines[2] = {nullptr, nullptr};

// The working directory; when it cannot be told, what was remembered stays.
void remember_cwd() {
    char buf[PATH_MAX];
    if (getcwd(buf, sizeof buf))
        current_dir = buf;
}

void arm_clock() {
    alarm_start(info_refresh, 60);
}

void save_prompt_lines() {
    WINDOW *lines[2] = {std_win.prompt1, std_win.prompt2};
    for (int i = 0; i < 2; ++i) {
        if (!lines[i])
            continue;
        if (!saved_lines[i])
            saved_lines[i] = newwin(1, COLS, i + 1, 0);
        if (saved_lines[i])
            overwrite(lines[i], saved_lines[i]);
        werase(lines[i]);
        wrefresh(lines[i]);
    }
}

void restore_prompt_lines() {
    WINDOW *lines[2] = {std_win.prompt1, std_win.prompt2};
    for (int i = 0; i < 2; ++i) {
        if (!lines[i])
            continue;
        if (saved_lines[i])
            overwrite(saved_lines[i], lines[i]);
        touchwin(lines[i]);
        wrefresh(lines[i]);
    }
}

} // namespace

const std::string &status_dir() {
    return current_dir;
}

void start_status_line() {
    remember_cwd();
    info_set_title(current_dir.c_str(), 1);
    arm_clock();
}

void restart_clock() {
    info_refresh();
    arm_clock();
}

void redraw_status_line() {
    info_set_title(current_dir.c_str(), 1);
    arm_clock();
}

int change_dir() {
    if (!std_win.prompt1)
        return 1;
    save_prompt_lines();
    char buf[dir_buffer];
    el_state editor;
    el_init(&editor, std_win.prompt1, buf, sizeof buf, current_dir.c_str(), get_syslibstr(15), -1, 1);
    int key = el_run(&editor);
    el_release(&editor);
    // The information line shows where chdir arrived, not what was typed:
    // "..", a relative name or a link would otherwise be shown as typed.
    if (key != FK_CANCEL && chdir(buf) == 0) {
        remember_cwd();
        redraw_status_line();
    }
    restore_prompt_lines();
    return 1;
}
