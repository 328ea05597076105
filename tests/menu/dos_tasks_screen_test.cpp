// The DOS tasks at a terminal: the switch forms reach their tasks, the DOS
// names reach the utilities as typed, and the checks refuse what the
// utilities cannot take.
#include "tests/menu/menu_sandbox.h"

#include <gtest/gtest.h>

using namespace testsupport;

namespace {

// The utilities are replaced by commands that log their arguments, each word in quotes, so the log
// shows how the typed text was split and that nothing was added or lost.
TEST(MenuDosTasks, LongListingAndDirectoryRemovalRunTheirUtilitiesOnTheTypedNames) {
    menu_sandbox m;
    m.sb.add_command("dosls", 0, "LETTER   TXT   1024\n");
    m.sb.add_command("dosrmdir");
    Terminal t(m.opts());
    ASSERT_TRUE(menu_at_top(t));
    t.send("DL");
    ASSERT_TRUE(t.wait_for_text("DOS listing:"));
    t.send("l");
    ASSERT_TRUE(t.wait_for_text("DOS directory:"));
    // The blank separates two names, which reach dosls as two arguments.
    t.send("a:/letters b:");
    t.send_key("Return");
    ASSERT_TRUE(t.wait_for_text("LETTER   TXT"));
    EXPECT_TRUE(t.wait_for_text("dosls(C)"));
    // The log is read without waiting, which works because the listing already on the screen shows
    // that dosls has run.
    EXPECT_EQ(m.sb.command_log("dosls"), std::vector<std::string>{"'a:/letters' 'b:'"});
    t.send_key("Escape");
    ASSERT_TRUE(t.wait_for_gone("LETTER   TXT"));

    // The DOS menu is still open after the listing is closed, so its own letter is enough here,
    // without the leading D.
    t.send("R");
    ASSERT_TRUE(t.wait_for_text("Remove:"));
    t.send("d");
    ASSERT_TRUE(t.wait_for_text("DOS directory:"));
    t.send("a:/old");
    t.send_key("Return");
    ASSERT_TRUE(t.wait_for_text("Removing a:/old"));
    finish_run(t);
    EXPECT_EQ(m.sb.command_log("dosrmdir"), std::vector<std::string>{"'a:/old'"});
    menu_quit_from_anywhere(t);
}

TEST(MenuDosTasks, CopyWantsBothNamesAndFormatWantsAFloppy) {
    menu_sandbox m;
    m.sb.add_command("doscp");
    m.sb.add_command("dosformat");
    Terminal t(m.opts());
    ASSERT_TRUE(menu_at_top(t));
    t.send("DC");
    ASSERT_TRUE(t.wait_for_text("From:"));
    t.send("a:/letter.txt");
    // The first Return goes on to the destination, and the second tries to leave that field while
    // it is empty.
    t.send_key("Return");
    t.send_key("Return");
    ASSERT_TRUE(t.wait_for_text("Name both the source and the destination"));
    t.send_key("Return");
    ASSERT_TRUE(t.wait_for_gone("Name both the source"));
    // Still on the destination.
    t.send("letter.txt");
    t.send_key("Return");
    finish_run(t);
    EXPECT_EQ(m.sb.command_log("doscp"), std::vector<std::string>{"'a:/letter.txt' 'letter.txt'"});

    t.send("F");
    ASSERT_TRUE(t.wait_for_text("Device:"));
    t.send("/dev/rct0");
    t.send_key("Return");
    ASSERT_TRUE(t.wait_for_text("Not a floppy drive"));
    t.send_key("Return");
    ASSERT_TRUE(t.wait_for_gone("Not a floppy drive"));
    t.send_key("Escape");
    ASSERT_TRUE(t.wait_for_gone("Device:"));
    // The refused device and the cancelled form must not have run anything. This also means that
    // the single entry expected below comes from the second attempt.
    EXPECT_TRUE(m.sb.command_log("dosformat").empty());
    t.send("F");
    ASSERT_TRUE(t.wait_for_text("Device:"));
    t.send("/dev/rfd0135ds18");
    t.send_key("Return");
    finish_run(t);
    // The task puts -f in front of the device, which is passed on as typed.
    EXPECT_EQ(m.sb.command_log("dosformat"), std::vector<std::string>{"'-f' '/dev/rfd0135ds18'"});
    menu_quit_from_anywhere(t);
}

} // namespace
