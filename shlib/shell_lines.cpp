/*
 * Runs shell lines with the terminal handed to them and then gives the screen back to curses. The
 * runners all go through shell_run, which returns the raw wait status; the others add what is
 * shown before and after it. A captured line goes through run_to_temp, which wraps it with
 * shell_redirect_line; shell_run_scan then shows the file and removes it.
 */
#include "shlib/shell_lines.h"

#include "shlib/child_run.h"
#include "shlib/command_text.h"
#include "shlib/press_return.h"
#include "shlib/run_screen.h"
#include "shlib/scan_window.h"
#include "shlib/status_line.h"
#include "shlib/std_windows.h"
#include "shlib/syslibstrs.h"
#include "shlib/temp_files.h"

#include "framework/alarm.h"
#include "framework/app_start.h"
#include "framework/command.h"
#include "framework/menu_engine.h"

#include <curses.h>
#include <unistd.h>

namespace {

// The wait after a line that had the terminal, and the screen back.
void wait_and_redraw() {
    press_return(get_syslibstr(0));
    clear_prompt_lines();
    refresh_whole_screen();
    redraw_status_line();
}

void show_captured(const std::string &file, const char *line, const char *title) {
    clear_prompt_lines();
    doupdate();
    // An empty name also lands here, since is_output_file answers 0 for it.
    if (!is_output_file(file.c_str())) {
        press_return(get_syslibstr(0));
        refresh_whole_screen();
    } else if (is_text_file(file.c_str())) {
        show_status(line);
        show_prompt2_heading(get_syslibstr(17));
        scan_results(file.c_str(), title, line);
        if (WINDOW *w = std_win.prompt2) {
            werase(w);
            wrefresh(w);
        }
        redraw_status_line();
    } else {
        show_syslibstr(16);
        press_return(get_syslibstr(0));
        refresh_whole_screen();
    }
}

} // namespace

// The redirection to the file must stand before 2>&1; the other way round, errors would still go
// to the terminal.
std::string shell_redirect_line(const std::string &line, const std::string &file) {
    // A group, so that every command of the line is captured, not only the
    // last one; the newline ends a comment the line may close with.
    return "{ " + line + "\n}  >" + shell_quote(file) + " 2>&1 ";
}

int shell_run(const char *line) {
    child_plan plan;
    plan.path = "/bin/sh";
    plan.argv = {"sh", "-c", line ? line : ""};
    plan.ignore_alarm = false;
    ap_shell_mode();
    // The clock's refresh would otherwise draw into the command's output while the terminal is
    // handed over.
    alarm_stop();
    pid_t pid = start_child(plan);
    int status = pid < 0 ? -1 : wait_child(pid, true);
    ap_screen_mode();
    return status;
}

int shell_run_wait(const char *line) {
    show_status(line);
    screen_cursor_to(0);
    int status = shell_run(line);
    wait_and_redraw();
    return status;
}

int shell_run_full(const char *line) {
    show_full_screen_banner(line);
    int status = shell_run(line);
    wait_and_redraw();
    menu_draw();
    return status;
}

int shell_run_scan(const char *line, const char *title) {
    std::string file;
    int status = run_to_temp(line, file);
    show_captured(file, line, title);
    // show_captured returns only after the scan window has closed, so the pager is done with the
    // file.
    if (!file.empty())
        unlink(file.c_str());
    return status;
}

int run_to_temp(const char *line, std::string &name) {
    if (!make_tempfile(name))
        return -1;
    return shell_run(shell_redirect_line(line ? line : "", name).c_str());
}
