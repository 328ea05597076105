// The key reader.  Every screen reads through get_key_ex, which carries out
// the pending exit and interrupt requests, runs the clock tick and the idle
// call-back between keys, suspends on the stop key and filters the hot keys.
// Signal handlers only set flags; everything they ask for happens here.
#include "framework/keys.h"

#include "framework/alarm.h"
#include "framework/app_start.h"
#include "framework/colour.h"
#include "framework/fatal.h"
#include "framework/help.h"
#include "framework/print_screen.h"
#include "framework/snapshot.h"
#include "framework/soft_labels.h"
#include "framework/term_input.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <utility>

unsigned char exit_request = 0;
int menu_at_top_level = 0;
int menu_runs = 0;

namespace {

int pushed_key = 0;
unsigned char interrupt_request = 2;

fkey_handler_fn slots[10] = {};
unsigned slot_mask = 0x3ff; // bit n-1 enables slot n

int (*menu_quit_key_hook)() = nullptr;
WINDOW *(*menu_line_hook)() = nullptr;
WINDOW *(*menu_desc_hook)() = nullptr;

int idle_count = 0;
bool reader_idle = false;

// Reads that keep failing for another reason than a signal mean the
// terminal is gone: hang up rather than spin.
constexpr int failures_before_hangup = 1000;

// Counts a read that failed for another reason than a signal; at the limit
// the terminal is taken as gone.
void note_failed_read(int &failures) {
    if (++failures < failures_before_hangup)
        return;
    failures = 0;
    raise(SIGHUP);
    // Hang-ups ignored: end the program rather than spin on a dead terminal.
    ap_end_clear();
    std::exit(1);
}

bool slot_on(int slot) {
    return slot >= 1 && slot <= 10 && (slot_mask & (1u << (slot - 1))) && slots[slot - 1];
}

// One attempt of the lower layer; -1 with errno when it failed.
int read_attempt(WINDOW *win, mouse_shape_fn shape, int motion) {
    errno = 0;
    return key_or_mouse(win, shape, motion);
}

// Reads until a key arrives or the interrupt flag is set (then -1).
int read_one(WINDOW *win, mouse_shape_fn shape, int motion) {
    int failures = 0;
    for (;;) {
        int key = read_attempt(win, shape, motion);
        int err = errno;
        if (ap_suspend_flag)
            ap_suspend();
        if (key >= 0)
            return key;
        if (ap_interrupt_flag)
            return -1;
        if (err == EINTR) {
            failures = 0;
            // Only the minute alarm counts as an idle minute.
            bool alarm_break = alarm_tick_pending();
            if (alarm_break && idle_handler() && !reader_idle && ++idle_count >= idle_limit()) {
                alarm_stop();
                alarm_fn idle = idle_handler();
                // The tick that broke the read is the one that made it idle.
                alarm_clear_pending();
                reader_idle = true;
                idle();
                continue;
            }
            if (!reader_idle)
                alarm_run_pending();
            else
                alarm_clear_pending(); // the clock stays idle until a key
            continue;
        }
        note_failed_read(failures);
    }
}

// A window's cells and its drawing attributes and colour, kept while the
// label menu draws over it and put back afterwards.
class window_look {
  public:
    explicit window_look(WINDOW *win) : win_(win), copy_(dupwin(win)) {
        wattr_get(win, &attrs_, &pair_, nullptr);
    }
    ~window_look() {
        if (copy_)
            delwin(copy_);
    }
    window_look(const window_look &) = delete;
    window_look &operator=(const window_look &) = delete;
    void put_back() {
        if (copy_)
            overwrite(copy_, win_);
        wattr_set(win_, attrs_, pair_, nullptr);
    }

  private:
    WINDOW *win_;
    WINDOW *copy_;
    attr_t attrs_ = 0;
    short pair_ = 0;
};

void draw_labels(WINDOW *win, int first, int last) {
    if (!(1 <= first && first <= last && last <= 10)) {
        std::fprintf(stderr, "get: internal error: %s\n", "1 <= first && first <= last && last <= 10");
        ap_end_clear();
        std::exit(1);
    }
    werase(win);
    set_window_colour(win, prompt_window);
    wmove(win, 0, 0);
    for (int n = first; n <= last; ++n) {
        const char *text = n <= 8 ? fkey_label(n) : "";
        if (!text || !*text) {
            wprintw(win, "%12s", "");
            continue;
        }
        wprintw(win, " %d=", n % 10);
        wattron(win, highlight_attr());
        wprintw(win, "%-8.8s", text);
        wattroff(win, highlight_attr());
        waddch(win, ' ');
    }
    wnoutrefresh(win);
}

} // namespace

void key_set_menu_hooks(int (*quit_key)(), WINDOW *(*line_window)(), WINDOW *(*desc_window)()) {
    menu_quit_key_hook = quit_key;
    menu_line_hook = line_window;
    menu_desc_hook = desc_window;
}

int fkey_menu() {
    WINDOW *line = menu_line_hook ? menu_line_hook() : nullptr;
    WINDOW *desc = menu_desc_hook ? menu_desc_hook() : nullptr;
    if (!line || !desc)
        return FK_F0;
    int was = alarm_stop();
    WINDOW *snap = scr_save();
    // The labels are drawn into the menu windows: keep what they held.
    window_look line_look(line), desc_look(desc);
    draw_labels(line, 1, 4);
    draw_labels(desc, 5, 8);
    doupdate();
    int key;
    for (int failures = 0;;) {
        key = read_attempt(nullptr, nullptr, 0);
        int err = errno;
        if (ap_suspend_flag)
            ap_suspend();
        if (key > 0 || ap_interrupt_flag)
            break;
        if (err == EINTR)
            failures = 0;
        else
            note_failed_read(failures);
    }
    line_look.put_back();
    desc_look.put_back();
    scr_restore(snap);
    alarm_restart(was);
    if (key >= '1' && key <= '9')
        return fw_key_translate(KEY_F(key - '0'));
    if (key == '0')
        return fw_key_translate(KEY_F(10));
    return key;
}

int get_key_ex(WINDOW *win, mouse_shape_fn shape, int motion, key_filter_fn filter) {
    if (ap_input_paused())
        ap_input_resume();
    errno = 0;
    for (;;) {
        if (exit_request && !menu_runs) {
            exit_request = 0;
            return FK_CANCEL;
        }
        if (exit_request) {
            if (!menu_at_top_level)
                return FK_CANCEL;
            int request = exit_request;
            exit_request = 0;
            if (request == 1)
                return menu_quit_key_hook ? menu_quit_key_hook() : FK_CANCEL;
            if (request == 3)
                return FK_CANCEL;
        }
        alarm_run_pending();
        int key;
        if (pushed_key) {
            key = pushed_key;
            pushed_key = 0;
        } else {
            key = read_one(win, shape, motion);
        }
        if (reader_idle) {
            reader_idle = false;
            alarm_restart(1);
            alarm_tick_now();
        }
        idle_count = 0;
        if (prompt_pending())
            prompt_clear_pending();
        if (key == FK_F0)
            key = fkey_menu();
        if (key == FK_MOUSE_CANCEL)
            key = FK_CANCEL;
        else if (key == FK_MOUSE_ACCEPT)
            key = FK_RETURN;
        if (ap_interrupt_flag) {
            // With no menu to unwind to, this cancel is all the interrupt asks.
            exit_request = menu_runs ? interrupt_request : 0;
            ap_interrupt_flag = 0;
            return FK_CANCEL;
        }
        if (filter && filter(key))
            continue;
        return key;
    }
}

int get_key() {
    return get_key_ex(nullptr, nullptr, 0, hot_key_filter);
}
int get_wkey(WINDOW *win) {
    return get_key_ex(win, nullptr, 0, hot_key_filter);
}
int get_wkey_track(WINDOW *win) {
    return get_key_ex(win, nullptr, 1, hot_key_filter);
}
int get_wkey_shape(WINDOW *win, mouse_shape_fn shape) {
    return get_key_ex(win, shape, 0, hot_key_filter);
}
int get_key_raw() {
    return get_key_ex(nullptr, nullptr, 0, nullptr);
}

void unget_key(int key) {
    pushed_key = key;
}

void set_exit_request(int flag) {
    interrupt_request = flag ? 1 : 2;
}
void set_cancel_request() {
    interrupt_request = 3;
}

void set_fkey_handler(int slot, fkey_handler_fn fn) {
    if (slot >= 1 && slot <= 10)
        slots[slot - 1] = fn;
}

void enable_fkey_handler(int slot, int on) {
    if (slot < 1 || slot > 10)
        return;
    if (on)
        slot_mask |= 1u << (slot - 1);
    else
        slot_mask &= ~(1u << (slot - 1));
}

int hot_key_filter(int key) {
    switch (key) {
    case FK_PRINT:
        print_screen();
        return 1;
    case FK_REFRESH: {
        int y, x;
        getyx(curscr, y, x);
        wrefresh(curscr);
        ap_goto(y, x);
        return 1;
    }
    case FK_HELP:
        if (slot_on(1)) {
            slots[0]();
            return 1;
        }
        if (help_busy())
            return 0;
        {
            int was = alarm_stop();
            hp_show();
            alarm_restart(was);
        }
        return 1;
    case FK_EVENT:
        return event_handler() != nullptr;
    case FK_EXIT:
        if (slot_on(2))
            return slots[1]();
        exit_request = 1;
        return 1;
    default:
        if (key >= FK_F(3) && key <= FK_F(10)) {
            int slot = key - FK_F0;
            if (slot_on(slot))
                return slots[slot - 1]();
        }
        return 0;
    }
}
