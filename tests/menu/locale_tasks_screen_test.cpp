// The locale, channel-map and keyboard tasks at a terminal on a sandbox
// host: the files they change, before and after.
#include "tests/menu/menu_sandbox.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace testsupport;

namespace {

TEST(MenuLocaleTasks, SystemLocalesAreAddedAndRemovedByWholeValue) {
    menu_sandbox m;
    const std::string lang = m.sb.host("/etc/default/lang");
    // write_file takes a path relative to the sandbox, so the base and the slash after it are cut
    // off. read_file is given the full path.
    m.sb.write_file(lang.substr(m.sb.base().size() + 1), "LANG=english_us.ascii.x\nLANG=english_us.ascii\n");
    Terminal t(m.opts());
    ASSERT_TRUE(menu_at_top(t));
    t.send("LS");
    ASSERT_TRUE(t.wait_for_text("Operation:"));
    t.send("a");
    type_field(t, "english");
    type_field(t, "us");
    type_field(t, "ascii");
    ASSERT_TRUE(t.wait_for_text("go ahead"));
    t.send("y");
    finish_run(t);
    // Adding does not look for an equal value, so the locale is now listed twice. The removal
    // below takes away one of the two, and the longer value that begins the same way is not
    // touched.
    EXPECT_EQ(m.sb.read_file(lang),
              "LANG=english_us.ascii.x\nLANG=english_us.ascii\nLANG=english_us.ascii\n");

    t.send("S");
    ASSERT_TRUE(t.wait_for_text("Operation:"));
    t.send("r");
    type_field(t, "english_us.ascii");
    ASSERT_TRUE(t.wait_for_text("go ahead"));
    t.send("y");
    finish_run(t);
    EXPECT_EQ(m.sb.read_file(lang), "LANG=english_us.ascii.x\nLANG=english_us.ascii\n");
    menu_quit_from_anywhere(t);
}

TEST(MenuLocaleTasks, UserLocaleRewritesTheProfileAndRefusesAUserWithout) {
    menu_sandbox m;
    // Both accounts get the ids of whoever runs the tests, so the files made here belong to them
    // by number.
    std::string ids = std::to_string(::getuid()) + ":" + std::to_string(::getgid());
    m.sb.add_passwd_line("lena:x:" + ids + ":Lena:/home/lena:/bin/sh");
    m.sb.add_passwd_line("olaf:x:" + ids + ":Olaf:/home/olaf:/bin/ksh");
    const std::string profile = m.sb.host("/home/lena/.profile");
    ::mkdir(m.sb.host("/home/lena").c_str(), 0755);
    ::mkdir(m.sb.host("/home/olaf").c_str(), 0755);
    // The startx line and the unusual mode are both checked later: the assignment has to land
    // before startx, and the rewritten file has to keep 0640.
    m.sb.write_file(profile.substr(m.sb.base().size() + 1), "umask 022\nstartx\n", 0640);
    Terminal t(m.opts());
    ASSERT_TRUE(menu_at_top(t));
    t.send("LU");
    ASSERT_TRUE(t.wait_for_text("Codeset:"));
    // The order is that of the form's fields: user, language, territory, codeset.
    for (const char *text : {"lena", "english", "us", "ascii"})
        type_field(t, text);
    finish_run(t);
    EXPECT_EQ(m.sb.read_file(profile), "umask 022\nLANG=english_us.ascii\nexport LANG\nstartx\n");
    struct stat st;
    ASSERT_EQ(::stat(profile.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    t.send("U");
    ASSERT_TRUE(t.wait_for_text("Codeset:"));
    for (const char *text : {"olaf", "english", "us", "ascii"})
        type_field(t, text);
    ASSERT_TRUE(t.wait_for_text("start-up file could not be changed"));
    finish_run(t);
    // Olaf has a home directory but no profile, and the refused task must not have created one.
    EXPECT_NE(::stat(m.sb.host("/home/olaf/.profile").c_str(), &st), 0);
    menu_quit_from_anywhere(t);
}

TEST(MenuLocaleTasks, ChannelMapAndKeyboardMap) {
    menu_sandbox m;
    const std::string mapchan = m.sb.host("/etc/default/mapchan");
    m.sb.write_file(mapchan.substr(m.sb.base().size() + 1), "# line\ttable\ntty1a\tibm\n");
    // This cp logs its arguments and exits with 1, so the keyboard task below takes its failure
    // path.
    m.sb.add_command("cp", 1);
    Terminal t(m.opts());
    ASSERT_TRUE(menu_at_top(t));
    t.send("LC");
    ASSERT_TRUE(t.wait_for_text("Table:"));
    type_field(t, "tty1A");
    type_field(t, "ibm");
    finish_run(t);
    EXPECT_EQ(m.sb.read_file(mapchan), "# line\ttable\ntty1a\tibm\ntty1A\tibm\n");

    t.send("K");
    ASSERT_TRUE(t.wait_for_text("Keyboard map:"));
    // The path leads back into the same directory, to the map "us" that is accepted further down.
    // It is refused all the same, because a plain name is wanted.
    type_field(t, "../keyboard/us");
    ASSERT_TRUE(t.wait_for_text("No such map in /usr/lib/keyboard"));
    t.send_key("Return");
    ASSERT_TRUE(t.wait_for_gone("No such map"));
    t.send_key("Escape");
    ASSERT_TRUE(t.wait_for_gone("Keyboard map:"));
    t.send("K");
    ASSERT_TRUE(t.wait_for_text("Keyboard map:"));
    type_field(t, "us");
    type_field(t, "");
    // cp's own key wait, then the result's on the same line.
    ASSERT_TRUE(t.wait_for_text("Press any key"));
    // Return answers only the first of the two waits. The second is left to finish_run.
    t.send_key("Return");
    ASSERT_TRUE(t.wait_for_text("The keyboard map could not be put in use"));
    finish_run(t);
    // A single entry shows that the refused name never got as far as cp. The chosen map is copied
    // over the file "keys" in the same directory.
    EXPECT_EQ(m.sb.command_log("cp"),
              std::vector<std::string>{"'" + m.sb.host("/usr/lib/keyboard/us") + "' '" +
                                       m.sb.host("/usr/lib/keyboard/keys") + "'"});
    menu_quit_from_anywhere(t);
}

} // namespace
