// The security screens' choosers as a user meets them, over a sample host:
// what each family lists (and leaves out), which rows can be picked, and
// what a pick hands back to the field.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/compile_def.h"
#include "tests/support/sandbox.h"
#include "tests/support/slurp.h"
#include "tests/support/terminal.h"

using namespace testsupport;

namespace {

// Runs the chooser demo program in a terminal and checks it two ways: by the text on the screen
// and by the lines it logs for each pick. A test plants its host files through the sandbox, calls
// start(), and then sends a letter that opens one chooser. The screen is read with
// wait_for_text(), shows() and marked(), the log with next_pick(). Picks are read in the order
// they were made, so each chooser has to be closed and its pick read before the next letter is
// sent.
const std::string demo = std::string(TESVAN_TEST_PROGRAMS) + "/chooser_demo";

struct choosers : testing::Test {
    // Declared first because progdir and log are built from sb.base(), and members are initialised
    // in declaration order. It is also destroyed after the terminal.
    Sandbox sb;
    std::string progdir = sb.base() + "/prog";
    std::string log = sb.base() + "/picks.log";
    std::unique_ptr<Terminal> t;

    void SetUp() override {
        const std::string fx = std::string(TESVAN_FIXTURES) + "/seclayer";
        sb.write_file("prog/.chsdform", "");
        // A fatal failure in SetUp keeps the test body from running, so no test starts the demo
        // with definitions that did not compile.
        ASSERT_EQ(compile_def("msgc", fx + "/choosers.msgs", progdir + "/.chsderror"), 0);
        ASSERT_EQ(compile_def("menuc", fx + "/choosers.menu", progdir + "/.chsdmenu"), 0);
        ASSERT_EQ(
            compile_def("helpc", std::string(TESVAN_FIXTURES) + "/help/demo.help", progdir + "/.chsdhelp"),
            0);
        sb.add_passwd_line("alice:x:3001:3001:Alice Liddell:/home/alice:/bin/sh");
        // The blank inside the name is what matters here: the user chooser must leave this account
        // out, and its comment field gives a text to look for.
        sb.add_passwd_line("bad name:x:3002:3001:Has a blank:/tmp:/bin/sh");
        sb.add_passwd_line("bob:x:3003:3001:Bob:/home/bob:/bin/sh");
        sb.add_group_line("staff:x:3001:alice");
    }
    // An ASSERT that fails in here leaves start() only; the calling test carries on.
    void start(const std::map<std::string, std::string> &extra = {}) {
        launch_options o;
        o.argv = {demo, "-e", progdir};
        std::map<std::string, std::string> env = {{"CHOOSER_DEMO_LOG", log}};
        // insert() keeps keys that are already there, so extra can add variables such as PAGER but
        // cannot redirect the pick log.
        env.insert(extra.begin(), extra.end());
        o.env = sb.env(env);
        t = std::make_unique<Terminal>(o);
        // Waiting for the first screen keeps a test from sending keys before the demo is ready for
        // them.
        ASSERT_TRUE(t->wait_for_text("Pick a user"));
    }
    // Takes a path as the host sees it and lets sb.host() place it in the sandbox. Scripts need
    // mode 0755 passed in, as the default is not executable.
    std::string host_file(const std::string &host_path, const std::string &text, int mode = 0644) {
        return sb.write_file(sb.host(host_path), text, mode);
    }

    // Reads the whole log again on each call, so next_pick() can poll it while the demo is still
    // writing.
    std::vector<std::string> picks() {
        std::vector<std::string> lines;
        std::istringstream in(slurp(log));
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    // The next logged pick, once it is there.
    std::string next_pick() {
        // seen is both the count of lines handed out and the index of the next one. After one pick
        // it is 1, so this waits for two lines and returns the line at index 1. On a timeout it
        // stays as it was.
        size_t want = seen + 1;
        if (!t->wait_until([&] { return picks().size() >= want; }, "pick " + std::to_string(want)))
            return "(none)";
        return picks()[seen++];
    }
    // Looks once, without waiting. A check that something is absent therefore belongs after a wait
    // for text from the same list, or it could pass before the list is drawn.
    bool shows(const std::string &text) { return t->screen_text().find(text) != std::string::npos; }
    // A row of the name padded to the widest, then the default mark.
    bool marked(const std::string &name) {
        // Only blanks may stand between the name and the mark, so marked("audit") is not satisfied
        // by a row for audittrail. The name goes into the pattern unescaped and must hold no regex
        // characters.
        return std::regex_search(t->screen_text(), std::regex("(^| )" + name + " +\\(default\\)"));
    }
    size_t seen = 0;
};

} // namespace

TEST_F(choosers, UsersWithoutBlanksInTheirNamesGiveTheirNames) {
    start();
    t->send("U");
    // Names are padded to a common width: alice and four blanks, or bob and six, both put the
    // description nine characters in.
    ASSERT_TRUE(t->wait_for_text("alice    Alice Liddell")) << t->dump();
    ASSERT_TRUE(t->wait_for_text("bob      Bob"));
    EXPECT_FALSE(shows("Has a blank"));
    t->send_key("Down");
    t->send_key("Return");
    EXPECT_EQ(next_pick(), "ppuser key=352 value=bob");

    t->send("M");
    ASSERT_TRUE(t->wait_for_text("alice    Alice Liddell"));
    t->send(" "); // marks alice and moves to bob
    t->send(" ");
    t->send_key("Return");
    // The chooser for several users joins the marked names with commas, in list order.
    EXPECT_EQ(next_pick(), "ppuser_many key=352 value=alice,bob");
}

TEST_F(choosers, GroupsSortedAndTypesThatReadBack) {
    start();
    t->send("G");
    ASSERT_TRUE(t->wait_for_text("staff")) << t->dump();
    // root, sample, staff
    t->send_key("Down");
    t->send_key("Down");
    t->send_key("Return");
    EXPECT_EQ(next_pick(), "ppgroup key=352 value=staff");

    // The pick carries a type number beside the name, and the name keeps its blank.
    t->send("T");
    ASSERT_TRUE(t->wait_for_text("security officer"));
    t->send_key("Down");
    t->send_key("Down");
    t->send_key("Return");
    EXPECT_EQ(next_pick(), "pputype key=352 value=security officer type=2");
}

TEST_F(choosers, InvalidHomePathsAreShownButCannotBePicked) {
    // The file is there only to make /home/ok a directory; /nowhere is never created, which makes
    // it the invalid path.
    sb.write_file(sb.host("/home/ok/.keep"), "");
    host_file("/usr/lib/mkuser/homepaths", "/nowhere:0755:Gone away\n/home/ok::Ordinary homes\n");
    host_file("/usr/lib/mkuser/std/mkuser.defs", "SHELL=/bin/sh\nDESCRIPTION=Standard shell\n");
    host_file("/usr/lib/mkuser/std/mkuser.init", "", 0755);
    start();
    t->send("H");
    // The plus sign stands in the gap between path and description, where the usable row below has
    // blanks.
    ASSERT_TRUE(t->wait_for_text("/nowhere + Gone away")) << t->dump();
    EXPECT_TRUE(t->wait_for_text("None of the home directory paths can be used"));
    EXPECT_TRUE(shows("/home/ok   Ordinary homes"));
    // Return without moving is expected to give /home/ok, although the file names /nowhere first.
    t->send_key("Return");
    EXPECT_EQ(next_pick(), "pphome key=352 value=/home/ok");

    // Beside the sample host's bash and sh classes.
    t->send("S");
    ASSERT_TRUE(t->wait_for_text("Standard shell"));
    t->send_key("Down");
    t->send_key("Down");
    t->send_key("Return");
    EXPECT_EQ(next_pick(), "ppshell key=352 value=std");
}

TEST_F(choosers, NoUsableHomePathShowsOnlyTheEmptyText) {
    // Neither path exists. With one usable path the invalid ones are still shown, as in the test
    // above; with none, the rows give way to the empty text.
    host_file("/usr/lib/mkuser/homepaths", "/nowhere:0755:Gone away\n/also/gone::\n");
    start();
    t->send("H");
    ASSERT_TRUE(t->wait_for_text("There are no home directory paths")) << t->dump();
    EXPECT_FALSE(shows("Gone away"));
    t->send_key("Return");
    EXPECT_EQ(next_pick(), "pphome key=354 value=(unchanged)");
}

TEST_F(choosers, TerminalLockedByFailuresIsInBothTerminalLists) {
    // The System Defaults allow 10 tries.
    host_file("/etc/auth/system/ttys", "[tty01]\nbad_logins=10\n"
                                       "[tty02]\nlocked=yes\n"
                                       "[tty03]\n"
                                       "[tty04]\nvalid=no\n");
    start();
    t->send("L");
    ASSERT_TRUE(t->wait_for_text("Locked terminals")) << t->dump();
    ASSERT_TRUE(t->wait_for_text("tty02")) << t->dump();
    EXPECT_TRUE(shows("tty01"));
    EXPECT_FALSE(shows("tty03"));
    t->send_key("Escape");
    EXPECT_EQ(next_pick(), "ppterm_locked key=354 value=(unchanged)");

    t->send("N");
    ASSERT_TRUE(t->wait_for_text("Terminals that are not locked")) << t->dump();
    ASSERT_TRUE(t->wait_for_text("tty03")) << t->dump();
    // Failed tries alone do not take tty01 off this list, while locked=yes removes tty02 and
    // valid=no removes tty04. That leaves tty03 one step below tty01.
    EXPECT_TRUE(shows("tty01"));
    EXPECT_FALSE(shows("tty02"));
    EXPECT_FALSE(shows("tty04"));
    t->send_key("Down");
    t->send_key("Return");
    EXPECT_EQ(next_pick(), "ppterm_unlocked key=352 value=tty03");
}

TEST_F(choosers, DevicesPrintersAssignmentsAndPagers) {
    host_file("/dev/hd0a", "#!platform-device b 1 40\n");
    host_file("/dev/term/tty07", "#!platform-device c 4 7\n");
    // Stands in for the real command: it answers -c with a class and -v with a printer, and writes
    // to standard error on each call.
    host_file("/usr/bin/lpstat",
              "#!/bin/sh\n"
              "case \"$1\" in\n"
              "-c) printf 'members of class fast:\\n\\tp1\\n' ;;\n"
              "-v) printf 'device for p1: ipp://print.example:631/p1\\n' ;;\n"
              "esac\n"
              "echo 'lpstat: not a printer' >&2\n",
              0755);
    host_file("/etc/auth/system/devassign", "[lp0]\ndevice=/dev/lp0\n[old]\nvalid=no\n[mt0]\n");
    start({{"PAGER", "/bin/cat"}});

    t->send("D");
    ASSERT_TRUE(t->wait_for_text("/dev/term/tty07")) << t->dump();
    EXPECT_TRUE(shows("/dev/console"));
    EXPECT_FALSE(shows("/dev/hd0a"));
    t->send_key("Escape");
    EXPECT_EQ(next_pick(), "ppcdev key=354 value=(unchanged)");

    t->send("P");
    ASSERT_TRUE(t->wait_for_text("fast")) << t->dump();
    ASSERT_TRUE(t->wait_for_text("p1")) << t->dump();
    // Neither the error output nor the device address may reach the list; only the class and
    // printer names do.
    EXPECT_FALSE(shows("lpstat"));
    EXPECT_FALSE(shows("ipp"));
    t->send_key("Down");
    t->send_key("Return");
    EXPECT_EQ(next_pick(), "ppprinter key=352 value=p1");

    t->send("X");
    ASSERT_TRUE(t->wait_for_text("lp0")) << t->dump();
    ASSERT_TRUE(t->wait_for_text("mt0")) << t->dump();
    // valid=no drops an entry, whereas mt0 is listed even though it has no device line.
    EXPECT_FALSE(shows("old"));
    t->send_key("Down");
    t->send_key("Return");
    EXPECT_EQ(next_pick(), "ppdevasg key=352 value=mt0");

    t->send("R");
    ASSERT_TRUE(t->wait_for_text("/bin/cat")) << t->dump();
    t->send_key("Return");
    EXPECT_EQ(next_pick(), "pppager key=352 value=/bin/cat");
}

TEST_F(choosers, DefaultAuthorisationsAndPrivilegesAreMarked) {
    std::string defaults = sb.read_file(sb.host("/etc/auth/system/default"));
    size_t at = defaults.find("kernel_privs=0x10");
    ASSERT_NE(at, std::string::npos);
    // 17 is the length of the text searched for: 13 characters up to the equals sign and 4 for the
    // value. The new value 0x81 has two bits set and 0x2 has one, matching the two marks expected
    // among the privileges and the one among the authorisations.
    defaults.replace(at, 17, "kernel_privs=0x81\ncmd_auths=0x2");
    host_file("/etc/auth/system/default", defaults);
    start();

    t->send("A");
    ASSERT_TRUE(t->wait_until([&] { return marked("audit"); }, "audit marked")) << t->dump();
    ASSERT_TRUE(t->wait_for_text("audittrail")) << t->dump();
    EXPECT_FALSE(marked("auth"));
    EXPECT_FALSE(marked("audittrail"));
    t->send_key("Down");
    t->send_key("Return");
    EXPECT_EQ(next_pick(), "ppcpriv key=352 value=audit");

    t->send("V");
    ASSERT_TRUE(t->wait_for_text("suspendaudit (default)")) << t->dump();
    ASSERT_TRUE(t->wait_until([&] { return marked("chown"); }, "chown marked")) << t->dump();
    EXPECT_FALSE(marked("configaudit"));
    t->send(" ");
    // End jumps to the last row, chown, so the two marks come from opposite ends of the list.
    t->send_key("End");
    t->send(" ");
    t->send_key("Return");
    EXPECT_EQ(next_pick(), "ppspriv_many key=352 value=suspendaudit,chown");
}
