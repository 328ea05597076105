// A program running in a pseudo-terminal, with its screen read through libvterm.
//
// Screen tests start a program, wait for what they expect to appear (always
// with a timeout, never a bare sleep), type keys and read back rows, cells,
// attributes, colours and the cursor.  On a timeout the failure message shows
// the whole screen.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace testsupport {

using namespace std::chrono_literals;

// How long a wait lasts when the test does not say: generous, because tests
// run in parallel on a loaded machine under the sanitizers.
inline constexpr std::chrono::milliseconds default_wait = 15s;

struct cell_attrs {
    bool bold = false;
    bool underline = false;
    bool reverse = false; // standout on xterm
    bool blink = false;
    bool alt_charset = false; // not reported by libvterm; always false
    int fg = -1;              // palette index, -1 for the default colour
    int bg = -1;
};

struct launch_options {
    std::vector<std::string> argv;            // argv[0] is the program path
    std::map<std::string, std::string> env;   // the whole environment (see Sandbox::env)
    std::string cwd;                          // empty: the test's own
    int rows = 25;
    int cols = 80;
    std::string term = "xterm";              // TERM for the child; "" leaves env's value
};

class Terminal {
public:
    explicit Terminal(const launch_options &opts);
    ~Terminal(); // kills the child if it still runs
    Terminal(const Terminal &) = delete;
    Terminal &operator=(const Terminal &) = delete;

    // ---- waiting (each returns false on timeout and records a gtest failure
    //      with the screen shown, unless `quiet` is set) ----
    // Quiet waits only return false: for a test that probes whether
    // something shows up and decides itself what a timeout means.
    void set_quiet(bool quiet);
    bool wait_for_text(const std::string &text, std::chrono::milliseconds timeout = default_wait);
    bool wait_for_row(int row, const std::string &text, std::chrono::milliseconds timeout = default_wait);
    bool wait_until(const std::function<bool()> &cond, const std::string &what,
                    std::chrono::milliseconds timeout = default_wait);
    bool wait_for_gone(const std::string &text, std::chrono::milliseconds timeout = default_wait);
    // Wait for the child to exit; returns its wait status (as waitpid gives
    // it), or -1 on timeout.  Output still in the pty is read into the screen,
    // and a sanitizer report on the child's standard error fails the test.
    int wait_exit(std::chrono::milliseconds timeout = default_wait);
    // Convenience: exit status when it exited normally, 128 + n when killed by
    // signal n, -1 on timeout.
    int wait_exit_code(std::chrono::milliseconds timeout = default_wait);

    // ---- input ----
    void send(const std::string &bytes);
    // Named keys, from the terminfo strings of the TERM in use: "F0".."F12",
    // "Up", "Down", "Left", "Right", "Home", "End", "PgUp", "PgDn", "Insert",
    // "Delete", "Backspace"; and "Escape", "Return", "Tab".
    void send_key(const std::string &name);
    // The bytes a named key sends under this terminal's TERM.
    std::string key_bytes(const std::string &name) const;
    void send_signal(int sig);
    // Changes the terminal's size as a window manager would: the screen
    // keeps what fits, and the program's job gets SIGWINCH.
    void resize(int rows, int cols);

    // ---- screen ----
    // Feeds whatever output is waiting (without blocking) into the screen.
    void pump();
    std::string row_text(int row);          // trailing blanks removed
    std::string screen_text();              // all rows joined with '\n'
    cell_attrs attrs_at(int row, int col);
    std::string char_at(int row, int col);  // UTF-8 of the cell, " " for empty
    int cursor_row();
    int cursor_col();
    bool cursor_visible();
    std::string window_title(); // last title set through OSC 0/2
    // Every byte the program wrote to the terminal so far, as it came (for
    // tests of how much a key makes it send).
    const std::string &raw_output();
    std::string dump();         // the screen framed for failure messages

    // ---- the child ----
    pid_t pid() const;
    bool running();
    // Whether the program is stopped by job control (^Z, SIGTSTP, SIGSTOP)
    // and not yet continued.  It runs as the terminal's foreground job under
    // a session leader of its own, as under a login shell, so the terminal's
    // stop signals work as they do for a user.
    bool stopped();
    // Everything the child wrote to standard error (it goes to a pipe, not
    // the screen).  Read after wait_exit for the whole of it.
    std::string stderr_text();
    // The pty's terminal attributes as the child left them: valid after exit
    // as long as the Terminal lives (the master side keeps the pty open).
    termios tty_modes();
    // The attributes the pty had before the child started.
    const termios &initial_tty_modes() const;

private:
    struct impl;
    std::unique_ptr<impl> p_;
};

// Compare the fields of two termios records that say whether the terminal was
// given back as found (flags, control characters).
bool same_tty_modes(const termios &a, const termios &b, std::string *why = nullptr);

// Fails the current test when `text` holds a sanitizer report.
void expect_no_sanitizer_report(const std::string &text);

} // namespace testsupport
