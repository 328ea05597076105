// The System Defaults screens on the sample host: values the entry lacks are
// offered as assumed and stored on confirming, a refused password time
// stores nothing, an emptied privilege list leaves no default, and the
// writer's fixed privileges and password marker, each read back from the
// System Defaults database.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/accounts/vorden_session.h"

namespace {
const char *defaults_file = "/etc/auth/system/default";
}

struct system_defaults_screens : vorden_session {
    // Return on the first list's empty last line goes on to the second list,
    // whose editor opens at once; Return on its empty last line ends the page.
    void leave_second_list() {
        t->send_key("End");
        t->send_key("Return");
        ASSERT_TRUE(t->wait_for_text("Authorizations:")) << t->dump();
        t->send_key("End");
        t->send_key("Return");
    }
    // Opens the privileges screen on the entry and adds chown to the kernel
    // privileges, up to the confirm dialog.
    void add_chown(const std::string &entry) {
        sb.write_file(sb.host(defaults_file), entry);
        start();
        open("dp", "Default Privileges and Authorizations");
        ASSERT_TRUE(t->wait_for_text("execsuid")) << t->dump();
        t->send_key("Down");
        enter("chown");
        leave_second_list();
        ASSERT_TRUE(t->wait_for_text("Go ahead")) << t->dump();
    }
};
using strings = std::vector<std::string>;

namespace {

bool holds(const strings &lines, const std::string &line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

} // namespace

TEST_F(system_defaults_screens, LoginControlsTheEntryLacksAreAssumedAndStored) {
    sb.write_file(sb.host(defaults_file), "[default]\n");
    start();
    open("dl", "Default Login Controls");
    EXPECT_TRUE(t->wait_for_text("No value was stored: the values shown are assumed")) << t->dump();
    EXPECT_TRUE(t->wait_for_text("Unsuccessful tries per terminal:   [10 "));
    for (int i = 0; i < 5; ++i)
        t->send_key("Return");
    confirm("Default Login Controls");
    EXPECT_TRUE(t->wait_for_gone("the values shown are assumed"));
    strings entry = record(defaults_file, "default");
    for (const char *line :
         {"max_tries=5", "tty_max_tries=10", "tty_delay=2", "tty_timeout=40", "nice=0", "password=*"})
        EXPECT_TRUE(holds(entry, line)) << line << "\n" << sb.read_file(sb.host(defaults_file));
    EXPECT_EQ(audit_lines({"default", "Successful update of System Defaults database"}).size(), 1u);
    t->send_key("Escape");
    quit();
}

// A timeout of 0 means no limit, so the field says so, as it does for the
// tries whose only 0 is the keyword.
TEST_F(system_defaults_screens, ATimeoutOfZeroIsShownAsInfinite) {
    start();
    open("dl", "Default Login Controls");
    for (int i = 0; i < 3; ++i)
        t->send_key("Return");
    t->send("\x19");
    enter("0");
    EXPECT_TRUE(t->wait_for_text("Login timeout (seconds):           [Infini]")) << t->dump();
    t->send_key("Return");
    confirm("Default Login Controls");
    EXPECT_TRUE(holds(record(defaults_file, "default"), "tty_timeout=0"))
        << sb.read_file(sb.host(defaults_file));
    t->send_key("Escape");
    quit();
}

TEST_F(system_defaults_screens, SettingsTheEntryLacksAreAssumedAndAZeroLengthIsRefused) {
    start();
    open("ds", "Default System Settings");
    EXPECT_TRUE(t->wait_for_text("the values shown are assumed")) << t->dump();
    t->send_key("Return");
    t->send_key("Return");
    enter("0");
    EXPECT_TRUE(t->wait_for_text("The length is a number from 1 to 10")) << t->dump();
    t->send("\x19");
    enter("7");
    confirm("Default System Settings");
    strings entry = record(defaults_file, "default");
    for (const char *line : {"sys_setting1=yes", "sys_setting2=yes", "sys_length=7", "kernel_privs=0x10"})
        EXPECT_TRUE(holds(entry, line)) << line << "\n" << sb.read_file(sb.host(defaults_file));
    t->send_key("Escape");
    quit();
}

TEST_F(system_defaults_screens, AnExpirationNotAfterTheMinimumChangeTimeStoresNothing) {
    start();
    const std::string before = sb.read_file(sb.host(defaults_file));
    open("da", "Password Controls");
    t->send_key("Return");
    t->send("\x19");
    enter("10");
    for (int i = 0; i < 7; ++i)
        t->send_key("Return");
    ASSERT_TRUE(t->wait_for_text("Go ahead")) << t->dump();
    t->send("g");
    EXPECT_TRUE(t->wait_for_text("The expiration time must be longer than the time b")) << t->dump();
    t->send("g");
    ASSERT_TRUE(t->wait_for_gone("Password Controls"));
    EXPECT_EQ(sb.read_file(sb.host(defaults_file)), before);
    t->send_key("Escape");
    quit();
}

TEST_F(system_defaults_screens, PrivilegesAreStoredWithTheFixedOnesAndAnEmptiedListLeavesNoDefault) {
    add_chown("[default]\nkernel_privs=0x28\n");
    confirm("Default Privileges and Authorizations");
    EXPECT_EQ(record(defaults_file, "default"), (strings{"password=*", "kernel_privs=0x98"}));

    open("p", "Default Privileges and Authorizations");
    ASSERT_TRUE(t->wait_for_text("execsuid")) << t->dump();
    t->send(" ");
    t->send_key("Return");
    t->send(" ");
    t->send_key("Return");
    ASSERT_TRUE(t->wait_for_gone("chown")) << t->dump();
    leave_second_list();
    confirm("Default Privileges and Authorizations");
    EXPECT_EQ(record(defaults_file, "default"), strings{"password=*"});
    t->send_key("Escape");
    quit();
}

TEST_F(system_defaults_screens, PrivilegesOfAnEntryGoneMeanwhileAreNotWritten) {
    add_chown("[default]\nkernel_privs=0x8\n");
    sb.write_file(sb.host(defaults_file), "");
    t->send("g");
    EXPECT_TRUE(t->wait_for_text("System Defaults database missing: default")) << t->dump();
    t->send("g");
    ASSERT_TRUE(t->wait_for_gone("Default Privileges")) << t->dump();
    EXPECT_EQ(sb.read_file(sb.host(defaults_file)), "");
    EXPECT_EQ(audit_lines({"no_resource", "default", "code=18"}).size(), 1u);
    t->send_key("Escape");
    quit();
}

TEST_F(system_defaults_screens, WithoutAnEntryTheScreensSaySoAndShowNoForm) {
    sb.write_file(sb.host(defaults_file), "");
    start();
    for (const char *keys : {"dl", "s"}) {
        t->send(keys);
        EXPECT_TRUE(t->wait_for_text("System Defaults database missing: default")) << keys << t->dump();
        EXPECT_EQ(t->screen_text().find("Default Login Controls"), std::string::npos);
        t->send(" ");
        ASSERT_TRUE(t->wait_for_gone("System Defaults database missing")) << t->dump();
    }
    EXPECT_EQ(audit_lines({"no_resource", "default", "code=18"}).size(), 2u);
    EXPECT_EQ(sb.read_file(sb.host(defaults_file)), "");
    t->send_key("Escape");
    quit();
}
