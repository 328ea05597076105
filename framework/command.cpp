// Running commands in a child with the user's real identity, and the shell
// escape's hand-over of the screen.  Deliberately, a command run without a
// shell is looked for along PATH only, never in the current directory, and
// every child (these commands, the spelling program, the print pipes) closes
// every inherited descriptor above 2, starts with every signal at its default
// and none blocked, and checks each privilege drop, so a failed drop never
// runs the command with more rights.

#include "framework/command.h"

#include <curses.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "framework/alarm.h"
#include "framework/app_start.h"
#include "framework/colour.h"
#include "framework/dates.h"
#include "framework/keys.h"
#include "framework/lib_path.h"
#include "framework/line_editor.h"
#include "framework/menu_engine.h"
#include "framework/messages.h"
#include "framework/mouse.h"
#include "framework/snapshot.h"
#include "framework/soft_labels.h"
#include "platform/regular_open.h"
#include "platform/sys_path.h"
#include "platform/user_db.h"

namespace {

constexpr const char *default_shell = "/bin/sh";
constexpr const char *default_path = "/bin:/usr/bin";

bool is_executable_file(const char *path) {
    struct stat st;
    return path && *path && stat(path, &st) == 0 && S_ISREG(st.st_mode) && access(path, X_OK) == 0;
}

std::vector<std::string> split_blanks(const std::string &text) {
    std::vector<std::string> words;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t b = text.find_first_not_of(" \t", pos);
        if (b == std::string::npos)
            break;
        size_t e = text.find_first_of(" \t", b);
        words.push_back(text.substr(b, e == std::string::npos ? std::string::npos : e - b));
        pos = e == std::string::npos ? text.size() : e;
    }
    return words;
}

// Everything after fork in the child: only async-signal-safe calls, on data
// prepared before the fork.
[[noreturn]] void child(const child_setup &setup, const std::vector<const char *> &paths, char *const argv[],
                        int ignore_alarm) {
    if (!setup.apply())
        _exit(127);
    if (ignore_alarm)
        ap_install_handler(SIGALRM, SIG_IGN);
    for (const char *p : paths)
        execv(p, argv);
    _exit(127);
}

// The real user's groups as the host's databases list them: the primary
// group first, then every group that names the user as a member.
std::vector<gid_t> real_user_groups() {
    std::vector<gid_t> out{getgid()};
    auto pw = pw_by_uid(getuid());
    if (!pw)
        return out;
    if (pw->gid.known)
        out[0] = pw->gid.value;
    std::vector<group_entry> groups;
    if (!gr_read_file(sys_path("/etc/group"), groups))
        return out;
    for (const group_entry &g : groups) {
        if (!g.gid.known || std::find(out.begin(), out.end(), g.gid.value) != out.end())
            continue;
        if (std::find(g.members.begin(), g.members.end(), pw->name) != g.members.end())
            out.push_back(g.gid.value);
    }
    return out;
}

// The dispositions the waiting program changes, put back when it is done.
} // namespace

void saved_signals::set(int sig, void (*handler)(int)) {
    struct sigaction sa {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    entry e{sig, {}};
    if (sigaction(sig, &sa, &e.old) == 0)
        saved.push_back(e);
}

saved_signals::~saved_signals() {
    for (auto it = saved.rbegin(); it != saved.rend(); ++it)
        sigaction(it->sig, &it->old, nullptr);
}

child_setup::child_setup() {
    // Only a privileged parent can hold groups that are not the user's.
    if (geteuid() == 0) {
        set_groups = true;
        groups = real_user_groups();
    }
}

bool child_setup::apply() const {
    // Nothing may reach one of the parent's handlers from here on: block
    // everything while the dispositions go back to their defaults.
    sigset_t all;
    sigfillset(&all);
    sigprocmask(SIG_SETMASK, &all, nullptr);
    struct sigaction dfl;
    std::memset(&dfl, 0, sizeof dfl);
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    for (int sig = 1; sig < NSIG; ++sig)
        if (sig != SIGKILL && sig != SIGSTOP)
            sigaction(sig, &dfl, nullptr); // the C library refuses its own few; they need nothing

    if (close_range(3, ~0U, 0) != 0) {
        long max = sysconf(_SC_OPEN_MAX);
        for (long fd = 3; fd < (max > 0 ? max : 1024); ++fd)
            close(static_cast<int>(fd));
    }
    // Groups first: after setuid a root parent's child could no longer
    // change them.
    if (set_groups && setgroups(groups.size(), groups.data()) != 0)
        return false;
    if (setgid(getgid()) != 0 || setuid(getuid()) != 0)
        return false;
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    return true;
}

std::vector<std::string> command_candidates(const std::string &word, const char *path) {
    std::vector<std::string> out;
    if (word.empty())
        return out;
    if (word.find('/') != std::string::npos) {
        out.push_back(word);
        return out;
    }
    std::string p = path ? path : default_path;
    size_t pos = 0;
    while (pos <= p.size()) {
        size_t c = p.find(':', pos);
        std::string entry = p.substr(pos, c == std::string::npos ? std::string::npos : c - pos);
        // An empty entry would mean the current directory: skipped.
        if (!entry.empty())
            out.push_back(entry + "/" + word);
        if (c == std::string::npos)
            break;
        pos = c + 1;
    }
    return out;
}

std::string user_shell() {
    const char *sh = std::getenv("SHELL");
    return is_executable_file(sh) ? sh : default_shell;
}

int run_cmd_ex(const char *text, int wait, int child_ignores_alarm, const char *shell, int split) {
    std::string cmd = text ? text : "";
    std::vector<std::string> words, candidates;
    if (split) {
        words = split_blanks(cmd);
        if (!words.empty())
            candidates = command_candidates(words[0], std::getenv("PATH"));
    } else {
        candidates.push_back(shell && *shell ? shell : default_shell);
        words = {candidates[0], "-c", cmd};
    }
    std::vector<char *> argv;
    for (auto &w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    std::vector<const char *> paths;
    for (auto &c : candidates)
        paths.push_back(c.c_str());

    child_setup setup;
    int alarm_was = wait ? alarm_stop() : 0;
    ap_input_pause();
    std::fflush(stdout); // nothing of ours may come out after the child's output
    std::fflush(stderr);

    pid_t pid = fork();
    if (pid < 0) {
        alarm_restart(alarm_was);
        return -1;
    }
    if (pid == 0)
        child(setup, paths, argv.data(), child_ignores_alarm);
    if (!wait)
        return 0;

    int status = -1;
    {
        saved_signals sigs;
        sigs.set(SIGINT, SIG_IGN);
        sigs.set(SIGQUIT, SIG_IGN);
        sigs.set(SIGALRM, SIG_IGN);
        sigs.set(SIGUSR1, SIG_IGN);
        // Out of screen mode the user may stop the command with job control.
        if (!ap_in_screen_mode()) {
            sigs.set(SIGTSTP, SIG_DFL);
            sigs.set(SIGCONT, SIG_DFL);
        }
        for (;;) {
            int st = 0;
            pid_t r = waitpid(pid, &st, 0);
            if (r == pid) {
                status = st;
                break;
            }
            if (r < 0 && errno != EINTR)
                break;
            if (ap_suspend_flag)
                ap_suspend();
        }
    }
    if (alarm_was) {
        alarm_restart(alarm_was);
        alarm(1); // the clock is redrawn at once; the handler re-arms for the minute
    }
    return status;
}

int run_cmd(const char *text, int wait, int child_ignores_alarm) {
    return run_cmd_ex(text, wait, child_ignores_alarm, default_shell, 0);
}

int run_cmd_user_shell(const char *text, int wait, int child_ignores_alarm) {
    std::string sh = user_shell();
    return run_cmd_ex(text, wait, child_ignores_alarm, sh.c_str(), 0);
}

int run_cmd_path(const char *text, int wait, int child_ignores_alarm) {
    return run_cmd_ex(text, wait, child_ignores_alarm, nullptr, 1);
}

int shell_allowed(const char *login) {
    std::string path = lib_dir() + "/allowshell";
    std::FILE *fp = fopen_regular(path.c_str(), "r");
    if (!fp)
        return errno == ENOENT || errno == ENOTDIR ? 1 : 0;
    std::string name = login ? login : "";
    int allowed = 0;
    char *buf = nullptr;
    size_t cap = 0;
    ssize_t len;
    while (!allowed && (len = getline(&buf, &cap, fp)) >= 0) {
        // The whole line, blanks around it aside, must be the name: a long
        // line is never cut into pieces that could each match, and a line
        // with a NUL in it matches nothing.
        if (std::strlen(buf) != static_cast<size_t>(len))
            continue;
        allowed = !name.empty() && name == trim_blanks(buf);
    }
    std::free(buf);
    std::fclose(fp);
    return allowed;
}

void shell_run_screen(const char *line) {
    char labels[fkey_count][fkey_width + 1];
    fkey_save(labels);
    for (int n = 1; n <= 8; ++n)
        fkey_set_label(n, "");
    clear();
    refresh();
    ap_goto(LINES - 1, 0);

    ap_input_pause();
    ap_shell_mode();
    ap_console_restore();
    ap_cursor_on();
    std::fputs("\n\n", stdout);
    std::fflush(stdout);

    int alarm_was = alarm_stop();
    run_cmd_user_shell(line, 1, 1);

    std::fputs("\n\n", stdout);
    std::fflush(stdout);
    if (!ap_mouse_active)
        ap_cursor_off();
    ap_screen_mode();

    static WINDOW *bottom = nullptr;
    if (!bottom)
        bottom = newwin(1, COLS, LINES - 1, 0);
    if (bottom) {
        werase(bottom);
        wattron(bottom, highlight_attr());
        const char *msg = msg_get(6, 0);
        waddnstr(bottom, msg ? msg : "", COLS - 1);
        wattroff(bottom, highlight_attr());
        wrefresh(bottom);
    }
    get_key_raw();
    // The terminal still shows the command's output, which curses knows
    // nothing of: the caller's snapshot must repaint every cell.
    clearok(curscr, TRUE);

    fkey_restore(labels);
    fkey_refresh();
    alarm_restart(alarm_was);
}

namespace {
// The command line used last; an empty or cancelled line leaves it as it is.
std::string last_command;
constexpr int command_max = 128;
} // namespace

int shell_escape(menu_state *state) {
    if (!shell_allowed(ap_user.login.c_str())) {
        beep();
        return FK_NONE;
    }
    WINDOW *line = menu_state_line_window(state);
    WINDOW *desc = menu_state_desc_window(state);
    if (!line || !desc) {
        beep();
        return FK_NONE;
    }
    int y = 0, x = 0;
    getsyx(y, x);
    int alarm_was = alarm_stop();
    werase(line);
    werase(desc);
    const char *hint = msg_get(3, 0);
    mvwaddnstr(desc, 0, 0, hint ? hint : "", getmaxx(desc));
    wnoutrefresh(line);
    wnoutrefresh(desc);
    doupdate();

    char buf[command_max + 1];
    el_state ed;
    el_init(&ed, line, buf, sizeof buf, last_command.c_str(), "!", -1, 1);
    int key = el_run(&ed);
    el_release(&ed);
    if ((key == FK_RETURN || key == FK_COMMAND) && buf[0]) {
        last_command = buf;
        WINDOW *snap = scr_save();
        shell_run_screen(buf);
        scr_restore(snap);
    }
    alarm_restart(alarm_was);
    setsyx(y, x);
    doupdate();
    return key;
}

std::string shell_quote(const std::string &text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'')
            out += "'\\''";
        else
            out.push_back(c);
    }
    out.push_back('\'');
    return out;
}
