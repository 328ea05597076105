// The silent predicates of the field checks over typed text and names.
#include "shlib/field_checks.h"

#include "platform/sys_path.h"
#include "tests/support/sandbox.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(FieldChecks, InRangeTakesOnlyDigitsAndNeverWraps) {
    struct row {
        const char *text;
        long low, high;
        int expected;
    };
    const row rows[] = {
        {"", 0, 10, 1}, // the empty text counts as 0
        {"", 1, 10, 0},
        {"5", 0, 10, 1},
        {"10", 0, 10, 1},
        {"11", 0, 10, 0},
        {"007", 7, 7, 1},
        {" 5", 0, 10, 0}, // a blank is not a digit
        {"5 ", 0, 10, 0},
        {"-1", -5, 5, 0}, // nor is a sign
        {"1e3", 0, 5000, 0},
        {"99999999999999999999", 0, 10, 0},                  // overflows long
        {"18446744073709551617", 0, 2, 0},                   // would wrap to 1
        {"9223372036854775807", 0, 9223372036854775807L, 1}, // the largest that fits
    };
    for (const row &r : rows)
        EXPECT_EQ(in_range(r.text, r.low, r.high), r.expected) << '"' << r.text << '"';
}

TEST(FieldChecks, BlankAndRemoteNames) {
    EXPECT_EQ(is_whitespace(""), 1);
    EXPECT_EQ(is_whitespace(" \t\n"), 1);
    EXPECT_EQ(is_whitespace(" x "), 0);
    EXPECT_EQ(is_remote_name("host:/usr/src"), 1);
    EXPECT_EQ(is_remote_name("host:usr"), 0);
    EXPECT_EQ(is_remote_name("/usr/:x"), 0);
}

// Names are looked up in the host's own databases, not this machine's.
TEST(FieldChecks, UsersAndGroupsOfTheHost) {
    testsupport::Sandbox sb;
    sb.add_passwd_line("hostonly:x:4321:4321:Only on the host:/home/hostonly:/bin/sh");
    sb.add_group_line("hostgroup:x:4321:");
    setenv("PLATFORM_ROOT", sb.root().c_str(), 1);
    sys_root_reset();
    EXPECT_EQ(user_exists("hostonly"), 1);
    EXPECT_EQ(user_name_free("hostonly"), 0);
    EXPECT_EQ(user_exists("nosuchuser"), 0);
    EXPECT_EQ(user_name_free("nosuchuser"), 1);
    EXPECT_EQ(group_name_free("hostgroup"), 0);
    EXPECT_EQ(group_name_free("nosuchgroup"), 1);
    unsetenv("PLATFORM_ROOT");
    sys_root_reset();
}

} // namespace
