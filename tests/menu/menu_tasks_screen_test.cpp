// The system and file tasks at a real terminal on a sandbox host: a form
// filled in, the command run with exactly the words the form gave, and
// what it did shown.
#include "tests/menu/menu_sandbox.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace testsupport;

namespace {

bool top_menu(Terminal &t) {
    return t.wait_for_text("QuenDrix");
}

void quit(Terminal &t) {
    for (int i = 0; i < 3; ++i)
        t.send_key("Escape");
    t.send("Q");
    EXPECT_EQ(t.wait_exit_code(), 0);
    expect_no_sanitizer_report(t.stderr_text());
}

TEST(MenuSystemTasks, MountRunsWithTheRemoteNameTheDirectoryAndReadOnly) {
    menu_sandbox m;
    m.sb.add_command("mount");
    ::mkdir((m.sb.home() + "/mnt").c_str(), 0755);
    Terminal t(m.opts());
    ASSERT_TRUE(top_menu(t));
    t.send("YM");
    ASSERT_TRUE(t.wait_for_text("Read-only:"));
    t.send("server:/export");
    t.send_key("Return");
    t.send("mnt");
    t.send_key("Return");
    // The choice's hot key takes it and accepts the form.
    t.send("y");
    ASSERT_TRUE(t.wait_for_text("Press any key"));
    EXPECT_TRUE(t.wait_for_text("Mounting server:/export read-only"));
    t.send_key("Return");
    ASSERT_TRUE(t.wait_for_gone("Press any key"));
    EXPECT_EQ(m.sb.command_log("mount"), std::vector<std::string>{"'-f' 'NFS' '-r' 'server:/export' 'mnt'"});
    quit(t);
}

TEST(MenuFileTasks, RemoveTakesTheTypedNamesAfterConfirmation) {
    menu_sandbox m;
    m.sb.add_command("rm");
    for (const char *name : {"a", "b", "-c"})
        m.sb.write_file("home/" + std::string(name), "");
    Terminal t(m.opts());
    ASSERT_TRUE(top_menu(t));
    t.send("FR");
    ASSERT_TRUE(t.wait_for_text("Remove:"));
    t.send("a b -c");
    t.send_key("Return");
    ASSERT_TRUE(t.wait_for_text("go ahead"));
    // The hot key answers yes and ends the confirmation.
    t.send("y");
    ASSERT_TRUE(t.wait_for_text("Press any key"));
    t.send_key("Return");
    ASSERT_TRUE(t.wait_for_gone("Press any key"));
    EXPECT_EQ(m.sb.command_log("rm"), std::vector<std::string>{"'-rf' 'a' 'b' './-c'"});
    quit(t);
}

} // namespace
