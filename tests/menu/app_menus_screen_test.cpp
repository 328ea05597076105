// The application lists at a real terminal: a shared list runs as a
// cascade of menus with each command given exactly its words, a command
// that cannot run says so, and the user's own list is made, edited and
// written back when its editing menu is left.
#include "tests/menu/menu_sandbox.h"

#include <gtest/gtest.h>

using namespace testsupport;

namespace {

TEST(MenuAppLists, ASharedListRunsItsCommandsThroughItsSubmenus) {
    menu_sandbox m;
    m.sb.add_command("greet");
    m.sb.add_command("deep");
    m.sb.write_file("defs/.menu-other", "((rev2.0))\n"
                                        "1,0,Greet,Say hello,0,greet 'a b' c\\ d,2\n"
                                        "1,2,Tools,More tools,0,,\n"
                                        "2,0,Deep,Inside,0,'deep \"x, y\"',2\n"
                                        "1,0,Broken,Cannot run,0,no-such-program,2\n"
                                        "1,0,Secret,Hidden one,0,greet secret,18\n");
    Terminal t(m.opts());
    ASSERT_TRUE(menu_at_top(t));
    t.send("PO");
    ASSERT_TRUE(t.wait_for_text("Pick an application")) << t.dump();
    ASSERT_TRUE(t.wait_for_text("Greet        - Say hello"));
    EXPECT_FALSE(t.screen_text().find("Secret") != std::string::npos) << t.dump();
    t.send_key("Return");
    ASSERT_TRUE(t.wait_until([&] { return m.sb.command_log("greet").size() == 1; }, "greet run"));
    EXPECT_EQ(m.sb.command_log("greet"), std::vector<std::string>{"'a b' 'c d'"});

    // An item's first letter takes it: into the submenu and its command.
    ASSERT_TRUE(t.wait_for_text("Tools        - More tools"));
    t.send("T");
    ASSERT_TRUE(t.wait_for_text(" Tools ")) << t.dump();
    ASSERT_TRUE(t.wait_for_text("Back to the previous menu"));
    t.send("D");
    ASSERT_TRUE(t.wait_until([&] { return m.sb.command_log("deep").size() == 1; }, "deep run"));
    EXPECT_EQ(m.sb.command_log("deep"), std::vector<std::string>{"'x, y'"});

    // The pick comes back on the entry last run; back up to the command
    // that cannot be run.
    ASSERT_TRUE(t.wait_for_text("Deep         - Inside"));
    t.send_key("Down");
    t.send_key("Return");
    ASSERT_TRUE(t.wait_for_text("Greet        - Say hello"));
    t.send("B");
    ASSERT_TRUE(t.wait_for_text("Cannot run no-such-program")) << t.dump();
    t.send_key("Return");
    ASSERT_TRUE(t.wait_for_gone("Cannot run no-such-program"));
    ASSERT_TRUE(t.wait_for_text("Pick an application"));
    t.send_key("Escape");
    ASSERT_TRUE(t.wait_for_gone("Pick an application"));
    menu_quit_from_anywhere(t);
}

TEST(MenuAppLists, TheUsersOwnListIsMadeEditedAndWrittenBack) {
    menu_sandbox m;
    std::string own = m.sb.home() + "/apps.list";
    Terminal t(m.opts({{"WQ_USERAPPS", own}}));
    ASSERT_TRUE(menu_at_top(t));
    // Run before it exists: a notice, nothing made.
    t.send("PP");
    ASSERT_TRUE(t.wait_for_text("You have no application menu yet")) << t.dump();
    t.send_key("Return");
    ASSERT_TRUE(t.wait_for_gone("You have no application menu yet"));

    t.send("D");
    ASSERT_TRUE(t.wait_for_text("Your own applications")) << t.dump();
    t.send_key("Return");
    ASSERT_TRUE(t.wait_for_text("(new entry)")) << t.dump();
    EXPECT_EQ(slurp(own), "((rev2.0))\n");

    // Change the new-entry item into a command.
    t.send("C");
    ASSERT_TRUE(t.wait_for_text("Pick the entry to change"));
    t.send_key("Return");
    ASSERT_TRUE(t.wait_for_text("Description:")) << t.dump();
    t.send("Hello");
    t.send_key("Return");
    t.send("Says, hello");
    t.send_key("Return");
    t.send("echo 'hi there'");
    t.send_key("Return");
    t.send("p");
    ASSERT_TRUE(t.wait_for_gone("Description:")) << t.dump();
    ASSERT_TRUE(t.wait_for_text("Hello        - Says, hello")) << t.dump();

    // Insert before it; a blank name is refused first.
    t.send("I");
    ASSERT_TRUE(t.wait_for_text("Pick the entry to insert before"));
    t.send_key("Return");
    ASSERT_TRUE(t.wait_for_text("Description:"));
    t.send_key("Return");
    ASSERT_TRUE(t.wait_for_text("must not be blank")) << t.dump();
    t.send_key("Return");
    ASSERT_TRUE(t.wait_for_gone("must not be blank"));
    t.send("First");
    t.send_key("Return");
    t.send("first one");
    t.send_key("Return");
    t.send("true");
    t.send_key("Return");
    t.send("w");
    ASSERT_TRUE(t.wait_for_text("First        - first one")) << t.dump();

    // Remove the changed entry (the second item).
    t.send("R");
    ASSERT_TRUE(t.wait_for_text("Pick the entry to remove"));
    t.send_key("Down");
    t.send_key("Return");
    ASSERT_TRUE(t.wait_for_text("Remove this entry")) << t.dump();
    t.send("r");
    ASSERT_TRUE(t.wait_for_gone("Hello        - Says, hello")) << t.dump();

    // Leaving the editing menu writes the list.
    t.send("B");
    ASSERT_TRUE(t.wait_until([&] { return slurp(own).size() > 11; }, "list written"));
    EXPECT_EQ(slurp(own), "((rev2.0))\n1,0,First,first one,0,true,1\n");
    menu_quit_from_anywhere(t);
}

TEST(MenuAppLists, AListThatCannotBeUsedIsRefusedForEditingAndEndsTheRun) {
    menu_sandbox m;
    m.remove(".menu-execute");
    Terminal t(m.opts());
    ASSERT_TRUE(menu_at_top(t));
    t.send("PD");
    ASSERT_TRUE(t.wait_for_text("Execute applications")) << t.dump();
    // Cancelling the choice gives the menu back as it was.
    t.send_key("Escape");
    ASSERT_TRUE(t.wait_for_gone("Execute applications"));
    t.send("D");
    ASSERT_TRUE(t.wait_for_text("Execute applications"));
    t.send("E");
    ASSERT_TRUE(t.wait_for_text("You may not read and write " + m.defs + "/.menu-execute")) << t.dump();
    t.send_key("Return");
    ASSERT_TRUE(t.wait_for_gone("You may not read and write"));
    // A shared list that cannot be read ends the program.
    t.send("E");
    EXPECT_EQ(t.wait_exit_code(), 1);
    EXPECT_NE(t.stderr_text().find("Cannot build the application menus"), std::string::npos)
        << t.stderr_text();
    EXPECT_NE(t.stderr_text().find("routine:  doextmenu() "), std::string::npos) << t.stderr_text();
    expect_no_sanitizer_report(t.stderr_text());
}

} // namespace
