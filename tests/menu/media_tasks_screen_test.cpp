// The media tasks at a terminal on the sample host's devices: the device
// table's values filled in, the second forms, and the words tar, format,
// dd and tapedump are given.
#include "tests/menu/menu_sandbox.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace testsupport;

namespace {

// The recorded words show where each value came from: the factor 20 from the device table, no "k"
// because the size stayed blank, and "a b" split into two names.
TEST(MenuMediaTasks, ArchiveToATapeTakesTheTablesBlockingFactorAndNoSize) {
    menu_sandbox m;
    m.sb.add_command("tar");
    Terminal t(m.opts());
    ASSERT_TRUE(menu_at_top(t));
    t.send("MTC");
    ASSERT_TRUE(t.wait_for_text("Blocking factor:"));
    type_field(t, "/dev/rct0");
    // The table's factor appears only once the device field has been left. Waiting for it makes
    // sure the Returns below accept a filled-in form.
    ASSERT_TRUE(t.wait_for_text("[20"));
    t.send_key("Return"); // no size
    t.send_key("Return"); // the table's factor
    type_field(t, "a b");
    // The drive prompt belongs to the second form, so its appearance shows that the first one was
    // accepted.
    ASSERT_TRUE(t.wait_for_text("Volume in the drive:"));
    t.send_key("Return");
    finish_run(t);
    EXPECT_EQ(m.sb.command_log("tar"), std::vector<std::string>{"'cvfb' '/dev/rct0' '20' 'a' 'b'"});
    menu_quit_from_anywhere(t);
}

// Each Escape closes one form only: the first drops the volume question and uncovers the archive
// form with its device still typed in, the second leaves that form for the menu.
TEST(MenuMediaTasks, CancellingTheSecondFormGoesBackToTheFirstAsItWas) {
    menu_sandbox m;
    m.sb.add_command("tar");
    Terminal t(m.opts());
    ASSERT_TRUE(menu_at_top(t));
    t.send("MTC");
    ASSERT_TRUE(t.wait_for_text("Blocking factor:"));
    type_field(t, "/dev/rct0");
    t.send_key("Return");
    t.send_key("Return");
    type_field(t, "a");
    ASSERT_TRUE(t.wait_for_text("Volume in the drive:"));
    t.send_key("Escape");
    ASSERT_TRUE(t.wait_for_gone("Volume in the drive:"));
    // The device typed earlier must still be in its field, so the user can correct the form
    // instead of filling it in again.
    EXPECT_TRUE(t.wait_for_text("[/dev/rct0"));
    t.send_key("Escape");
    ASSERT_TRUE(t.wait_for_gone("Blocking factor:"));
    // Back in the menu, whose next task runs as usual.
    t.send("E");
    ASSERT_TRUE(t.wait_for_text("Note:"));
    t.send_key("Escape");
    ASSERT_TRUE(t.wait_for_gone("Note:"));
    EXPECT_TRUE(m.sb.command_log("tar").empty());
    menu_quit_from_anywhere(t);
}

// For this floppy the table gives both a size and a factor, so the command carries 18 and 1440 in
// the order of the letters "b" and "k". The two commands are recorded in logs of their own.
TEST(MenuMediaTasks, ArchiveOnAFloppyFormatsItFirstWhenAsked) {
    menu_sandbox m;
    m.sb.add_command("tar");
    m.sb.add_command("format");
    Terminal t(m.opts());
    ASSERT_TRUE(menu_at_top(t));
    t.send("MTC");
    ASSERT_TRUE(t.wait_for_text("Blocking factor:"));
    type_field(t, "/dev/rfd0135ds18");
    // Here the table fills in the size too, unlike the tape, whose size stays blank.
    ASSERT_TRUE(t.wait_for_text("[1440"));
    t.send_key("Return");
    t.send_key("Return");
    ASSERT_TRUE(t.wait_for_text("Split files:"));
    t.send("n"); // never split: the "e" letter
    type_field(t, "a");
    ASSERT_TRUE(t.wait_for_text("Format the floppy first:"));
    // The hot key both answers and accepts the form, so no Return follows; the next thing on the
    // screen is the run's key wait.
    t.send("y");
    finish_run(t);
    EXPECT_EQ(m.sb.command_log("format"), std::vector<std::string>{"'/dev/rfd0135ds18'"});
    EXPECT_EQ(m.sb.command_log("tar"),
              std::vector<std::string>{"'cvfbke' '/dev/rfd0135ds18' '18' '1440' 'a'"});
    menu_quit_from_anywhere(t);
}

// A duplicate goes through a temporary file: the source is copied there first and the target would
// be written from it. With the first copy failing, the task must report it, close the form, remove
// the file and never ask for the target volume.
TEST(MenuMediaTasks, DuplicateWhoseCopyFailsSaysSoAndLeavesNoTemporaryFile) {
    menu_sandbox m;
    m.sb.add_command("dd", 1);
    Terminal t(m.opts());
    ASSERT_TRUE(menu_at_top(t));
    t.send("MD");
    ASSERT_TRUE(t.wait_for_text("Blocking factor:"));
    type_field(t, "/dev/rct0");
    ASSERT_TRUE(t.wait_for_text("[20"));
    t.send_key("Return");
    t.send_key("Return");
    ASSERT_TRUE(t.wait_for_text("The volume could not be copied"));
    t.send_key("Return");
    ASSERT_TRUE(t.wait_for_gone("Blocking factor:"));
    std::vector<std::string> log = m.sb.command_log("dd");
    // One entry means that the copy back to a target was never started.
    ASSERT_EQ(log.size(), 1u);
    // The temporary name differs between runs, so it is cut out of the log: the 4 skips the quote
    // and "of=", and the name ends at the next quote. From 'of=/tmp/x' this leaves /tmp/x.
    size_t of = log[0].find("'of=");
    ASSERT_NE(of, std::string::npos);
    std::string temp = log[0].substr(of + 4, log[0].find('\'', of + 4) - of - 4);
    // Building the line again from the cut name checks that dd got these three words and nothing
    // else.
    EXPECT_EQ(log[0], "'if=/dev/rct0' 'of=" + temp + "' 'bs=20b'");
    struct stat st;
    // A stat that fails shows that the temporary file is gone.
    EXPECT_NE(::stat(temp.c_str(), &st), 0) << temp;
    EXPECT_EQ(t.screen_text().find("Target volume"), std::string::npos);
    menu_quit_from_anywhere(t);
}

// The factor comes from the table, while -t and -s keep their start value 0 and no -a, -h or -n
// appears.
TEST(MenuMediaTasks, TapeDumpWithoutTheSecondFormsGivesTheStartValues) {
    menu_sandbox m;
    m.sb.add_command("tapedump");
    Terminal t(m.opts());
    ASSERT_TRUE(menu_at_top(t));
    t.send("MU");
    ASSERT_TRUE(t.wait_for_text("Output file:"));
    type_field(t, "/dev/rct0");
    ASSERT_TRUE(t.wait_for_text("[20"));
    t.send_key("Return");
    // Each letter takes its choice and moves on without a Return, and these two answers open no
    // further form.
    t.send("s");
    t.send("d");
    type_field(t, "dump.out");
    finish_run(t);
    EXPECT_EQ(m.sb.command_log("tapedump"),
              std::vector<std::string>{"'-b' '20' '-t' '0' '-s' '0' '/dev/rct0' 'dump.out'"});
    menu_quit_from_anywhere(t);
}

TEST(MenuMediaTasks, FormatRefusesATapeAndFormatsAFloppyForDos) {
    menu_sandbox m;
    m.sb.add_command("dosformat");
    Terminal t(m.opts());
    ASSERT_TRUE(menu_at_top(t));
    t.send("MF");
    ASSERT_TRUE(t.wait_for_text("DOS format:"));
    type_field(t, "/dev/rct0");
    // The refusal leaves the form open: Return only dismisses the message, and an Escape is still
    // needed to get back to the menu.
    ASSERT_TRUE(t.wait_for_text("Neither a floppy drive nor a mini-cartridge tape"));
    t.send_key("Return");
    ASSERT_TRUE(t.wait_for_gone("Neither a floppy drive"));
    t.send_key("Escape");
    ASSERT_TRUE(t.wait_for_gone("DOS format:"));
    // The Media menu is still the current one, so "F" alone is enough where the first time needed
    // "MF".
    t.send("F");
    ASSERT_TRUE(t.wait_for_text("DOS format:"));
    type_field(t, "/dev/rfd0135ds18");
    t.send("y");
    // Empty text sends just the Return, which accepts the field as it stands; dosformat then gets
    // the very device typed above.
    type_field(t, "");
    finish_run(t);
    EXPECT_EQ(m.sb.command_log("dosformat"), std::vector<std::string>{"'/dev/rfd0135ds18'"});
    menu_quit_from_anywhere(t);
}

} // namespace
