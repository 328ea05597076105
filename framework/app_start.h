// Framework life cycle: start-up, shut-down, fatal signals, suspension by the
// stop key, shell and screen mode around child commands, the console's colour
// settings, the cursor helpers, and the process-wide framework state.  Signal
// handlers only set flags; the key reader does the work between keys.
#pragma once

#include <curses.h>

#include <csignal>
#include <string>

// ---- process-wide framework state -------------------------------------

// QVDEBUG present: the debug log is on and SIGQUIT, SIGSEGV and SIGTRAP keep
// their default (core-dumping) action.
extern bool ap_debug_flag;
// Starts on; QVNOCOLOR clears it; after colour start-up it says whether the
// terminal really runs in colour.
extern bool ap_colour_flag;
// The terminal is an X terminal window of the second kind: the mouse is wanted.
extern bool ap_mouse_wanted;
// ap_mouseinit succeeded (cleared again when the mouse is switched off).
extern bool ap_mouse_active;
// Set by the SIGINT handler, consumed by the key reader.
extern volatile sig_atomic_t ap_interrupt_flag;
// Set by the SIGTSTP handler, consumed by the key reader, cleared by ap_suspend.
extern volatile sig_atomic_t ap_suspend_flag;
// 1 after ap_cursor_on, 0 after ap_cursor_off.
extern bool ap_cursor_visible;

// The real user and the directories read at start-up.
struct ap_user_data {
    std::string login;  // login name of the real user id
    std::string home;   // home directory; "/" is kept as "/./"
    std::string zublib; // ZUBLIB, default "/usr/lib/zub"
    std::string qvpath; // QVPATH, default the value of HOME
    std::string term;   // TERM
};
extern ap_user_data ap_user;

// Whether ap_start got as far as starting curses (and ap_end has not ended it).
bool ap_curses_started();
// 1 while the framework holds the terminal in screen mode: curses started,
// not ended, and not handed to a child by ap_shell_mode.  While it is 0 the
// user's job control (^Z, fg) belongs to whatever runs on the terminal, so a
// waiting program gives SIGTSTP and SIGCONT their default actions.
int ap_in_screen_mode();

// Fills ap_user from the real user's password entry and the environment;
// false when the real user id has no entry.
bool ap_read_user();

// Convenience readers of the flags above.
inline bool ap_debug_mode() {
    return ap_debug_flag;
}
inline bool ap_colour_on() {
    return ap_colour_flag;
}

// ---- life cycle ---------------------------------------------------------

// Start the framework: 1 when up; 0 when the keypad set-up failed (the screen
// is already initialised) or when the mouse was wanted and could not start.
int ap_start();
// Shut down: the program's app_cleanup first (always), then the terminal.
void ap_end(int clear);
// ap_end(1): what every normal end and every fatal report uses.
void ap_end_clear();
// Stop the process on the terminal's stop key and take the screen back after.
void ap_suspend();
// Leave screen mode before a child command, and come back after it.
void ap_shell_mode();
void ap_screen_mode();
// Read and re-send the console's colour settings (not available on Linux:
// nothing is read and nothing is sent).
void ap_console_save();
void ap_console_restore();

// ---- cursor helpers -----------------------------------------------------

void ap_cursor_off(); // hides the cursor unless the mouse is active
void ap_cursor_on();
int ap_cursor_hidden();
void ap_goto(int row, int col); // physical cursor to (row, col), terminal updated
int ap_idlok(WINDOW *win, int flag);
int ap_has_ic(); // the terminal can insert and delete characters

// Calls the program's app_cleanup and nothing else.
void ap_cleanup();

// Bind F1, F2, F3, F10 and F0 to their framework codes.
void ap_default_keys();

// ---- signal handlers ----------------------------------------------------

void ap_on_fatal_signal(int sig);
void ap_on_interrupt(int sig);
void ap_on_suspend(int sig);
// (Re-)install one of the three handlers above, or SIG_DFL or SIG_IGN, with
// sigaction, without SA_RESTART so a blocking read is broken.  Only
// async-signal-safe calls: handlers and a child between fork and exec use it.
void ap_install_handler(int sig, void (*handler)(int));

// ---- program hook -------------------------------------------------------

// Supplied by every program (empty where there is nothing to free).
void app_cleanup();
