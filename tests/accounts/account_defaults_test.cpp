// The site's account defaults read from /etc/default/vorden: values that
// parse are taken, anything else is left absent without a word, and the
// name-length limits are clamped before they reach the name rules.
#include "accounts/account_defaults.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "seclayer/account_rules.h"
#include "seclayer/account_state.h"
#include "tests/accounts/auth_messages.h"
#include "tests/platform/host_root.h"

namespace {

// The members stand in the order in which read_with fills them, so a case's braces read user
// minimum, user maximum, group minimum, group maximum.
struct limits {
    int umin, umax, gmin, gmax;
};

// Each call replaces the whole file and reads it again, so one root serves many cases. The limits
// come from the getters, which show what the name rules use after clamping.
limits read_with(const HostRoot &root, const std::string &file) {
    root.write("/etc/default/vorden", file);
    read_account_defaults();
    return {uname_min(), uname_max(), gname_min(), gname_max()};
}

} // namespace

TEST(AccountDefaults, NameLimitsAreCheckedAndClamped) {
    HostRoot root;
    struct {
        const char *file;
        limits expect;
    } cases[] = {
        {"", {3, 8, 3, 8}},
        {"MIN_USER_NAME=0\n", {3, 8, 3, 8}},
        {"MIN_USER_NAME=9\n", {3, 8, 3, 8}},
        {"MIN_USER_NAME= +5 \nMAX_USER_NAME=4\n", {5, 8, 3, 8}},
        {"MIN_USER_NAME=2\nMAX_USER_NAME=6\n", {2, 6, 3, 8}},
        {"MIN_USER_NAME=99999999999999999999\n", {3, 8, 3, 8}},
        {"MIN_GROUP_NAME=10\n", {3, 8, 10, 16}},
        {"MIN_GROUP_NAME=5\n", {3, 8, 5, 8}},
        {"MIN_GROUP_NAME=5\nMAX_GROUP_NAME=12\n", {3, 8, 5, 12}},
        {"MIN_GROUP_NAME=17\nMAX_GROUP_NAME=2\n", {3, 8, 3, 8}},
    };
    // The cases share the process-wide limits, so their order matters: the last one expects 3 and
    // 8 for groups right after a case that set 5 and 12, which shows that a rejected value falls
    // back to the built-in one rather than to the previous file's.
    for (auto &c : cases) {
        limits got = read_with(root, c.file);
        EXPECT_EQ(got.umin, c.expect.umin) << c.file;
        EXPECT_EQ(got.umax, c.expect.umax) << c.file;
        EXPECT_EQ(got.gmin, c.expect.gmin) << c.file;
        EXPECT_EQ(got.gmax, c.expect.gmax) << c.file;
    }
}

TEST(AccountDefaults, ValuesThatDoNotParseStayAbsent) {
    load_auth_messages();
    HostRoot root;
    // 800 fails because 8 is no octal digit, and 60001 lies one above the highest UID taken.
    read_with(root, "LOGIN_GROUP=averyveryverylonggroupname\n"
                    "OTHER_GROUPS=staff,,lp ;mail:\n"
                    "SHELL=ksh\n"
                    "HOME_MODE=800\n"
                    "USER_TYPE=gen\n"
                    "MIN_ADMIN_UID=0\n"
                    "MAX_ADMIN_UID=60001\n"
                    "MIN_SUGGEST_UID=500\n"
                    "MIN_ADMIN_GID=0\n"
                    "MAX_SUGGEST_GID=-1\n");
    const auto &d = account_defaults;
    // A long name is cut to its first 16 characters, not refused.
    EXPECT_EQ(d.login_group, "averyveryverylon");
    // Comma, blank, semicolon and colon all separate names, and the empty items between
    // neighbouring separators vanish.
    EXPECT_EQ(d.other_groups, (std::vector<std::string>{"staff", "lp", "mail"}));
    // Masking with both flags and comparing with one proves two things at once: SHELL is present
    // and HOME_DIR is absent.
    EXPECT_EQ(d.present & (AD_SHELL | AD_HOME_DIR), AD_SHELL);
    EXPECT_FALSE(d.present & AD_HOME_MODE);
    ASSERT_TRUE(d.present & AD_USER_TYPE);
    EXPECT_EQ(d.user_type, UT_GENERAL);
    EXPECT_EQ(d.present & (AD_MIN_ADMIN_UID | AD_MAX_ADMIN_UID | AD_MIN_SUGGEST_UID), AD_MIN_SUGGEST_UID);
    EXPECT_EQ(d.present & (AD_MIN_ADMIN_GID | AD_MAX_SUGGEST_GID), AD_MIN_ADMIN_GID);
    // The ranges in force: the file's bounds beside the built-in ones.
    EXPECT_EQ(admin_uid_range().low, 1u);
    EXPECT_EQ(admin_uid_range().high, 60000u);
    EXPECT_EQ(suggest_uid_range().low, 500u);
    // Zero is taken as the lowest GID, although the same value was refused for the lowest UID.
    EXPECT_EQ(admin_gid_range().low, 0u);
    EXPECT_EQ(suggest_gid_range().low, 100u);

    // 4000 is good octal but beyond the permission bits, so parsing alone is not enough.
    for (const char *mode : {"HOME_MODE=4000\n", "HOME_MODE=x\n"}) {
        read_with(root, mode);
        EXPECT_FALSE(account_defaults.present & AD_HOME_MODE) << mode;
    }
    read_with(root, "HOME_MODE=0750\n");
    EXPECT_EQ(account_defaults.home_mode, 0750u);
}

TEST(AccountDefaults, AMissingFileLeavesEveryDefault) {
    HostRoot root;
    // Values are loaded first so that the second read has something to clear.
    read_with(root, "MIN_USER_NAME=5\nOTHER_GROUPS=staff\nMIN_SUGGEST_UID=500\n");
    std::remove((root.path() + "/etc/default/vorden").c_str());
    read_account_defaults();
    EXPECT_EQ(account_defaults.present, 0u);
    EXPECT_FALSE(account_defaults.other_groups_present);
    EXPECT_TRUE(account_defaults.other_groups.empty());
    EXPECT_EQ(suggest_uid_range().low, 200u);
    EXPECT_EQ(suggest_gid_range().low, 100u);
    // The name limits are the layer's to keep when there is no file.
    EXPECT_EQ(uname_min(), 5);
}
