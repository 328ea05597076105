// A run is presented before the fork and cleaned up after the wait in one
// place for all six modes, so a failed start goes through the same clean-up
// (screen mode back, temporary file gone, screen and clock redrawn) as a
// finished command.
#include "shlib/run_command.h"

#include "shlib/alert_box.h"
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
#include "framework/messages.h"
#include "platform/file_replace.h"

#include <curses.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

namespace {

std::vector<std::string> words_of(const char *const *argv) {
    std::vector<std::string> words;
    for (const char *const *w = argv; w && *w; ++w)
        words.emplace_back(*w);
    return words;
}

bool captures(int mode) {
    return mode == RUN_SCAN || mode == RUN_SCAN_SHELL;
}

// Every mode but the kept-screen capture gives the terminal to the command.
bool hands_over(int mode) {
    return mode != RUN_SCAN;
}

void present(int mode, const char *const *argv) {
    switch (mode) {
    case RUN_PLAIN:
        screen_cursor_to(0);
        break;
    case RUN_STATUS:
        show_command(argv);
        screen_cursor_to(0);
        break;
    case RUN_FULL:
        show_full_screen_banner(command_string(argv).c_str());
        break;
    case RUN_BOTTOM:
        screen_cursor_to(LINES - 6);
        break;
    case RUN_SCAN:
    case RUN_SCAN_SHELL:
        show_command(argv);
        screen_cursor_to(LINES - 6);
        break;
    default:
        break;
    }
}

void erase_window(WINDOW *win) {
    if (win) {
        werase(win);
        wnoutrefresh(win);
    }
}

// Shows what a capturing run wrote; true when the scan window showed it.
bool show_capture(const std::string &out, const char *title, const char *const *argv) {
    clear_prompt_lines();
    erase_window(std_win.screen);
    erase_window(std_win.error);
    full_redraw();
    if (is_text_file(out.c_str())) {
        show_prompt2_heading(get_syslibstr(17));
        scan_results(out.c_str(), title, command_string(argv).c_str());
        return true;
    }
    show_syslibstr(16);
    press_return(get_syslibstr(0));
    return false;
}

// The run itself, for every mode; `argv` is what the person is shown.
int run_plan(child_plan &plan, const char *const *argv, const char *title, int mode) {
    present(mode, argv);
    if (hands_over(mode))
        ap_shell_mode();
    std::string temp;
    if (captures(mode) && plan.outfile.empty() && plan.out_fd < 0 && make_tempfile(temp))
        plan.outfile = temp;

    alarm_stop();
    pid_t pid = start_child(plan);
    int status = pid < 0 ? -1 : wait_child(pid, hands_over(mode));
    if (hands_over(mode))
        ap_screen_mode();

    bool redraw = true;
    if (pid < 0) {
        // Nothing ran: nothing to show or wait for.
    } else if (mode == RUN_PLAIN || mode == RUN_BOTTOM) {
        full_redraw();
        return status;
    } else if (captures(mode) && is_output_file(plan.outfile.c_str())) {
        redraw = !show_capture(plan.outfile, title, argv);
    } else {
        press_return(get_syslibstr(0));
        redraw = !captures(mode);
    }
    if (!temp.empty())
        unlink(temp.c_str());
    clear_prompt_lines();
    screen_cursor_to(0);
    if (redraw)
        refresh_whole_screen();
    redraw_status_line();
    return status;
}

child_plan program_plan(const char *path, const char *const *argv) {
    child_plan plan;
    plan.path = path ? path : "";
    plan.argv = words_of(argv);
    return plan;
}

// argv[0] names the program; the program sees only its last component.
int run_reduced(const char *const *argv, const char *outfile, const char *title, int mode) {
    if (!argv || !argv[0])
        return -1;
    std::string name = base_name(argv[0]);
    std::vector<const char *> words{name.c_str()};
    for (const char *const *w = argv + 1; *w; ++w)
        words.push_back(*w);
    words.push_back(nullptr);
    return run_argv(argv[0], words.data(), nullptr, nullptr, nullptr, outfile, title, mode);
}

// A message that takes one name; one whose conversions do not fit is shown
// as it is.
std::string with_name(const char *format, const char *name) {
    if (!msg_format_matches(format, "s"))
        return format;
    const char *arg = name ? name : "";
    int n = std::snprintf(nullptr, 0, format, arg);
    if (n <= 0)
        return format;
    std::string text(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(text.data(), text.size(), format, arg);
    text.resize(static_cast<size_t>(n));
    return text;
}

int decode_status(int status) {
    if (status < 0)
        return -1;
    if (WIFSIGNALED(status))
        return FORK_EXEC_SIGNAL + WTERMSIG(status);
    return WEXITSTATUS(status);
}

int fork_exec_plan(child_plan &plan, bool handed_over) {
    // These commands keep the alarm's default: only the display runs ask
    // their commands to ignore it.
    plan.ignore_alarm = false;
    pid_t pid = start_child(plan);
    return pid < 0 ? -1 : decode_status(wait_child(pid, handed_over));
}

child_plan to_file_plan(const char *path, const char *const *argv, const char *file) {
    child_plan plan = program_plan(path, argv);
    plan.outfile = file ? file : "";
    plan.out_flags = O_RDWR | O_CREAT | O_TRUNC;
    plan.err_to_out = true;
    plan.redirect_status = 127;
    plan.redirect_message = false;
    return plan;
}

int with_terminal_handed_over(child_plan plan) {
    ap_shell_mode();
    alarm_stop();
    int result = fork_exec_plan(plan, true);
    ap_screen_mode();
    return result;
}

} // namespace

int run_argv(const char *path, const char *const *argv, const char *infile, const char *pipe_path,
             const char *const *pipe_argv, const char *outfile, const char *title, int mode) {
    child_plan plan = program_plan(path, argv);
    plan.infile = infile ? infile : "";
    plan.outfile = outfile ? outfile : "";
    plan.out_flags = O_WRONLY | O_CREAT | O_TRUNC;
    if (pipe_path) {
        plan.has_pipe = true;
        plan.pipe_path = pipe_path;
        plan.pipe_argv = words_of(pipe_argv);
    }
    return run_plan(plan, argv, title, mode);
}

int run_argv_scan(const char *const *argv, const char *outfile, const char *title) {
    return run_reduced(argv, outfile, title, RUN_SCAN);
}

int run_argv_full(const char *const *argv) {
    return run_reduced(argv, nullptr, nullptr, RUN_FULL);
}

int run_argv_wait(const char *const *argv) {
    return run_reduced(argv, nullptr, nullptr, RUN_STATUS);
}

int cat_copy(const char *destination, const char *source) {
    const char *argv[] = {"cat", source ? source : "", nullptr};
    mode_t mask = umask(0);
    umask(mask);
    ReplaceOptions options;
    options.new_file_mode = 0666 & ~mask;
    int status = -1;
    // The destination is replaced only by a whole copy: a source that
    // cannot be read leaves it as it was.
    int err = replace_file_with(
        destination ? destination : "",
        [&](int fd) {
            child_plan plan = program_plan("/bin/cat", argv);
            plan.out_fd = fd;
            status = run_plan(plan, argv, nullptr, RUN_PLAIN);
            if (status != 0)
                errno = EIO;
            return status == 0;
        },
        options);
    if (status == 0 && err == 0)
        return 1;
    // Nothing started (no new file, no child): 19; the copy went wrong: 20.
    if (status == -1)
        alertbox(get_syslibstr(19), get_syslibstr(1));
    else
        alertbox(with_name(get_syslibstr(20), destination).c_str(), get_syslibstr(1));
    return 0;
}

int fork_exec(const char *path, const char *const *argv) {
    child_plan plan = program_plan(path, argv);
    return fork_exec_plan(plan, false);
}

int fork_exec_to(const char *path, const char *const *argv, const char *file) {
    child_plan plan = to_file_plan(path, argv, file);
    return fork_exec_plan(plan, false);
}

int exec_wait(const char *const *argv) {
    return with_terminal_handed_over(program_plan(argv ? argv[0] : nullptr, argv));
}

int exec_wait_to(const char *const *argv, const char *file) {
    return with_terminal_handed_over(to_file_plan(argv ? argv[0] : nullptr, argv, file));
}
