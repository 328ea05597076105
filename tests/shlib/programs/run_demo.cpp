// A task program for the command runner's screen tests: it starts through
// the library's start-up with the task demo's files and its own menu, and
// each menu item runs what the environment names, writing the result on row
// 0 of the screen area.  RUN_ARGV and RUN_PIPE_ARGV hold words separated by
// the unit separator (0x1f), so any other character can be in a word;
// RUN_MODE is the display mode; RUN_IN, RUN_OUT, RUN_PIPE_PATH, RUN_TITLE and
// RUN_LINE the other values.  DEMO_PRINT and DEMO_FORMATTER set the print
// command and the page formatter of the scan window.

#include "shlib/menu_actions.h"
#include "shlib/run_command.h"
#include "shlib/scan_window.h"
#include "shlib/shell_lines.h"
#include "shlib/status_line.h"
#include "shlib/std_windows.h"
#include "shlib/task_startup.h"
#include "tests/shlib/programs/demo_files.h"

#include "framework/menu_engine.h"

#include <curses.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

const char *value(const char *name) {
    const char *v = std::getenv(name);
    return v && *v ? v : nullptr;
}

// The words of a variable, kept alive with the pointers to them.
struct word_list {
    std::vector<std::string> words;
    std::vector<const char *> argv;
    explicit word_list(const char *name) {
        std::string text = value(name) ? value(name) : "";
        size_t pos = 0;
        while (!text.empty() && pos <= text.size()) {
            size_t end = text.find('\x1f', pos);
            words.push_back(text.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
            if (end == std::string::npos)
                break;
            pos = end + 1;
        }
        for (auto &w : words)
            argv.push_back(w.c_str());
        argv.push_back(nullptr);
    }
    bool empty() const { return words.empty(); }
};

std::string status_text(int st) {
    if (st < 0)
        return "status -1";
    if (WIFSIGNALED(st))
        return "status signal " + std::to_string(WTERMSIG(st));
    return "status exit " + std::to_string(WEXITSTATUS(st));
}

int done(const std::string &text) {
    WINDOW *w = std_win.screen;
    wmove(w, 0, 0);
    wclrtoeol(w);
    waddstr(w, text.c_str());
    wrefresh(w);
    restart_clock();
    return MR_STAY;
}

int run(int) {
    word_list argv("RUN_ARGV"), pipe_argv("RUN_PIPE_ARGV");
    const char *mode = value("RUN_MODE");
    int st = run_argv(value("RUN_PATH"), argv.argv.data(), value("RUN_IN"), value("RUN_PIPE_PATH"),
                      pipe_argv.empty() ? nullptr : pipe_argv.argv.data(), value("RUN_OUT"),
                      value("RUN_TITLE"), mode ? std::atoi(mode) : 0);
    return done(status_text(st));
}

int scan(int) {
    word_list argv("RUN_ARGV");
    return done(status_text(run_argv_scan(argv.argv.data(), value("RUN_OUT"), value("RUN_TITLE"))));
}

int full(int) {
    word_list argv("RUN_ARGV");
    return done(status_text(run_argv_full(argv.argv.data())));
}

int line_wait(int) {
    return done(status_text(shell_run_wait(value("RUN_LINE"))));
}

int line_full(int) {
    return done(status_text(shell_run_full(value("RUN_LINE"))));
}

int line_scan(int) {
    return done(status_text(shell_run_scan(value("RUN_LINE"), value("RUN_TITLE"))));
}

int line_temp(int) {
    std::string name;
    int st = run_to_temp(value("RUN_LINE"), name);
    std::string first;
    std::ifstream in(name);
    std::getline(in, first);
    bool under_tmp = name.rfind("/tmp/tesvan", 0) == 0;
    unlink(name.c_str());
    return done(status_text(st) + (under_tmp ? " in tmp: " : " elsewhere: ") + first);
}

int copy(int) {
    return done("copy " + std::to_string(cat_copy(value("RUN_OUT"), value("RUN_IN"))));
}

int exec(int) {
    word_list argv("RUN_ARGV");
    const char *out = value("RUN_OUT");
    int r = out ? exec_wait_to(argv.argv.data(), out) : exec_wait(argv.argv.data());
    return done("exec " + std::to_string(r));
}

int run_demo_mode(int argc, char **) {
    return argc == 1 ? START_FULL : START_USAGE;
}

} // namespace

menu_action handler_table[] = {run,       scan, full, line_wait,  line_full, line_scan,
                               line_temp, copy, exec, menu_leave, menu_back, nullptr};

int main(int argc, char **argv) {
    set_print_command(value("DEMO_PRINT"));
    if (const char *formatter = value("DEMO_FORMATTER"))
        set_print_formatter(formatter);
    task_program_main(demo_task_program(run_demo_mode, ".runmenu", ".runmenu"), argc, argv);
}
