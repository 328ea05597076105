// tesvan.menu at a real terminal on a sandbox host: its start-up failures,
// the menu tree, the fixed commands, the switch forms and the task
// programs it starts.
#include "tests/menu/menu_sandbox.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace testsupport;

namespace {

const char top_line[] = "System  Files  Media  Dos  Filesystems  Locale  Admin  Applications  Quit";

bool top_menu(Terminal &t) {
    return t.wait_for_row(1, top_line) && t.wait_for_text("QuenDrix");
}

// Quit from the top menu: status 0 and the terminal as it was found.
void quit(Terminal &t) {
    t.send("Q");
    EXPECT_EQ(t.wait_exit_code(), 0);
    EXPECT_TRUE(same_tty_modes(t.tty_modes(), t.initial_tty_modes()));
    expect_no_sanitizer_report(t.stderr_text());
}

TEST(MainMenuStartup, EachUnusableFileEndsWithItsReport) {
    struct row {
        const char *file;
        bool empty; // left in place but empty, rather than removed
        std::string report;
        bool screen_was_up;
    };
    const row rows[] = {
        {"syslibstrs", false, "\n\nCannot open syslibstrs file\nCheck that TESVAN is set.\n\n\n", false},
        {"syslibstrs", true, "\n\nCannot open syslibstrs file\nCheck that TESVAN is set.\n\n\n", false},
        {".sysmenu", false, "Cannot load the menu file...\troutine: main()\n", true},
        {".sysmenu", true, "Cannot load the menu file...\troutine: main()\n", true},
        {".syshelp", false, "Cannot open a definition file...\troutine:  helpfile main() \n", true},
        {".syshelp", true, "Cannot use the help file...\troutine:  main() \n", true},
        {".syserrs", false, "Cannot attach the error file...\troutine: main()\n", true},
        {".sysprompts", false, "Cannot load the prompt file...\troutine: main()\n", true},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(std::string(r.file) + (r.empty ? " empty" : " missing"));
        menu_sandbox m;
        if (r.empty)
            m.sb.write_file("defs/" + std::string(r.file), "");
        else
            m.remove(r.file);
        Terminal t(m.opts());
        EXPECT_EQ(t.wait_exit_code(), 1);
        std::string err = t.stderr_text();
        if (r.screen_was_up)
            EXPECT_EQ(err.substr(0, r.report.size()), r.report);
        else
            EXPECT_EQ(err, r.report);
        // Restored, or never touched.
        EXPECT_TRUE(same_tty_modes(t.tty_modes(), t.initial_tty_modes()));
        expect_no_sanitizer_report(err);
    }
}

TEST(MainMenuStartup, TooLongAValueIsRefusedByName) {
    menu_sandbox m;
    Terminal t(m.opts({{"WQ_EDITOR", std::string(300, 'e')}}));
    EXPECT_EQ(t.wait_exit_code(), 1);
    EXPECT_EQ(t.stderr_text(),
              std::string(TESVAN_STAGE_DIR) +
                  "/bin/tesvan.menu: the value of WQ_EDITOR is longer than 255 characters\n");
}

TEST(MainMenu, MenusShowTheirItemsAndDescriptionsAndOnlyQuitLeaves) {
    menu_sandbox m;
    Terminal t(m.opts());
    ASSERT_TRUE(top_menu(t));
    EXPECT_TRUE(t.wait_for_row(2, "Processes, users, status, network, configuration, date and shutdown"));
    t.send_key("Right");
    EXPECT_TRUE(t.wait_for_row(2, "List, view, copy, edit, move, print, compare and remove files"));
    // Cancel at the top does not end the program.
    t.send_key("Escape");
    t.send("S");
    EXPECT_TRUE(t.wait_for_row(1, "Processes  Users  Status  Network  Configure  Software  Date  Shutdown"));
    t.send("C");
    EXPECT_TRUE(t.wait_for_row(1, "Security  Idle  Accounts  Motd  Checklist  Defaults  Kernel  Hardware"));
    EXPECT_TRUE(t.wait_for_row(2, "Choose the security profile of the host"));
    // A task still to come says so and stays in its menu.
    t.send("K");
    EXPECT_TRUE(t.wait_for_text("Menu option is not yet available"));
    t.send_key("Return");
    EXPECT_TRUE(t.wait_for_gone("not yet available"));
    EXPECT_TRUE(t.wait_for_row(1, "Security  Idle"));
    t.send_key("Escape");
    t.send_key("Escape");
    ASSERT_TRUE(t.wait_for_row(1, top_line));
    t.send("A");
    EXPECT_TRUE(t.wait_for_row(1, "Accounts  Printers  Backups  Audit  Jobs"));
    // The exit key goes back to the top and takes its last item.
    t.send_key("F2");
    EXPECT_EQ(t.wait_exit_code(), 0);
    EXPECT_TRUE(same_tty_modes(t.tty_modes(), t.initial_tty_modes()));
}

TEST(MainMenuCommands, FixedCommandsRunAndShowWhatTheyGive) {
    menu_sandbox m;
    m.place_command("lpstat", m.sb.host("/usr/bin/lpstat"), 0, "scheduler is running\n");
    m.sb.add_command("editor");
    Terminal t(m.opts({{"WQ_EDITOR", "editor -n"}}));
    ASSERT_TRUE(top_menu(t));

    // The processes, in the scan window under their title.
    t.send("SPL");
    EXPECT_TRUE(t.wait_for_text("ps(C)"));
    EXPECT_TRUE(t.wait_for_text("PID"));
    t.send_key("Escape");
    ASSERT_TRUE(t.wait_for_row(1, "List  Kill"));
    t.send_key("Escape");

    // The print service's status from the host's lpstat.
    t.send("SR");
    EXPECT_TRUE(t.wait_for_text("scheduler is running"));
    EXPECT_EQ(m.sb.command_log("lpstat"), std::vector<std::string>{"'-t'"});
    t.send_key("Escape");
    ASSERT_TRUE(t.wait_for_row(1, "Processes  Printers  Space  Messages"));
    t.send_key("Escape");

    // A command the host lacks runs nothing and says so.
    t.send("NS");
    EXPECT_TRUE(t.wait_for_row(1, "The network software is not installed"));
    t.send_key("Return");
    ASSERT_TRUE(t.wait_for_row(1, "Status  Utility  Queue  Applications"));
    t.send_key("Escape");

    // The editor setting's words, then the host's file.
    t.send("CM");
    EXPECT_TRUE(t.wait_for_text("Press any key"));
    t.send_key("Return");
    ASSERT_TRUE(t.wait_for_row(1, "Security  Idle"));
    EXPECT_EQ(m.sb.command_log("editor"), std::vector<std::string>{"'-n' '" + m.sb.host("/etc/motd") + "'"});
    t.send_key("Escape");
    t.send_key("Escape");
    ASSERT_TRUE(t.wait_for_row(1, top_line));
    quit(t);
}

TEST(MainMenuCommands, SwitchFormRunsItsFirstOrSecondActionOrNeither) {
    menu_sandbox m;
    m.sb.add_command("mailer");
    Terminal t(m.opts({{"WQ_MAIL", "mailer"}}));
    ASSERT_TRUE(top_menu(t));
    t.send("SS");
    ASSERT_TRUE(t.wait_for_row(1, "Processes  Printers  Space  Messages"));

    // Cancelled: neither.
    t.send("M");
    ASSERT_TRUE(t.wait_for_text("Console messages"));
    t.send_key("Escape");
    ASSERT_TRUE(t.wait_for_gone("Console messages"));
    // The first: root's mail on the full screen.
    t.send("M");
    ASSERT_TRUE(t.wait_for_text("Console messages"));
    t.send_key("Return");
    EXPECT_TRUE(t.wait_for_text("Press any key"));
    t.send_key("Return");
    ASSERT_TRUE(t.wait_for_row(1, "Processes  Printers"));
    EXPECT_EQ(m.sb.command_log("mailer"), std::vector<std::string>{"'-u' 'root'"});
    // The second: the host's console messages in the scan window.
    t.send("M");
    ASSERT_TRUE(t.wait_for_text("Console messages"));
    t.send("c");
    t.send_key("Return");
    EXPECT_TRUE(t.wait_for_text("Console Messages"));
    EXPECT_TRUE(t.wait_for_text("sample host started"));
    t.send_key("Escape");
    ASSERT_TRUE(t.wait_for_row(1, "Processes  Printers"));
    EXPECT_EQ(m.sb.command_log("mailer").size(), 1u);
    t.send_key("Escape");
    t.send_key("Escape");
    ASSERT_TRUE(t.wait_for_row(1, top_line));
    quit(t);
}

TEST(MainMenuLauncher, TaskProgramLeftByItsExitKeyEndsAtTheTopMenusLastItem) {
    menu_sandbox m;
    m.place_command("vorden", m.defs + "/vorden", 0);
    m.place_command("quoril", m.defs + "/quoril", 22);
    Terminal t(m.opts());
    ASSERT_TRUE(top_menu(t));
    t.send("A");
    ASSERT_TRUE(t.wait_for_row(1, "Accounts  Printers  Backups  Audit  Jobs"));
    // Its own end: the menu stays where it was.
    t.send("A");
    ASSERT_TRUE(t.wait_until([&] { return !m.sb.command_log("vorden").empty(); }, "vorden ran"));
    EXPECT_EQ(m.sb.command_log("vorden"), std::vector<std::string>{"'-s' '-a' 'quendrix'"});
    ASSERT_TRUE(t.wait_for_row(1, "Accounts  Printers  Backups  Audit  Jobs"));
    // Status 22: back to the top and its last item, which leaves.
    t.send("U");
    EXPECT_EQ(t.wait_exit_code(), 0);
    EXPECT_EQ(m.sb.command_log("quoril"), std::vector<std::string>{"'-s'"});
    EXPECT_TRUE(same_tty_modes(t.tty_modes(), t.initial_tty_modes()));
    expect_no_sanitizer_report(t.stderr_text());
}

// What the README's first command starts once it has built the suite.
TEST(MainMenuSampleHost, StartsOnItsHostAndLeavesByTheExitKey) {
    TempDir dir;
    launch_options o;
    o.argv = {"/bin/bash", std::string(TESVAN_SOURCE_DIR) + "/scripts/sample-host.sh", TESVAN_BINARY_DIR,
              dir.file("host")};
    o.env = {{"PATH", "/usr/bin:/bin"}, {"LANG", "C"}};
    for (const char *name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"})
        if (const char *value = std::getenv(name))
            o.env[name] = value;
    Terminal t(o);
    ASSERT_TRUE(top_menu(t));
    // The information line shows the invoker's home on the sample host.
    EXPECT_TRUE(t.wait_for_row(3, dir.file("host") + "/"));
    t.send_key("F2");
    EXPECT_EQ(t.wait_exit_code(), 0);
    EXPECT_TRUE(same_tty_modes(t.tty_modes(), t.initial_tty_modes()));
}

} // namespace
