// Start-up and every way out of it, driven through fw_start_demo in a
// pseudo-terminal: the normal end, a fatal signal, the debug-mode core dump,
// suspension and continuation, the soft labels on each kind of terminal, and
// the colour scheme.
#include "tests/support/compile_def.h"
#include "tests/support/sandbox.h"
#include "tests/support/slurp.h"
#include "tests/support/terminal.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <csignal>
#include <cstdlib>
#include <string>

using namespace testsupport;

namespace {

const std::string demo = TESVAN_TEST_PROGRAMS "/fw_start_demo";
const std::string ready = "fw_start_demo ready lines=25 start=1";

struct DemoRun {
    Sandbox box;
    std::string trace = box.base() + "/trace";
    std::string terminfo = box.base() + "/terminfo";

    // Compiles the tests' own terminal descriptions into a directory of the
    // sandbox; the harness reads key strings through TERMINFO too.
    void compile_terminfo() {
        for (const char *name : {"tvlabels", "tvstatus"}) {
            std::string src = TESVAN_FIXTURES "/terminfo/" + std::string(name) + ".src", err;
            ASSERT_EQ(testsupport::compile_terminfo(src, terminfo, &err), 0) << src << ": " << err;
        }
        setenv("TERMINFO", terminfo.c_str(), 1);
    }

    launch_options options(const std::string &term, std::map<std::string, std::string> extra = {}) {
        extra["FW_DEMO_TRACE"] = trace;
        if (term != "xterm")
            extra["TERMINFO"] = terminfo;
        launch_options o;
        o.argv = {demo};
        o.env = box.env(extra);
        o.term = term;
        o.cwd = box.base();
        return o;
    }

    std::string trace_text() const { return slurp(trace); }
};

// The status line as the framework writes it: eight 8-column labels, one
// blank after each and four more after the third and the fifth.
std::string status_line(const std::vector<std::string> &labels) {
    std::string s;
    for (int i = 0; i < 8; ++i) {
        std::string l = i < int(labels.size()) ? labels[i] : "";
        l.resize(8, ' ');
        s += l + " ";
        if (i == 2 || i == 4)
            s += "    ";
    }
    return s;
}

void expect_restored(Terminal &t) {
    std::string why;
    EXPECT_TRUE(same_tty_modes(t.initial_tty_modes(), t.tty_modes(), &why)) << why;
}

} // namespace

TEST(FrameworkStart, ReturnEndsCleanlyOnATerminalWithoutLabels) {
    DemoRun r;
    Terminal t(r.options("xterm"));
    ASSERT_TRUE(t.wait_for_text(ready));
    // No labels of its own and no status line: no screen line is taken.
    EXPECT_EQ(t.row_text(24), "");
    EXPECT_EQ(t.window_title(), "");
    t.send_key("Return");
    EXPECT_EQ(t.wait_exit_code(), 0);
    EXPECT_EQ(r.trace_text(), "cleanup\n");
    expect_restored(t);
    expect_no_sanitizer_report(t.stderr_text());
}

TEST(FrameworkStart, EndWithoutStartRunsOnlyTheCleanupOnce) {
    DemoRun r;
    launch_options o = r.options("xterm");
    o.argv.push_back("--end-only");
    Terminal t(o);
    EXPECT_EQ(t.wait_exit_code(), 0);
    EXPECT_EQ(r.trace_text(), "cleanup\n");
    EXPECT_EQ(t.screen_text().find_first_not_of(" \n"), std::string::npos) << t.dump();
    expect_restored(t);
}

TEST(FrameworkStart, FatalSignalRestoresTheTerminalAndExits143) {
    DemoRun r;
    Terminal t(r.options("xterm"));
    ASSERT_TRUE(t.wait_for_text(ready));
    t.send_signal(SIGTERM);
    EXPECT_EQ(t.wait_exit_code(), 128 + SIGTERM);
    std::string err = t.stderr_text();
    EXPECT_NE(err.find("Internal Error 15\n"), std::string::npos) << err;
    EXPECT_EQ(r.trace_text(), "cleanup\n");
    expect_restored(t);
}

TEST(FrameworkStart, DebugModeLeavesSigquitToDumpCore) {
    DemoRun r;
    Terminal t(r.options("xterm", {{"QVDEBUG", "1"}, {"MSECDELAY", "40"}}));
    ASSERT_TRUE(t.wait_for_text(ready));
    t.send_signal(SIGQUIT);
    int status = t.wait_exit();
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    EXPECT_EQ(WTERMSIG(status), SIGQUIT);
    EXPECT_EQ(t.stderr_text().find("Internal Error"), std::string::npos);
    EXPECT_EQ(r.trace_text(), "") << "the default action runs no clean-up";
    EXPECT_NE(r.box.read_file("debug").find("tgetch_esc_delay: <40> miliseconds\n"), std::string::npos);
}

TEST(FrameworkStart, NoPasswordEntryIsFatalBeforeTheScreen) {
    DemoRun r;
    r.box.write_file(r.box.host("/etc/passwd"), "nobody-else:x:99999:99999::/:/bin/sh\n");
    Terminal t(r.options("xterm"));
    EXPECT_EQ(t.wait_exit_code(), 1);
    EXPECT_NE(t.stderr_text().find("could not open /etc/passwd"), std::string::npos) << t.stderr_text();
    EXPECT_EQ(r.trace_text(), "");
    expect_restored(t);
}

TEST(FrameworkStart, TerminalThatCannotAddressTheCursorIsRefused) {
    DemoRun r;
    Terminal t(r.options("dumb"));
    EXPECT_EQ(t.wait_exit_code(), 1);
    EXPECT_NE(t.stderr_text().find("the terminal type \"dumb\" cannot address the cursor"), std::string::npos)
        << t.stderr_text();
    EXPECT_EQ(t.screen_text().find("ready"), std::string::npos) << t.dump();
    expect_restored(t);
}

TEST(FrameworkStart, SuspendStopsAndContinuingBringsScreenAndLabelsBack) {
    DemoRun r;
    r.compile_terminfo();
    // A job-control shell runs the demo the way a login shell does: the stop
    // key stops it, the shell notes it in the trace and continues it with fg.
    launch_options o = r.options("tvstatus");
    // Job control needs the shell's standard error on the terminal; the demo
    // keeps the test's pipe.
    o.argv = {"/bin/bash", "-c",
              "exec 3>&2 2>&1; set -m; \"$0\" 2>&3; echo stopped >> \"$FW_DEMO_TRACE\"; fg", demo};
    Terminal t(o);
    ASSERT_TRUE(t.wait_for_text(ready));
    ASSERT_TRUE(t.wait_until([&] { return t.window_title() == status_line({"Help", "Exit"}); }, "labels"));
    t.send("\x1a");
    ASSERT_TRUE(t.wait_until([&] { return r.trace_text() == "stopped\n"; }, "the shell saw the stop"));
    // fg continues it: the whole screen is drawn again and the labels return.
    ASSERT_TRUE(t.wait_for_row(0, ready));
    ASSERT_TRUE(t.wait_for_gone("Stopped"));
    ASSERT_TRUE(t.wait_until(
        [&] {
            return t.window_title() == status_line({"Help", "Exit"});
        },
        "labels back"));
    t.send("n");
    ASSERT_TRUE(t.wait_for_row(1, "done 1")) << "keys are read again";
    t.send_key("Return");
    EXPECT_EQ(t.wait_exit_code(), 0);
    EXPECT_EQ(r.trace_text(), "stopped\ncleanup\n");
}

TEST(SoftLabels, StatusLineIsWrittenOncePerChangeAndReturnsAfterClear) {
    DemoRun r;
    r.compile_terminfo();
    Terminal t(r.options("tvstatus"));
    ASSERT_TRUE(t.wait_for_text(ready));
    EXPECT_TRUE(t.wait_until([&] { return t.window_title() == status_line({"Help", "Exit"}); }, "labels"));
    t.send("m");
    ASSERT_TRUE(t.wait_for_row(1, "done 1"));
    ASSERT_EQ(t.window_title(), "marker");
    t.send("s"); // the same text again: nothing is sent
    ASSERT_TRUE(t.wait_for_row(1, "done 2"));
    EXPECT_EQ(t.window_title(), "marker");
    t.send("n"); // a 12-character text shows as its first 8
    ASSERT_TRUE(t.wait_for_row(1, "done 3"));
    EXPECT_EQ(t.window_title(), status_line({"Help", "Exit", "Choices1"}));
    t.send("m");
    ASSERT_TRUE(t.wait_for_row(1, "done 4"));
    t.send("c"); // cleared labels are drawn again by the next defaults
    ASSERT_TRUE(t.wait_for_row(1, "done 5"));
    EXPECT_EQ(t.window_title(), status_line({"Help", "Exit", "Choices1"}));
    EXPECT_EQ(t.row_text(24), "") << "the status line takes no screen line";
    t.send_key("Return");
    EXPECT_EQ(t.wait_exit_code(), 0);
    EXPECT_EQ(t.window_title(), "") << "the status line is disabled at the end";
}

TEST(SoftLabels, NolabelsShowsNothing) {
    DemoRun r;
    r.compile_terminfo();
    for (const char *term : {"tvstatus", "tvlabels"}) {
        Terminal t(r.options(term, {{"NOLABELS", "1"}}));
        ASSERT_TRUE(t.wait_for_text(ready)) << term;
        t.send("n");
        ASSERT_TRUE(t.wait_for_row(1, "done 1")) << term;
        EXPECT_EQ(t.window_title(), "") << term;
        EXPECT_EQ(t.row_text(24), "") << term;
        t.send_key("Return");
        EXPECT_EQ(t.wait_exit_code(), 0) << term;
    }
}

TEST(SoftLabels, TerminalsOwnLabelsAreUsed) {
    DemoRun r;
    r.compile_terminfo();
    Terminal t(r.options("tvlabels"));
    // All 25 rows stay the program's; the labels go to the terminal's own
    // label area (which the test terminal shows on its bottom row, where the
    // program's first screen clear erases it, so look after a change).
    ASSERT_TRUE(t.wait_for_text(ready));
    t.send("n");
    ASSERT_TRUE(t.wait_for_row(1, "done 1"));
    EXPECT_TRUE(t.wait_for_row(24, "Help     Exit     Choices1"));
    t.send("c");
    ASSERT_TRUE(t.wait_for_row(1, "done 2"));
    EXPECT_EQ(t.row_text(24).rfind("Help     Exit     Choices1", 0), 0u) << "drawn again after clear";
    t.send_key("Return");
    EXPECT_EQ(t.wait_exit_code(), 0);
}

TEST(ColourScheme, HomeSchemeColoursTheClassUnlessColourIsOffAndTheRestKeepsTheTerminalsColours) {
    struct Case {
        std::map<std::string, std::string> env;
        int fg, bg;
    } cases[] = {
        {{}, 3, 4},
        {{{"QVNOCOLOR", "1"}}, -1, -1},
    };
    for (const Case &c : cases) {
        DemoRun r;
        r.box.write_file(r.box.home() + "/.tesvancolor", "Quendrix.menu_window: 3 4\n");
        Terminal t(r.options("xterm", c.env));
        ASSERT_TRUE(t.wait_for_text(ready));
        cell_attrs a = t.attrs_at(0, 0);
        EXPECT_EQ(a.fg, c.fg);
        EXPECT_EQ(a.bg, c.bg);
        // A cell no window colours keeps the terminal's own colours.
        cell_attrs blank = t.attrs_at(12, 40);
        EXPECT_EQ(blank.fg, -1);
        EXPECT_EQ(blank.bg, -1);
        t.send_key("Return");
        EXPECT_EQ(t.wait_exit_code(), 0);
    }
}
