// The mouse layer on a host without an event queue, and its event records:
// pointer movement scaled into screen cells, buttons turned into framework
// codes by key_or_mouse (fed through the input layer's read hook).
#include "framework/mouse.h"

#include "framework/app_start.h"
#include "framework/term_input.h"
#include "platform/event_queue.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>

namespace {

// A curses screen on /dev/null, for windows to test positions against.
struct null_screen {
    FILE *out = std::fopen("/dev/null", "w");
    FILE *in = std::fopen("/dev/null", "r");
    SCREEN *scr = newterm("xterm", out, in);
    ~null_screen() {
        endwin();
        delscreen(scr);
        std::fclose(out);
        std::fclose(in);
    }
};

// Records handed to the reader one by one, each as a 1000 from the byte hook.
std::deque<fw_event> script;
int scripted_read(int) {
    if (script.empty())
        return 'z'; // ends the test's read
    key_event = script.front();
    script.pop_front();
    return 1000;
}

fw_event button(int state) {
    fw_event e;
    e.kind = ev_kind_button;
    e.state = state;
    return e;
}
fw_event position(int row, int col) {
    fw_event e;
    e.kind = ev_kind_position;
    e.row = row;
    e.col = col;
    return e;
}

} // namespace

TEST(Mouse, WithoutAnEventQueueTheMouseDoesNotStart) {
    ap_input_error = 0;
    EXPECT_EQ(ap_mouseinit(), 0);
    EXPECT_EQ(ap_input_error, 1);
    EXPECT_FALSE(ap_mouse_active);
    // Not an X terminal window: the window controls refuse.
    for (int (*f)() : {xterm_enter, xterm_leave, xterm_request_report}) {
        ap_input_error = 0;
        EXPECT_EQ(f(), 0);
        EXPECT_EQ(ap_input_error, 12);
    }
}

TEST(Mouse, RelativeMovementIsScaledIntoCells) {
    mouse_set_rectangle(0, 79, 0, 24, 9, 7, 350);
    fw_event rec;
    ev_event ev;
    ev.type = EV_REL;
    ev.dy = -70; // down ten rows from the top, so that up has room
    ASSERT_EQ(mouse_event_record(ev, rec), 1);
    EXPECT_EQ(rec.row, 10);
    ev.dy = 0;
    ev.dx = 18;
    ASSERT_EQ(mouse_event_record(ev, rec), 1);
    EXPECT_EQ(rec.kind, ev_kind_position);
    EXPECT_EQ(rec.col, 2);
    ev.dx = 0;
    ev.dy = 7;
    ASSERT_EQ(mouse_event_record(ev, rec), 1);
    EXPECT_EQ(rec.row, 9) << "a positive vertical movement goes up";
    // Less than a cell without crossing into the next: no record.
    ev.dy = -3;
    EXPECT_EQ(mouse_event_record(ev, rec), 0);
    // Kept inside the rectangle.
    ev.dy = 0;
    ev.dx = -1000;
    ASSERT_EQ(mouse_event_record(ev, rec), 1);
    EXPECT_EQ(rec.col, 0);
}

TEST(Mouse, ButtonReleaseInsideTheWindowGivesTheRememberedCode) {
    null_screen screen;
    WINDOW *win = newwin(5, 10, 2, 3);
    ASSERT_NE(win, nullptr);
    key_read_hooks saved = key_get_hooks();
    key_read_hooks h = saved;
    h.read_byte = scripted_read;
    key_set_hooks(h);
    ap_keypad(3);
    key_set_hooks(h); // ap_keypad chose the terminal's hooks

    // Press and release of button state 2 inside: accept (509).
    script = {position(3, 5), button(2), button(0)};
    EXPECT_EQ(key_or_mouse(win, nullptr, 0), 509);
    // State 1 is cancel (508), state 4 a click (510).
    script = {button(1), button(0)};
    EXPECT_EQ(key_or_mouse(win, nullptr, 0), 508);
    script = {button(4), button(0)};
    EXPECT_EQ(key_or_mouse(win, nullptr, 0), 510);
    // Released outside the window: nothing; the next key comes instead.
    script = {button(2), position(20, 50), button(0)};
    EXPECT_EQ(key_or_mouse(win, nullptr, 0), 'z');
    // Movement inside the window is reported only when asked for.
    script = {position(3, 4)};
    EXPECT_EQ(key_or_mouse(win, nullptr, 1), 507);
    script = {position(3, 6)};
    EXPECT_EQ(key_or_mouse(win, nullptr, 0), 'z');
    EXPECT_EQ(mouse_row, 3);
    EXPECT_EQ(mouse_col, 6);
    // An X-terminal report is a platform event.
    fw_event report;
    report.kind = ev_kind_report;
    script = {report};
    EXPECT_EQ(key_or_mouse(win, nullptr, 0), 506);

    key_set_hooks(saved);
    delwin(win);
}
