// The accounts program started on the sample host: its menus, a screen
// opened and left, the context of a start from another menu, and
// the start-up failures of its own message file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/compile_def.h"
#include "tests/support/sandbox.h"
#include "tests/support/slurp.h"
#include "tests/support/terminal.h"

using namespace testsupport;

namespace {

const std::string vorden = std::string(TESVAN_STAGE_DIR) + "/bin/vorden";

// Builds the launch options for one start: the program path comes first in argv and the given
// arguments follow in order. The environment comes from the sandbox, which each test declares
// before its Terminal so that the Terminal is destroyed first.
launch_options run(const Sandbox &sb, std::vector<std::string> args) {
    launch_options o;
    o.argv = {vorden};
    o.argv.insert(o.argv.end(), args.begin(), args.end());
    o.env = sb.env();
    return o;
}

} // namespace

TEST(Vorden, ShowsItsMenusOnTheSampleHost) {
    Sandbox sb;
    Terminal t(run(sb, {}));
    // An ASSERT here, because the keys sent below mean nothing until the menu bar is up; the two
    // checks after it only EXPECT, so a failure there still lets the walk go on.
    ASSERT_TRUE(t.wait_for_text("Users  Defaults  Terminals  Assignments  Reports  Check  Quit")) << t.dump();
    EXPECT_TRUE(t.wait_for_text("Examine, create and retire user accounts"));
    EXPECT_TRUE(t.wait_for_text("vorden"));
    t.send("u");
    ASSERT_TRUE(t.wait_for_text("Examine  Create  Retire")) << t.dump();
    t.send("e");
    ASSERT_TRUE(t.wait_for_text("Examine or Change a User")) << t.dump();
    // One Escape closes the screen and the next closes the submenu. Waiting for each to vanish
    // keeps a key from reaching the wrong level, so that "q" lands on the menu bar and picks Quit.
    t.send_key("Escape");
    ASSERT_TRUE(t.wait_for_gone("Examine or Change a User")) << t.dump();
    t.send_key("Escape");
    ASSERT_TRUE(t.wait_for_gone("Examine  Create  Retire")) << t.dump();
    t.send("q");
    EXPECT_EQ(t.wait_exit_code(), 0) << t.dump();
    expect_no_sanitizer_report(t.stderr_text());
}

TEST(Vorden, FromAnotherMenuItSaysWhatItIs) {
    Sandbox sb;
    Terminal t(run(sb, {"-s"}));
    ASSERT_TRUE(t.wait_for_text("Users  Defaults")) << t.dump();
    EXPECT_TRUE(t.wait_for_text("Accounts"));
    // Under -s, F2 ends the program straight from the menu bar, and the status is 22 instead of
    // the 0 that Quit gives.
    t.send_key("F2");
    EXPECT_EQ(t.wait_exit_code(), 22);
}

TEST(Vorden, AWrongOrIncompleteMessageFileEndsTheStart) {
    Sandbox sb;
    const std::string progdir = sb.base() + "/prog";
    // These four files are copied unchanged, so .autherror, compiled anew for each case, is the
    // only one that can stop the start.
    for (const char *file : {".authform", ".authmenu", ".authmenus", ".authhelp"})
        sb.write_file(progdir + "/" + file, slurp(std::string(TESVAN_DEF_DIR) + "/" + file));
    struct {
        const char *source;
        bool subshell;
        std::vector<std::string> lines;
    } cases[] = {
        {"version,*,auth\t@(#) 1\n",
         false,
         {"vorden: Wrong AUTH message file loaded: " + progdir + "/.autherror",
          "vorden: Wanted version: @(#) 421951074", "vorden: Loaded version: @(#) 1"}},
        {"version,*,auth\t@(#) 1\n",
         true,
         {"vorden: Loaded version: @(#) 1", "Press <Return> to continue: "}},
        {"version,*,auth\t@(#) 421951074\nyes,*,auth\tYes\n",
         false,
         {"alloc-audit,*,auth", "forced,*,auth", "13 standard AUTH message(s) missing"}},
    };
    for (auto &c : cases) {
        const std::string src = sb.write_file("bad.msgs", c.source);
        ASSERT_EQ(compile_def("msgc", src, progdir + "/.autherror"), 0);
        std::vector<std::string> args = {"-e", progdir};
        // The flag goes in front, giving "-s -e <progdir>".
        if (c.subshell)
            args.insert(args.begin(), "-s");
        Terminal t(run(sb, args));
        if (c.subshell) {
            // The prompt is looked for in standard error, not on the screen, and must be there
            // before the newline is sent; the exit status is collected only after that answer.
            ASSERT_TRUE(
                t.wait_until([&] { return t.stderr_text().find("Press <Return>") != std::string::npos; },
                             "the prompt for Return"));
            t.send("\n");
        }
        EXPECT_EQ(t.wait_exit_code(), 3) << c.source;
        std::string err = t.stderr_text();
        size_t at = 0;
        for (const auto &line : c.lines) {
            // The search resumes after the previous match, so the expected lines must appear in
            // the listed order, though other text may lie between them. A line that is not found
            // leaves the position alone, and the remaining ones are still checked.
            size_t found = err.find(line, at);
            EXPECT_NE(found, std::string::npos) << line << "\nin:\n" << err;
            if (found != std::string::npos)
                at = found + line.size();
        }
    }
}
