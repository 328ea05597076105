// Command running at a real terminal: a command's output appears on the
// plain terminal and the program's screen comes back after a key; the shell
// hand-over runs the user's shell only for names the allowed-shell list
// admits; a command run along PATH is never taken from the current directory;
// the bottom-line notice waits for a key and leaves the screen as it was;
// children start with default signals, the spelling program too.

#include <gtest/gtest.h>

#include <unistd.h>

#include "tests/support/login_name.h"
#include "tests/support/sandbox.h"
#include "tests/support/slurp.h"
#include "tests/support/terminal.h"

using namespace testsupport;

namespace {

const std::string demo = std::string(TESVAN_TEST_PROGRAMS) + "/command_demo";

// A library directory of the sandbox's own, with the framework's messages
// and, when given, an allowed-shell list.
std::string library(Sandbox &sb, const char *allowshell) {
    sb.write_file("lib/libstrs", slurp(std::string(TESVAN_FW_DIR) + "/libstrs"));
    if (allowshell)
        sb.write_file("lib/allowshell", allowshell);
    return sb.base() + "/lib";
}

launch_options opts(Sandbox &sb, std::map<std::string, std::string> extra) {
    launch_options o;
    o.argv = {demo};
    o.env = sb.env(extra);
    return o;
}

TEST(CommandScreen, OutputAppearsInShellModeAndTheScreenComesBack) {
    Sandbox sb;
    sb.add_command("report", 0, "OUTPUT OF THE COMMAND\n");
    Terminal t(opts(sb, {{"DEMO_CMD", "report one"}, {"SHELL", "/bin/sh"}}));
    ASSERT_TRUE(t.wait_for_text("COMMAND DEMO"));
    t.send("c");
    ASSERT_TRUE(t.wait_for_text("OUTPUT OF THE COMMAND"));
    ASSERT_TRUE(t.wait_for_text("Press any key to return"));
    EXPECT_TRUE(t.attrs_at(24, 0).reverse); // the notice is in standout
    EXPECT_EQ(t.screen_text().find("COMMAND DEMO"), std::string::npos);
    EXPECT_EQ(sb.command_log("report"), (std::vector<std::string>{"'one'"}));
    t.send("x");
    ASSERT_TRUE(t.wait_for_text("COMMAND DEMO"));
    ASSERT_TRUE(t.wait_for_gone("OUTPUT OF THE COMMAND"));
    EXPECT_TRUE(t.wait_for_gone("Press any key"));
    t.send("q");
    EXPECT_EQ(t.wait_exit_code(), 0);
    expect_no_sanitizer_report(t.stderr_text());
}

TEST(CommandScreen, CommandStoppedAndContinuedKeepsTheTerminalUntilItEnds) {
    // A job-control shell runs the demo, as a login shell does; ^Z stops the
    // handed-over command and the program with it, fg continues both.  The
    // command keeps the plain terminal: its input echoes, ^D ends it, and
    // only then does the program take the screen back.
    Sandbox sb;
    std::string trace = sb.base() + "/trace";
    launch_options o =
        opts(sb, {{"DEMO_CMD", "echo COMMAND READY; cat"}, {"SHELL", "/bin/sh"}, {"TRACE", trace}});
    o.argv = {"/bin/bash", "-c", "exec 3>&2 2>&1; set -m; \"$0\" 2>&3; echo stopped >> \"$TRACE\"; fg", demo};
    Terminal t(o);
    ASSERT_TRUE(t.wait_for_text("COMMAND DEMO"));
    t.send("c");
    ASSERT_TRUE(t.wait_for_text("COMMAND READY"));
    t.send("\x1a");
    ASSERT_TRUE(t.wait_until([&] { return slurp(trace) == "stopped\n"; }, "the shell saw the stop"));
    t.send("typed line\n");
    // Echoed by the terminal, then written back by the command.
    ASSERT_TRUE(t.wait_until(
        [&] {
            int rows = 0;
            for (int r = 0; r < 25; ++r)
                rows += t.row_text(r) == "typed line";
            return rows == 2;
        },
        "the line echoed and copied"));
    EXPECT_EQ(t.screen_text().find("COMMAND DEMO"), std::string::npos) << "the screen came back too early";
    t.send("\004");
    ASSERT_TRUE(t.wait_for_text("Press any key to return"));
    t.send("x");
    ASSERT_TRUE(t.wait_for_text("COMMAND DEMO"));
    ASSERT_TRUE(t.wait_for_gone("typed line"));
    t.send("q");
    EXPECT_EQ(t.wait_exit_code(), 0);
    EXPECT_TRUE(same_tty_modes(t.tty_modes(), t.initial_tty_modes()));
    expect_no_sanitizer_report(t.stderr_text());
}

TEST(CommandScreen, SpellingProgramStartsWithDefaultSignalsAndNoneBlocked) {
    // The checker's parent ignores the terminal's signals around the start;
    // the spelling program must not inherit that.
    Sandbox sb;
    std::string fake = std::string(TESVAN_TEST_PROGRAMS) + "/spell_ruvidar_fake";
    sb.write_file(sb.home() + "/ruvidar",
                  "#!/bin/sh\ngrep -E '^Sig(Ign|Blk)' /proc/self/status > \"$HOME/sigs\"\nexec '" + fake +
                      "' \"$@\"\n",
                  0755);
    sb.write_file(sb.home() + "/ruvidar.dict", "fox\n");
    launch_options o;
    o.argv = {std::string(TESVAN_TEST_PROGRAMS) + "/editline_demo", "-w", "30", "-C", "-t", "fox"};
    o.env = sb.env();
    Terminal t(o);
    ASSERT_TRUE(t.wait_for_text("editline demo"));
    t.send_key("F4");
    ASSERT_TRUE(t.wait_until([&] { return slurp(sb.home() + "/sigs").find("SigIgn") != std::string::npos; },
                             "the spelling program's signal sets"));
    EXPECT_EQ(slurp(sb.home() + "/sigs"), "SigBlk:\t0000000000000000\nSigIgn:\t0000000000000000\n");
    t.send_key("Return"); // ends whatever the checker shows, then the editor
    t.send_key("Return");
    EXPECT_EQ(t.wait_exit_code(), 0);
}

TEST(CommandScreen, ShellEscapeRunsTheUsersShellOnlyWhenAllowed) {
    struct row {
        const char *what;
        std::string allowshell; // "-" for no file
        bool runs;
    } rows[] = {
        {"listed", "someone\n  " + login_name() + "  \n", true},
        {"no list at all", "-", true},
        {"not listed", "someone\n", false},
        {"empty list", "", false},
    };
    for (auto &r : rows) {
        SCOPED_TRACE(r.what);
        Sandbox sb;
        std::string lib = library(sb, r.allowshell == "-" ? nullptr : r.allowshell.c_str());
        std::string shell = sb.write_file("myshell", "#!/bin/sh\necho \"USER SHELL: $*\"\n", 0755);
        Terminal t(opts(sb, {{"DEMO_CMD", "ls -l"}, {"SHELL", shell}, {"QVLIB", lib}}));
        ASSERT_TRUE(t.wait_for_text("COMMAND DEMO"));
        t.send("!");
        if (r.runs) {
            ASSERT_TRUE(t.wait_for_text("USER SHELL: -c ls -l"));
            t.send(" ");
            ASSERT_TRUE(t.wait_for_gone("USER SHELL"));
        } else {
            ASSERT_TRUE(t.wait_for_text("shell refused"));
            EXPECT_EQ(t.screen_text().find("USER SHELL"), std::string::npos);
        }
        ASSERT_TRUE(t.wait_for_text("COMMAND DEMO"));
        t.send("q");
        EXPECT_EQ(t.wait_exit_code(), 0);
    }
}

TEST(CommandScreen, CommandMissingFromPathIsNotTakenFromTheCurrentDirectory) {
    Sandbox sb;
    std::string here = sb.write_file("work/only-here", "#!/bin/sh\ntouch \"$HOME/ran\"\n", 0755);
    launch_options o = opts(sb, {{"DEMO_PATH_CMD", "only-here"}});
    o.cwd = sb.base() + "/work";
    Terminal t(o);
    ASSERT_TRUE(t.wait_for_text("COMMAND DEMO"));
    t.send("p");
    ASSERT_TRUE(t.wait_for_text("path status 127"));
    EXPECT_NE(access((sb.home() + "/ran").c_str(), F_OK), 0);
    t.send("q");
    EXPECT_EQ(t.wait_exit_code(), 0);
}

TEST(CommandScreen, ClockIsRedrawnWithinASecondOfAWaitedCommand) {
    Sandbox sb;
    sb.add_command("quick");
    Terminal t(opts(sb, {{"DEMO_PATH_CMD", "quick"}, {"DEMO_CLOCK", "1"}}));
    ASSERT_TRUE(t.wait_for_text("COMMAND DEMO"));
    t.send("p");
    ASSERT_TRUE(t.wait_for_text("path status 0"));
    // The minute alarm would be up to a minute away; after a command it is
    // re-armed for one second.
    EXPECT_TRUE(t.wait_for_text("ticks 1", 5s));
    t.send("q");
    EXPECT_EQ(t.wait_exit_code(), 0);
}

TEST(CommandScreen, FlashNoticeWaitsForAKeyAndRestoresTheLine) {
    Sandbox sb;
    Terminal t(opts(sb, {}));
    ASSERT_TRUE(t.wait_for_text("COMMAND DEMO"));
    std::string bottom = t.row_text(24);
    t.send("f");
    ASSERT_TRUE(t.wait_for_row(24, "Flash notice"));
    EXPECT_TRUE(t.attrs_at(24, 0).reverse);
    t.send("x");
    EXPECT_TRUE(t.wait_until([&] { return t.row_text(24) == bottom; }, "the bottom line as it was"));
    EXPECT_TRUE(t.wait_for_text("COMMAND DEMO"));
    t.send("q");
    EXPECT_EQ(t.wait_exit_code(), 0);
}

} // namespace
