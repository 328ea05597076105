// The standard dialogs and the form-window stack at a real terminal, through
// the task-program demo: what the confirmation, print and switch forms
// answer for each way of leaving them, the two-form sequence of the task
// programs, the alert box and the "not yet available" screen.
#include "tests/shlib/demo_sandbox.h"

#include <gtest/gtest.h>

using namespace testsupport;

namespace {

struct demo_run {
    demo_sandbox d;
    Terminal t{d.opts()};
    demo_run() { EXPECT_TRUE(t.wait_for_row(1, "Confirm  Print")); }
    ~demo_run() {
        t.send("Q");
        EXPECT_EQ(t.wait_exit_code(), 0);
        expect_no_sanitizer_report(t.stderr_text());
    }
    // Sends each named key (one character is sent as it is).
    void keys(const std::vector<std::string> &names) {
        for (const auto &k : names) {
            if (k.size() == 1)
                t.send(k);
            else
                t.send_key(k);
        }
    }
    // The result line of the screen area, after the dialog has closed.
    bool result(const std::string &text) { return t.wait_for_row(5, text); }
    void clear_result() {
        t.send("W");
        t.wait_for_text("QVLIB=");
    }
};

TEST(Dialogs, ConfirmPrintAndSwitchAnswerForEachEnding) {
    struct row {
        const char *item;
        std::vector<std::string> keys;
        std::string result;
    };
    const row rows[] = {
        {"C", {"Return"}, "confirm answered 0"}, // it starts on No
        {"C", {"Left", "Return"}, "confirm answered 1"},
        {"C", {"y"}, "confirm answered 1"},   // a choice's letter takes it and ends the form
        {"C", {"F10"}, "confirm answered 1"}, // the action key confirms on No too
        {"C", {"Escape"}, "confirm answered 0"},
        {"P", {"Return"}, "print answered 1"},
        {"P", {"n"}, "print answered 0"},
        {"P", {"F10"}, "print answered 0"},
        {"S", {"Return"}, "ran one"},
        {"S", {"t"}, "ran two"},
    };
    demo_run run;
    for (const row &r : rows) {
        SCOPED_TRACE(std::string(r.item) + " then " + r.keys.front());
        run.clear_result();
        run.t.send(r.item);
        ASSERT_TRUE(run.t.wait_for_text(r.item[0] == 'C'   ? "Do you want to go ahead?"
                                        : r.item[0] == 'P' ? "Print the file?"
                                                           : " Switch "));
        run.keys(r.keys);
        EXPECT_TRUE(run.result(r.result));
    }
    // A cancelled switch form runs neither action.
    run.clear_result();
    run.t.send("S");
    ASSERT_TRUE(run.t.wait_for_text(" Switch "));
    run.t.send_key("Escape");
    ASSERT_TRUE(run.t.wait_for_gone("Run:"));
    EXPECT_TRUE(run.result("QVLIB="));
}

TEST(Dialogs, SecondFormOpensOffsetOverTheFirstAndCancelGoesBackToIt) {
    demo_run run;
    Terminal &t = run.t;
    t.send("N");
    ASSERT_TRUE(t.wait_for_text("First form:"));
    EXPECT_EQ(t.char_at(5, 0), "\u250c");
    EXPECT_NE(t.row_text(5).find(" First "), std::string::npos);
    t.send("ab");
    t.send_key("Return");
    // One row lower and one column to the right, over the first.
    ASSERT_TRUE(t.wait_for_text("Second form:"));
    EXPECT_EQ(t.char_at(6, 1), "\u250c");
    EXPECT_EQ(t.char_at(6, 79), "\u2510");
    EXPECT_NE(t.row_text(6).find(" Second "), std::string::npos);
    EXPECT_EQ(t.char_at(5, 0), "\u250c");

    // Cancelling the second form closes both and runs the sequence again.
    t.send_key("Escape");
    ASSERT_TRUE(t.wait_for_gone("Second form:"));
    ASSERT_TRUE(t.wait_for_text("First form:  [ab"));
    t.send_key("Return");
    ASSERT_TRUE(t.wait_for_text("Second form:"));
    t.send("cd");
    t.send_key("Return");
    EXPECT_TRUE(run.result("nested depth 0 second cd"));
    EXPECT_EQ(t.screen_text().find("form:"), std::string::npos);
}

TEST(Dialogs, AlertBoxAndNotYetAvailable) {
    demo_run run;
    Terminal &t = run.t;
    t.send("A");
    ASSERT_TRUE(t.wait_for_text("First line"));
    EXPECT_TRUE(t.wait_for_text("Second line"));
    EXPECT_TRUE(t.wait_for_text("Press Return"));
    t.send("x"); // only Return and cancel end it
    t.send_key("Escape");
    EXPECT_TRUE(run.result("alert key 354"));
    EXPECT_EQ(t.screen_text().find("First line"), std::string::npos);

    t.send("L");
    ASSERT_TRUE(t.wait_for_row(9, "           Sorry...  Menu option is not yet available"));
    EXPECT_TRUE(t.wait_for_row(24, " Press a key to go back to the menu"));
    EXPECT_TRUE(t.attrs_at(24, 1).reverse);
    t.send("x");
    EXPECT_TRUE(t.wait_for_gone("Sorry..."));
    EXPECT_TRUE(t.wait_for_gone("Press a key"));
}

} // namespace
