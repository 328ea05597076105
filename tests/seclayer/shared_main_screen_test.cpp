// The security layer's shared main, driven as a user drives it: the usage
// line and start-up failures with their statuses, the full and the
// sub-shell menu, the exit key, and the change-directory key.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/compile_def.h"
#include "tests/support/sandbox.h"
#include "tests/support/terminal.h"

using namespace testsupport;

namespace {

const std::string demo = std::string(TESVAN_TEST_PROGRAMS) + "/secmain_demo";

// A program directory with the demo program's message, menu, help and form
// files; the layer's own files come from the staged definition directory.
struct demo_sandbox {
    Sandbox sb;
    std::string progdir = sb.base() + "/prog";
    demo_sandbox() {
        const std::string fx = TESVAN_FIXTURES;
        sb.write_file("prog/.demoform", "");
        EXPECT_EQ(compile_def("msgc", fx + "/seclayer/demo.msgs", progdir + "/.demoerror"), 0);
        EXPECT_EQ(compile_def("menuc", fx + "/seclayer/demo.menu", progdir + "/.demomenu"), 0);
        EXPECT_EQ(compile_def("menuc", fx + "/seclayer/demo-subshell.menu", progdir + "/.demomenus"), 0);
        EXPECT_EQ(compile_def("helpc", fx + "/help/demo.help", progdir + "/.demohelp"), 0);
    }
    launch_options opts(std::vector<std::string> args) {
        launch_options o;
        o.argv = {demo};
        o.argv.insert(o.argv.end(), args.begin(), args.end());
        o.env = sb.env();
        return o;
    }
};

const std::string usage_line =
    "Usage: secmain_demo [-s] [-l libdir] [-e secmain_demodir] [-o qvdir] [-a appearance]\n";

} // namespace

TEST(SharedMain, UsageAndStartUpFailuresEndWithTheirStatus) {
    demo_sandbox d;
    const std::string empty = d.sb.base() + "/empty";
    d.sb.write_file("empty/.keep", "");
    struct {
        std::vector<std::string> args;
        int status;
        std::string stderr_text;
    } cases[] = {
        {{"-x"}, 2, usage_line},
        {{"-a", "foo"}, 2, "secmain_demo: Unknown display strategy: foo\n" + usage_line},
        {{"-e", d.progdir, "extra"}, 2, usage_line},
        {{"-A", "x"}, 3, "secmain_demo: Sorry, not debugging version\n"},
        {{"-l", empty, "-e", d.progdir},
         3,
         "secmain_demo: Can't load message file (Cannot open file): " + empty +
             "/.kvfmsgs\n"
             "secmain_demo: Can't load message file (Cannot open file): " +
             empty +
             "/.wemmsgs\n"
             "secmain_demo: 2 problem(s) with message files\n"},
    };
    for (auto &c : cases) {
        Terminal t(d.opts(c.args));
        EXPECT_EQ(t.wait_exit_code(), c.status) << c.args[0];
        EXPECT_EQ(t.stderr_text().find(c.stderr_text), 0u) << t.stderr_text();
    }
}

TEST(SharedMain, SubShellStartUpFailureWaitsForReturn) {
    demo_sandbox d;
    Terminal t(d.opts({"-s", "-A", "x"}));
    t.send("\n");
    EXPECT_EQ(t.wait_exit_code(), 3);
    EXPECT_NE(t.stderr_text().find("Sorry, not debugging version\nPress <Return> to continue: "),
              std::string::npos)
        << t.stderr_text();
}

TEST(SharedMain, FullMenuIgnoresCancelAndLeavesByTheExitKey) {
    demo_sandbox d;
    Terminal t(d.opts({"-e", d.progdir}));
    ASSERT_TRUE(t.wait_for_text("Stay in the full menu"));
    EXPECT_TRUE(t.wait_for_text("Demo"));
    t.send_key("Escape");
    // Still running: the change-directory key answers, and a directory
    // that does not exist is refused until a key is pressed.
    t.send_key("F6");
    ASSERT_TRUE(t.wait_for_text("Directory:"));
    t.send("/no/such/dir");
    t.send_key("Return");
    ASSERT_TRUE(t.wait_for_text("Cannot change to the directory: "));
    t.send("x");
    ASSERT_TRUE(t.wait_for_gone("Cannot change to the directory"));
    t.send_key("F2");
    EXPECT_EQ(t.wait_exit_code(), 0);
}

TEST(SharedMain, SubShellMenuEndsWithStatus22OnTheExitKey) {
    demo_sandbox d;
    Terminal t(d.opts({"-s", "-e", d.progdir, "-a", "quendrix"}));
    ASSERT_TRUE(t.wait_for_text("Stay in the menu started from the main menu"));
    t.send_key("F2");
    EXPECT_EQ(t.wait_exit_code(), 22);
}
