// Mouse and event-queue input.  Where the platform's event queue exists the
// keyboard and pointer are read through it and pointer events become the
// framework's mouse codes; this host has none, so ap_mouseinit fails and the
// terminal path stays in place.  The X-terminal window controls, the pause
// and resume around child commands and key_or_mouse work either way.
#include "framework/mouse.h"

#include "framework/alarm.h"
#include "framework/app_start.h"
#include "framework/term_input.h"
#include "platform/event_queue.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <deque>
#include <string>

// The read hook stores a record here just before it returns 1000, and key_or_mouse looks here when
// it sees that code. The next such event overwrites it.
fw_event key_event;
int mouse_row = 0, mouse_col = 0;

namespace {

bool paused = false;
key_read_hooks saved_hooks{};
bool hooks_saved = false;
int saved_stdin_flags = -1;
// Screen size at the latest xterm_enter, which xterm_set_window sends back for a null record.
int entered_cols = 0, entered_rows = 0;
bool xterm_mode_entered = false;

// Pointer rectangle and scale.
int rect_col0 = 0, rect_col1 = 79, rect_row0 = 0, rect_row1 = 24;
int div_x = 9, div_y = 7, multi_ms = 350;
// Kept as fractions so that small movements add up: with div_x 9, a dx of 5 gives 0.56 and stays
// in column 0, a second 5 gives 1.11 and reports column 1.
double pos_col = 0, pos_row = 0;
int last_shape = -1;
// Code of the press still waiting for its release (508 to 510), 0 when there is none; while set it
// also holds back 507.
int remembered_button = 0;
// Far enough in the past that a first press at time 0 does not count as a repeat.
long last_press_time = -100000;

std::deque<unsigned char> key_bytes; // bytes taken from keyboard events (up to 80)
constexpr size_t key_bytes_max = 80;

bool in_window(WINDOW *win, int row, int col) {
    // No window stands for the whole screen, so any position counts as inside.
    if (!win)
        return true;
    int top, left, rows, cols;
    getbegyx(win, top, left);
    getmaxyx(win, rows, cols);
    return row >= top && row < top + rows && col >= left && col < left + cols;
}

// An event of the queue as the framework's record; false when it gives none.
bool event_record(const ev_event &ev, fw_event &rec) {
    rec = fw_event{};
    rec.time = ev.time;
    switch (ev.type) {
    case EV_BUTTON:
        // A press is a repeat when it follows the previous press, itself perhaps a repeat, by less
        // than multi_ms. With 350, presses at 1000, 1300 and 1600 give button, multiple, multiple.
        // A release has no buttons set, so it stays a button record with state 0.
        if (ev.buttons && ev.time - last_press_time < multi_ms) {
            rec.kind = ev_kind_multiple;
        } else {
            rec.kind = ev_kind_button;
            rec.state = ev.buttons;
        }
        if (ev.buttons)
            last_press_time = ev.time;
        return true;
    case EV_REL: {
        int old_col = static_cast<int>(pos_col), old_row = static_cast<int>(pos_row);
        pos_col += static_cast<double>(ev.dx) / div_x;
        // The divisor is negated because rows count downwards: with div_y 7, a dy of 14 moves the
        // pointer two rows up.
        pos_row += static_cast<double>(ev.dy) / -div_y;
        // Clamping the stored position, not just the reported one, keeps movement past an edge
        // from piling up and having to be undone on the way back.
        if (pos_col < rect_col0)
            pos_col = rect_col0;
        if (pos_col > rect_col1)
            pos_col = rect_col1;
        if (pos_row < rect_row0)
            pos_row = rect_row0;
        if (pos_row > rect_row1)
            pos_row = rect_row1;
        // Movement within one cell gives no record, but the fraction gained stays in pos_col and
        // pos_row.
        if (static_cast<int>(pos_col) == old_col && static_cast<int>(pos_row) == old_row)
            return false;
        rec.kind = ev_kind_position;
        rec.col = static_cast<int>(pos_col);
        rec.row = static_cast<int>(pos_row);
        return true;
    }
    case EV_ABS:
        // Here x and y are taken as screen cells without scaling and compared with the position
        // mouse_track last stored.
        if (ap_xterm_kind() == 2) {
            if (ev.x == mouse_col && ev.y == mouse_row)
                return false;
            rec.kind = ev_kind_position;
            rec.col = ev.x;
            rec.row = ev.y;
            return true;
        }
        [[fallthrough]];
    default:
        rec.kind = ev_kind_other;
        return true;
    }
}

// The byte reader while the mouse is active.
int event_read_byte(int block) {
    // Gives a key byte, 1000 for a record left in key_event, -2 when a non-blocking call finds
    // nothing after the escape delay, or -1 on failure. Bytes already queued go out before another
    // event is read.
    for (;;) {
        if (!key_bytes.empty()) {
            int b = key_bytes.front();
            key_bytes.pop_front();
            return b;
        }
        if (ev_count() <= 0) {
            if (!block) {
                key_read_hooks terminal = key_terminal_hooks();
                terminal.wait_ms(tgetch_get_esc_delay());
                if (ev_count() <= 0)
                    return -2;
            } else if (ev_block() < 0) {
                return -1;
            }
        }
        ev_event ev;
        if (ev_read(&ev) < 0)
            return -1;
        if (ev.type == EV_KEY) {
            // Keys arrive here as events, so the interrupt and quit characters are checked by hand
            // against the terminal's current settings. With ISIG off, or the settings unreadable,
            // they pass as ordinary bytes.
            termios t{};
            bool have_modes = tcgetattr(0, &t) == 0;
            for (int i = 0; i < ev.count && i < static_cast<int>(sizeof ev.bytes); ++i) {
                unsigned char c = ev.bytes[i];
                if (have_modes && (t.c_lflag & ISIG) && (c == t.c_cc[VINTR] || c == t.c_cc[VQUIT])) {
                    key_bytes.clear();
                    kill(getpid(), c == t.c_cc[VINTR] ? SIGINT : SIGQUIT);
                    // Set after kill, so that the caller sees an interrupted read whatever the
                    // signal handling did to errno.
                    errno = EINTR;
                    return -1;
                }
                // Bytes beyond the limit are dropped, but the loop runs on so that a later
                // interrupt character still takes effect.
                if (key_bytes.size() < key_bytes_max)
                    key_bytes.push_back(c);
            }
            continue;
        }
        fw_event rec;
        if (event_record(ev, rec)) {
            key_event = rec;
            return 1000; // passes the sequence stages untouched
        }
    }
}
int event_timed_read() {
    return event_read_byte(0);
}
int event_typeahead() {
    return !key_bytes.empty() || ev_count() > 0;
}
int event_pending() {
    // Adds bytes to events, so it is an estimate: a key event holding several bytes counts as one,
    // and a negative event count as none.
    return static_cast<int>(key_bytes.size()) + (ev_count() > 0 ? ev_count() : 0);
}
void event_wait_ms(int ms) {
    // Must go to the terminal's own hook: the installed wait_ms is this function and would call
    // itself.
    key_terminal_hooks().wait_ms(ms);
}

void set_shape(int shape) {
    // mouse_track asks for a shape on every position, so an unchanged one is not sent again.
    if (shape == last_shape)
        return;
    last_shape = shape;
    xterm_pointer_shape(shape);
}

} // namespace

int mouse_event_record(const ev_event &ev, fw_event &rec) {
    // Works on the same pointer position and last press time as the reader, so a call here affects
    // later events.
    return event_record(ev, rec) ? 1 : 0;
}

int ap_mouseinit() {
    // Whatever hooks are installed at this moment are the ones ap_input_pause puts back.
    saved_hooks = key_get_hooks();
    hooks_saved = true;
    if (ap_xterm_kind() == 1)
        return 0;
    if (ev_init() < 0) {
        ap_input_error = 1;
        return 0;
    }
    int mask = ev_mask_framework;
    if (ev_open(&mask) < 0) {
        ap_input_error = 2;
        return 0;
    }
    // ev_open may change the mask; anything but the full set is refused and the queue closed
    // again. The hooks are replaced only after this last check, so a failed start leaves the
    // terminal path untouched.
    if (mask != ev_mask_framework) {
        ap_input_error = 3;
        ev_close();
        return 0;
    }
    key_read_hooks h = saved_hooks;
    h.read_byte = event_read_byte;
    h.timed_read = event_timed_read;
    h.typeahead = event_typeahead;
    h.pending = event_pending;
    h.wait_ms = event_wait_ms;
    key_set_hooks(h);
    ap_mouse_active = true;
    if (ap_xterm_kind() == 2)
        term_send("\033[11n");
    return 1;
}

void ap_mouseoff() {
    if (!ap_mouse_active)
        return;
    ev_close();
    ap_mouse_active = false;
    if (ap_xterm_kind() == 2)
        term_send("\033[10n");
}

void ap_input_pause() {
    if (paused)
        return;
    paused = true;
    if (ap_xterm_kind())
        xterm_leave();
    if (ap_mouse_active) {
        ap_mouseoff();
        if (ap_xterm_kind() == 2) {
            // O_NONBLOCK belongs to the open file, which a child shares through its inherited
            // descriptor; left on, the child's reads could fail with EAGAIN instead of waiting.
            saved_stdin_flags = fcntl(0, F_GETFL);
            if (saved_stdin_flags >= 0)
                fcntl(0, F_SETFL, saved_stdin_flags & ~O_NONBLOCK);
        }
        if (hooks_saved)
            key_set_hooks(saved_hooks);
    }
    // The child gets the keys in their ordinary (cursor) mode.
    key_transmit(0);
}

void ap_input_resume() {
    if (!paused)
        return;
    paused = false;
    key_transmit(1);
    if (ap_xterm_kind())
        xterm_enter();
    // Tests the wish for a mouse, since the pause has cleared ap_mouse_active. Error 13 replaces
    // the more exact code ap_mouseinit has set.
    if (ap_mouse_wanted && !ap_mouseinit())
        ap_input_error = 13;
}

int ap_input_paused() {
    return paused;
}

int xterm_enter() {
    if (!ap_xterm_kind()) {
        ap_input_error = 12;
        return 0;
    }
    term_send("\033[7n");
    xterm_mode_entered = true;
    entered_cols = COLS;
    entered_rows = LINES;
    return 1;
}

int xterm_leave() {
    if (!ap_xterm_kind()) {
        ap_input_error = 12;
        return 0;
    }
    term_send("\033[8n");
    xterm_mode_entered = false;
    return 1;
}

int xterm_tracking(int on) {
    if (ap_xterm_kind() != 2) {
        ap_input_error = 12;
        return 0;
    }
    term_send(on ? "\033[11n" : "\033[10n");
    return 1;
}

int xterm_pointer_shape(int shape) {
    if (ap_xterm_kind() != 2) {
        ap_input_error = 12;
        return 0;
    }
    char buf[32];
    std::snprintf(buf, sizeof buf, "\033[=%dX", shape);
    term_send(buf);
    return 1;
}

int xterm_request_report() {
    if (!ap_xterm_kind()) {
        ap_input_error = 12;
        return 0;
    }
    // xterm_leave clears the flag, so a request after it enters the mode again first.
    if (!xterm_mode_entered)
        xterm_enter();
    term_send("\033[9n");
    return 1;
}

int xterm_set_window(const xterm_window *w) {
    if (ap_xterm_kind() != 2) {
        ap_input_error = 12;
        return 0;
    }
    char buf[64];
    if (!w) {
        std::snprintf(buf, sizeof buf, "\033[=%d;%d=", entered_cols, entered_rows);
        term_send(buf);
        term_send("\033[=>");
        term_send("\033[=<");
        term_send("\033]2;doderiz\a");
        term_send("\033]1;doderiz\a");
        return 1;
    }
    // A zero in either number drops both: 80 and 24 with '>' send "=80;24>", while 80 and 0 send
    // "=>", as the null record does.
    auto pair = [&](int a, int b, char end) {
        if (a == 0 || b == 0)
            std::snprintf(buf, sizeof buf, "\033[=%c", end);
        else
            std::snprintf(buf, sizeof buf, "\033[=%d;%d%c", a, b, end);
        term_send(buf);
    };
    pair(w->min_cols, w->min_rows, '>');
    pair(w->max_cols, w->max_rows, '<');
    // A negative number in either field leaves the window's size alone.
    if (w->cols >= 0 && w->rows >= 0) {
        std::snprintf(buf, sizeof buf, "\033[=%d;%d=", w->cols, w->rows);
        term_send(buf);
    }
    // Titles are cut at 511 characters.
    std::string icon = std::string(w->icon_title ? w->icon_title : "").substr(0, 511);
    std::string title = std::string(w->window_title ? w->window_title : "").substr(0, 511);
    // Sequence 0 sets icon and window title together. Null titles have become empty strings by
    // now, so two nulls take this path too.
    if (icon == title) {
        term_send(("\033]0;" + title + "\a").c_str());
    } else {
        term_send(("\033]1;" + icon + "\a").c_str());
        term_send(("\033]2;" + title + "\a").c_str());
    }
    return 1;
}

int vt_process_mode() {
    // No virtual terminals to switch between on this host.
    ap_input_error = 4;
    return 0;
}

void mouse_set_rectangle(int col0, int col1, int row0, int row1, int xdiv, int ydiv, int interval_ms) {
    rect_col0 = col0;
    rect_col1 = col1;
    rect_row0 = row0;
    rect_row1 = row1;
    // event_record divides by these, so zero or less becomes 1.
    div_x = xdiv > 0 ? xdiv : 1;
    div_y = ydiv > 0 ? ydiv : 1;
    multi_ms = interval_ms;
}

int mouse_track(WINDOW *win, mouse_shape_fn shape, const fw_event *ev) {
    if (!ev)
        return 0;
    // Stored even when outside the window: key_or_mouse tests a release against this position, as
    // button records carry none.
    mouse_row = ev->row;
    mouse_col = ev->col;
    bool inside = in_window(win, ev->row, ev->col);
    if (ap_xterm_kind() == 2) {
        if (!inside)
            set_shape(1);
        else
            set_shape(shape ? shape(win, ev->row, ev->col) : 69);
    } else if (ap_mouse_active) {
        move(ev->row, ev->col);
        refresh();
    }
    return inside;
}

int key_or_mouse(WINDOW *win, mouse_shape_fn shape, int motion) {
    for (;;) {
        int c = key_read_by_mode();
        if (c != 1000)
            return c;
        // A copy, so that a read made by a call-back cannot change the record being handled.
        const fw_event rec = key_event;
        switch (rec.kind) {
        // A press is just remembered; its code is returned on release, so state 1 followed by 0
        // gives 508. Repeated presses arrive as another kind and are skipped, so a quick double
        // click gives one code.
        case ev_kind_button:
            if (rec.state == 1)
                remembered_button = 508;
            else if (rec.state == 2)
                remembered_button = 509;
            else if (rec.state == 4)
                remembered_button = 510;
            else if (rec.state == 0 && remembered_button) {
                int code = remembered_button;
                // Cleared before the window test, so a release outside drops the click for good.
                remembered_button = 0;
                if (in_window(win, mouse_row, mouse_col))
                    return code;
            }
            break;
        case ev_kind_position:
            // mouse_track comes first in the condition so that position and pointer shape follow
            // the mouse even when 507 is not wanted.
            if (mouse_track(win, shape, &rec) && !remembered_button && motion)
                return 507;
            break;
        case ev_kind_report:
            // The handler, if one is set, has finished by the time the caller sees 506.
            if (alarm_fn f = event_handler())
                f();
            return 506;
        default:
            break; // multiple presses and other events mean nothing to the reader
        }
    }
}
