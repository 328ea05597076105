// Framework life cycle: start-up order, the signal table and its handlers,
// suspension, shell and screen mode, and the orderly shut-down that always
// runs the program's app_cleanup first.  Signals go in with sigaction and
// without SA_RESTART so that a blocking read is broken; the fatal group is a
// named list (SIGCONT and SIGCHLD are never fatal), and a fatal signal ends
// the program with status 128 plus its number after one shut-down.
#include "framework/app_start.h"

#include "framework/alarm.h"
#include "framework/colour.h"
#include "framework/debug_log.h"
#include "framework/fatal.h"
#include "framework/lib_path.h"
#include "framework/messages.h"
#include "framework/mouse.h"
#include "framework/soft_labels.h"
#include "framework/term_input.h"
#include "platform/console.h"
#include "platform/sys_path.h"
#include "platform/user_db.h"

#include <term.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

bool ap_debug_flag = false;
bool ap_colour_flag = true;
bool ap_mouse_wanted = false;
bool ap_mouse_active = false;
volatile sig_atomic_t ap_interrupt_flag = 0;
volatile sig_atomic_t ap_suspend_flag = 0;
bool ap_cursor_visible = true;
ap_user_data ap_user;

// Programs supply their own app_cleanup; this empty one only serves
// executables that have none (the unit-test programs).
__attribute__((weak)) void app_cleanup() {}

namespace {

bool curses_up = false;
bool cleanup_done = false;
// Between ap_shell_mode and ap_screen_mode.  Kept here because curses does
// not say so: isendwin() stays false after reset_shell_mode.
bool shell_mode_on = false;

// The signals whose arrival ends the program (the platform's list as far as
// this system has those signals).
const int fatal_signals[] = {SIGHUP,  SIGQUIT, SIGTRAP, SIGABRT, SIGFPE,  SIGBUS, SIGSEGV, SIGSYS,
                             SIGPIPE, SIGALRM, SIGTERM, SIGUSR1, SIGUSR2, SIGPWR, SIGURG,  SIGPOLL};

// Console colour settings, in the order they are sent back.
console_attr_record console_rec;
bool console_read = false;
const char console_letters[] = {'F', 'G', 'H', 'I', 'J', 'K', 'A'};

char stdout_buffer[1024];

// SIGWINCH is ignored, not left at its default: the process sees the same,
// but no window the framework holds is resized behind its back.  The screen
// keeps the size it started with; the refresh key repaints it whole once the
// terminal has that size again.  This curses takes an ignored SIGWINCH for
// its own as well, so it is ignored again once the screen has started.
void ignore_resizes() {
    ap_install_handler(SIGWINCH, SIG_IGN);
}

void install_signal_table() {
    for (int sig : fatal_signals)
        ap_install_handler(sig, ap_on_fatal_signal);
    ap_install_handler(SIGTSTP, ap_on_suspend);
    ap_install_handler(SIGINT, ap_on_interrupt);
    for (int sig : {SIGCHLD, SIGILL})
        ap_install_handler(sig, SIG_DFL);
    ignore_resizes();
    if (ap_debug_flag)
        for (int sig : {SIGQUIT, SIGSEGV, SIGTRAP})
            ap_install_handler(sig, SIG_DFL);
}

// Writes text and a decimal number with write(2) only: it runs in a handler.
void write_internal_error(int sig) {
    char buf[48];
    const char head[] = "Internal Error ";
    std::size_t n = sizeof head - 1;
    std::memcpy(buf, head, n);
    char digits[12];
    int d = 0;
    unsigned v = unsigned(sig);
    do {
        digits[d++] = char('0' + v % 10);
        v /= 10;
    } while (v && d < 11);
    while (d)
        buf[n++] = digits[--d];
    buf[n++] = '\n';
    ssize_t r = ::write(STDERR_FILENO, buf, n);
    (void)r;
}

void put_string_cap(const char *name) {
    if (const char *s = term_string(name)) {
        putp(s);
        std::fflush(stdout);
    }
}

// A terminal that cannot move its cursor (TERM=dumb) cannot show a screen:
// refused before anything is drawn on it.
void refuse_unaddressable_terminal() {
    if (term_string("cup"))
        return;
    endwin();
    curses_up = false;
    std::string text = "the terminal type \"" + env_or("TERM", "") +
                       "\" cannot address the cursor: a full-screen terminal is needed";
    errno = 0;
    fw_fatal(text.c_str());
}

} // namespace

bool ap_curses_started() {
    return curses_up;
}

int ap_in_screen_mode() {
    return curses_up && !shell_mode_on && !isendwin() ? 1 : 0;
}

bool ap_read_user() {
    auto pw = pw_by_uid(getuid());
    if (!pw)
        return false;
    ap_user.login = pw->name;
    // The home is a path of the host, so it lies under the host root.  A
    // home of exactly "/" is kept as "/./" so that "<home>/.<name>" never
    // turns into a "//" path.
    ap_user.home = pw->home == "/" ? sys_root() + "/./" : sys_path(pw->home);
    ap_user.zublib = env_or("ZUBLIB", "/usr/lib/zub");
    ap_user.qvpath = env_or("QVPATH", env_or("HOME", "").c_str());
    ap_user.term = env_or("TERM", "");
    return true;
}

void ap_install_handler(int sig, void (*handler)(int)) {
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    if (handler == ap_on_fatal_signal) {
        // While one fatal signal is handled the others wait; the handler
        // ends the process, so they never run.
        for (int s : fatal_signals)
            sigaddset(&sa.sa_mask, s);
        sigaddset(&sa.sa_mask, SIGINT);
        sigaddset(&sa.sa_mask, SIGTSTP);
    }
    sa.sa_flags = 0; // no SA_RESTART: the key reader must see the interruption
    sigaction(sig, &sa, nullptr);
}

void ap_on_fatal_signal(int sig) {
    static volatile sig_atomic_t shutting_down = 0;
    if (shutting_down)
        _exit(128 + sig);
    shutting_down = 1;
    ap_install_handler(sig, SIG_IGN);
    ap_end_clear();
    write_internal_error(sig);
    _exit(128 + sig);
}

void ap_on_interrupt(int) {
    // The disposition stays installed (sigaction); only the flag is set.
    ap_interrupt_flag = 1;
}

void ap_on_suspend(int) {
    // The process stops later in ap_suspend, whose endwin also puts the
    // cursor on the bottom line; no curses call is made in the handler.
    ap_install_handler(SIGTSTP, SIG_IGN);
    ap_suspend_flag = 1;
}

int ap_start() {
    std::setlocale(LC_ALL, "");

    // 1-4: console, environment switches, signals, output buffering.
    ap_console_save();
    ap_debug_flag = std::getenv("QVDEBUG") != nullptr;
    if (std::getenv("QVNOCOLOR"))
        ap_colour_flag = false;
    install_signal_table();
    std::setvbuf(stdout, stdout_buffer, _IOFBF, sizeof stdout_buffer);

    // 5-6: the user and the message strings, before the screen is touched.
    if (!ap_read_user())
        fw_fatal("could not open /etc/passwd");
    msg_lib_open();

    // 7: curses.  The terminal's description is read once, by curses; the
    // labels are decided from it before anything is drawn.
    fkey_init();
    initscr();
    ignore_resizes();
    curses_up = true;
    refuse_unaddressable_terminal();
    fkey_terminal_setup();
    untouchwin(stdscr);
    cbreak();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    fkey_defaults();

    // 8-9: keypad and the program terminal mode.
    if (ap_keypad(3) != 3) {
        if (ap_debug_flag)
            dbg_printf("ap_keypad() failed :%s\n", std::strerror(errno));
        return 0;
    }
    def_prog_mode();

    // 10: the mouse.
    int result = 1;
    ap_mouse_wanted = ap_xterm_kind() == 2;
    if (ap_mouseinit()) {
        ap_mouse_active = true;
    } else if (ap_mouse_wanted) {
        if (ap_debug_flag)
            dbg_printf("ap_mouseinit failed :%s\n", std::strerror(errno));
        result = 0;
    }

    // 11-12: default key bindings; X-terminal mode.
    ap_default_keys();
    if (ap_xterm_kind() != 0)
        xterm_leave();

    // 13: colour.
    if (ap_colour_flag) {
        // A terminal whose colour start fails runs without colour.
        ap_colour_flag = start_color() == OK && has_colors();
        if (ap_colour_flag) {
            // What no class colours keeps the terminal's own colours, and
            // every update ends in them with one short reset instead of
            // re-sending white on black.  The classes keep their pairs.
            use_default_colors();
            col_load_scheme("Quendrix", "tesvancolor");
        }
    }

    // 14: escape delay.
    int delay = tgetch_env_delay(std::getenv("MSECDELAY"));
    tgetch_esc_delay(delay);
    if (ap_debug_flag)
        dbg_printf("tgetch_esc_delay: <%d> miliseconds\n", delay);
    return result;
}

void ap_default_keys() {
    set_key_code(KEY_F(1), 356);
    set_key_code(KEY_F(2), 741);
    set_key_code(KEY_F(3), 705);
    set_key_code(KEY_F(10), 272);
    set_key_code(KEY_F(0), 272);
}

void ap_end(int clear) {
    // The program's clean-up runs once, even when curses never started and
    // even when a fatal report comes from inside it.
    if (!cleanup_done) {
        cleanup_done = true;
        app_cleanup();
    }
    if (!curses_up)
        return;
    flushinp();
    fkey_clear();
    if (clear) {
        wclear(stdscr);
        wrefresh(stdscr);
    }
    ap_cursor_on();
    if (ap_mouse_active) {
        ap_mouseoff();
        ap_mouse_active = false;
    }
    ap_keypad_end();
    endwin();
    curses_up = false;
    ap_console_restore();
}

void ap_end_clear() {
    ap_end(1);
}

void ap_cleanup() {
    app_cleanup();
}

void ap_suspend() {
    // The caller's errno (why its read broke) survives the suspension.
    int saved_errno = errno;
    // In shell mode the terminal is the child's: the program only stops
    // with it, and takes nothing back when continued.
    const bool screen = ap_in_screen_mode();
    // 1-2: leave the screen.
    int row = 0, col = 0;
    if (screen)
        getyx(curscr, row, col);
    struct sigaction ignore, old_alarm;
    std::memset(&ignore, 0, sizeof ignore);
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGALRM, &ignore, &old_alarm);
    if (screen) {
        ap_input_pause();
        fkey_clear();
        endwin();
        ap_console_restore();
    }
    std::fflush(stdout);

    // 3: stop here until continued.
    ap_install_handler(SIGTSTP, SIG_DFL);
    sigset_t tstp, old_mask;
    sigemptyset(&tstp);
    sigaddset(&tstp, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &tstp, &old_mask);
    kill(getpid(), SIGTSTP);
    sigprocmask(SIG_SETMASK, &old_mask, nullptr);

    // 4: take the screen back, repainting every cell: the terminal showed
    // something else meanwhile.
    ap_console_save();
    ap_install_handler(SIGTSTP, SIG_IGN);
    if (screen) {
        fkey_defaults();
        clearok(curscr, TRUE);
        if (ap_colour_flag)
            put_string_cap("op");
        wrefresh(curscr);
        ap_goto(row, col);
        ap_input_resume();
    }

    // 5: handlers back; the clock goes on from the next minute.
    ap_suspend_flag = 0;
    ap_install_handler(SIGTSTP, ap_on_suspend);
    sigaction(SIGALRM, &old_alarm, nullptr);
    alarm_resume();
    errno = saved_errno;
}

void ap_shell_mode() {
    ap_input_pause();
    fkey_clear();
    ap_cursor_on();
    reset_shell_mode();
    shell_mode_on = true;
    std::fflush(stdout);
}

void ap_screen_mode() {
    shell_mode_on = false;
    std::fflush(stdout);
    fkey_defaults();
    clearok(curscr, FALSE);
    reset_prog_mode();
    ap_input_resume();
}

void ap_console_save() {
    console_read = false;
    int type = console_display_type(STDIN_FILENO);
    if (type >= 0 && type != 1 && console_adapter(STDIN_FILENO) > 0) {
        console_rec = console_attr_record{};
        console_rec.size = 32;
        if (console_get_attributes(STDIN_FILENO, &console_rec) == 0)
            console_read = true;
    }
    if (!console_read)
        errno = 0;
}

void ap_console_restore() {
    if (!console_read)
        return;
    for (int i = 0; i < 7; ++i)
        std::printf("%s%d%c", "\033[=", console_rec.byte_at(12 + i), console_letters[i]);
    std::fflush(stdout);
}

void ap_cursor_off() {
    if (ap_mouse_active)
        return;
    curs_set(0);
    ap_cursor_visible = false;
}

void ap_cursor_on() {
    curs_set(1);
    ap_cursor_visible = true;
}

int ap_cursor_hidden() {
    return ap_cursor_visible ? 0 : 1;
}

void ap_goto(int row, int col) {
    if (!curses_up)
        return;
    setsyx(row, col);
    doupdate();
}

int ap_idlok(WINDOW *win, int flag) {
    if (win)
        idlok(win, flag ? TRUE : FALSE);
    return 0;
}

int ap_has_ic() {
    return has_ic() ? 1 : 0;
}
