// A task program's start-up at a real terminal: what each missing or broken
// definition file reports, the usage line, the directories it settles on, the
// exit key of a run started by the main menu, a refused user, and the
// change-directory key.
#include "tests/shlib/demo_sandbox.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>

using namespace testsupport;

namespace {

// The menu is up and the status line shows the directory.
bool menu_ready(Terminal &t) {
    return t.wait_for_row(1, "Confirm  Print") && t.wait_for_text("Demo");
}

// Status 0 through the framework's shut-down: the terminal as it was found.
void expect_normal_end(Terminal &t) {
    EXPECT_EQ(t.wait_exit_code(), 0);
    EXPECT_TRUE(same_tty_modes(t.tty_modes(), t.initial_tty_modes()));
    expect_no_sanitizer_report(t.stderr_text());
}

TEST(TaskStartup, EachUnusableFileEndsWithItsReportAndTheTerminalBack) {
    struct row {
        const char *file;
        bool empty; // left in place but empty, rather than removed
        std::string report;
        bool screen_was_up;
    };
    const row rows[] = {
        {"syslibstrs", false, "\n\nCannot open syslib prompt file\n\n", false},
        {"syslibstrs", true, "\n\nCannot open syslib prompt file\n\n", false},
        {".demomenu", false, "Cannot load the menu file...\troutine: main()\n", true},
        {".demohelp", false, "Cannot open a definition file...\troutine:  helpfile main() \n", true},
        {".demohelp", true, "Cannot use the help file...\troutine:  main() \n", true},
        {".demoerrs", false, "Cannot attach the error file...\troutine: main()\n", true},
        {".demoprompts", false, "Cannot load the prompt file...\troutine: main()\n", true},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(std::string(r.file) + (r.empty ? " empty" : " missing"));
        demo_sandbox d;
        if (r.empty)
            d.sb.write_file("defs/" + std::string(r.file), "");
        else
            d.remove(r.file);
        Terminal t(d.opts());
        EXPECT_EQ(t.wait_exit_code(), 1);
        std::string err = t.stderr_text();
        EXPECT_EQ(err.substr(0, r.report.size()), r.report);
        if (r.screen_was_up) {
            EXPECT_TRUE(same_tty_modes(t.tty_modes(), t.initial_tty_modes()));
        }
        expect_no_sanitizer_report(err);
    }
}

TEST(TaskStartup, ArgumentsOtherThanDashSGiveTheUsageLine) {
    for (std::vector<std::string> args : {std::vector<std::string>{"-x"}, {"-s", "more"}, {"file"}}) {
        demo_sandbox d;
        Terminal t(d.opts(args));
        EXPECT_EQ(t.wait_exit_code(), 1) << args[0];
        EXPECT_EQ(t.stderr_text(), "Usage: " + std::string(TESVAN_TEST_PROGRAMS) + "/task_demo [-s]\n");
    }
}

// QVLIB is the program directory, or the definition directory when the
// program's variable is empty; the messages come from that directory.
TEST(TaskStartup, ProgramDirectoryIsExportedAsQvlib) {
    demo_sandbox d;
    {
        Terminal t(d.opts({}, {{"DEMODIR", ""}}));
        ASSERT_TRUE(menu_ready(t));
        t.send("W");
        EXPECT_TRUE(t.wait_for_text("QVLIB=" + d.defs + " cwd=" + d.sb.home()));
        EXPECT_TRUE(t.wait_for_row(3, d.sb.home()));
        t.send("Q");
        EXPECT_EQ(t.wait_exit_code(), 0);
    }
    {
        // A program directory of its own, whose syslibstrs is missing.
        d.sb.write_file("progdir/.keep", "");
        Terminal t(d.opts({}, {{"DEMODIR", d.sb.base() + "/progdir/"}}));
        EXPECT_EQ(t.wait_exit_code(), 1);
        EXPECT_EQ(t.stderr_text(), "\n\nCannot open syslib prompt file\n\n");
    }
    // A directory too long to be a program's is refused, not cut.
    Terminal t(d.opts({}, {{"DEMODIR", "/" + std::string(300, 'd')}}));
    EXPECT_EQ(t.wait_exit_code(), 1);
    EXPECT_EQ(t.stderr_text(), std::string(TESVAN_TEST_PROGRAMS) +
                                   "/task_demo: the directory in DEMODIR is longer than 255 characters\n");
}

TEST(TaskStartup, StartedFromTheMainMenuTheExitKeyLeavesWithTwentyTwo) {
    demo_sandbox d;
    {
        Terminal t(d.opts({"-s"}));
        ASSERT_TRUE(t.wait_for_row(1, "Where  Quit"));
        t.send_key("F2");
        EXPECT_EQ(t.wait_exit_code(), 22);
        // No shut-down: the main menu takes the terminal back.
        EXPECT_FALSE(same_tty_modes(t.tty_modes(), t.initial_tty_modes()));
        expect_no_sanitizer_report(t.stderr_text());
    }
    {
        // Cancel at the top of the restricted menu goes back to the main menu.
        Terminal t(d.opts({"-s"}));
        ASSERT_TRUE(t.wait_for_row(1, "Where  Quit"));
        t.send_key("Escape");
        expect_normal_end(t);
    }
    // By itself, cancel at the top stays and the exit key takes the menu's
    // last item.
    Terminal t(d.opts());
    ASSERT_TRUE(menu_ready(t));
    t.send_key("Escape");
    t.send("W");
    ASSERT_TRUE(t.wait_for_text("QVLIB="));
    t.send_key("F2");
    expect_normal_end(t);
}

TEST(TaskStartup, RefusedUserSeesTheAlertAndTheProgramEnds) {
    demo_sandbox d;
    Terminal t(d.opts({}, {{"DEMO_REFUSE", "1"}}));
    ASSERT_TRUE(t.wait_for_text("You may not use the demo"));
    EXPECT_TRUE(t.wait_for_text("Press Return"));
    t.send_key("Return");
    expect_normal_end(t);
}

TEST(TaskStartup, ChangeDirectoryShowsWhereItArrived) {
    demo_sandbox d;
    Terminal t(d.opts());
    ASSERT_TRUE(menu_ready(t));
    ASSERT_TRUE(t.wait_for_row(3, d.sb.home()));

    // Cancelled: nothing changes, and the menu lines come back.
    t.send_key("F6");
    ASSERT_TRUE(t.wait_for_row(1, " Directory: " + d.sb.home()));
    t.send("/..");
    t.send_key("Escape");
    ASSERT_TRUE(t.wait_for_row(1, "Confirm  Print"));
    t.send("W");
    EXPECT_TRUE(t.wait_for_text("cwd=" + d.sb.home()));

    // The text starts as the directory, the cursor at its end: "<home>/.."
    // leads to the parent, which the information line shows as it is.
    t.send_key("F6");
    ASSERT_TRUE(t.wait_for_row(1, " Directory: " + d.sb.home()));
    t.send("/..");
    t.send_key("Return");
    std::string parent = d.sb.home().substr(0, d.sb.home().rfind('/'));
    EXPECT_TRUE(
        t.wait_until([&] { return t.row_text(3).rfind(parent + " ", 0) == 0; }, "the parent directory"));
    t.send("W");
    EXPECT_TRUE(t.wait_for_text("cwd=" + parent));
    t.send("Q");
    EXPECT_EQ(t.wait_exit_code(), 0);
}

} // namespace
