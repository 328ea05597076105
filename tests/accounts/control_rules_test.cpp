// The login and password numbers with the keyword, the consistency of the
// password times, privilege and authorisation names against their masks,
// and the primary authorisations an account holds through its groups.
#include "accounts/control_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "seclayer/plist.h"
#include "seclayer/user_record.h"
#include "tests/accounts/auth_messages.h"
#include "tests/platform/host_root.h"

namespace {

// Checks the conversions behind the login and password settings and the mapping between names and
// mask bits in both directions. The number tables feed one text to several str_to_ functions, with
// -1 standing for a refusal, and the login table also holds the check_ functions to the same
// verdict. Name lists are built with names(), read back with texts() and freed by the test. Tests
// that need host files write them under a HostRoot before the first lookup. Password times are
// held in seconds, hence this constant.
constexpr time_t day = SECONDS_A_DAY;

plist *names(std::vector<const char *> list) {
    plist *l = plist_new_strs(8, 4);
    for (const char *n : list)
        plist_append(l, n);
    return l;
}

std::vector<std::string> texts(plist *l) {
    std::vector<std::string> out;
    for (int i = 0; i < plist_count(l); ++i)
        out.emplace_back(plist_at(l, i));
    return out;
}

class ControlRules : public ::testing::Test {
  protected:
    // The tests compare message texts, so the messages must be loaded first; statics in
    // load_auth_messages keep its own two files from being loaded again for each test.
    void SetUp() override { load_auth_messages(); }
    char buf[1024] = {};
};

} // namespace

// An empty text or a beginning of Infinite, in upper or lower case, gives 0 for tries and timeout,
// while the delay takes no keyword. A typed 0 is refused for tries although 0 is the value that
// means Infinite. The upper limits are 99 for tries and 600 for the others, so 100 gives -1, 100,
// 100.
TEST_F(ControlRules, LoginNumbersTakeTheKeywordWhereTheyMay) {
    struct {
        const char *text;
        long tries, delay, timeout; // -1: refused
    } cases[] = {
        {"", 0, -1, 0},        {"Inf", 0, -1, 0},   {"INFINITE", 0, -1, 0}, {"Infinitely", -1, -1, -1},
        {"0", -1, 0, 0},       {"1", 1, 1, 1},      {"99", 99, 99, 99},     {"100", -1, 100, 100},
        {"600", -1, 600, 600}, {"601", -1, -1, -1}, {"-1", -1, -1, -1},     {" 7 ", 7, 7, 7},
    };
    for (auto &c : cases) {
        // 7777 is no expected result, so a converter that reports success without storing a value
        // is caught.
        unsigned tries = 7777;
        long delay = 7777;
        unsigned short timeout = 7777;
        EXPECT_EQ(str_to_login_tries(c.text, &tries) ? static_cast<long>(tries) : -1, c.tries) << c.text;
        EXPECT_EQ(str_to_login_delay(c.text, &delay) ? delay : -1, c.delay) << c.text;
        EXPECT_EQ(str_to_login_timeout(c.text, &timeout) ? static_cast<long>(timeout) : -1, c.timeout)
            << c.text;
        EXPECT_EQ(check_login_tries(c.text, buf, sizeof buf) == nullptr, c.tries >= 0) << c.text;
        EXPECT_EQ(check_login_delay(c.text, buf, sizeof buf) == nullptr, c.delay >= 0) << c.text;
        EXPECT_EQ(check_login_timeout(c.text, buf, sizeof buf) == nullptr, c.timeout >= 0) << c.text;
    }
    check_login_tries("100", buf, sizeof buf);
    EXPECT_STREQ(buf, "Enter Infinite or a number of tries from 1 to 99");
    EXPECT_STREQ(login_tries_text(0, buf, sizeof buf), "Infinite");
    EXPECT_STREQ(login_tries_text(12, buf, sizeof buf), "12");
    EXPECT_STREQ(login_timeout_text(0, buf, sizeof buf), "Infinite");
    // For the delay zero is a plain number, not Infinite as for the other two.
    EXPECT_STREQ(login_delay_text(0, buf, sizeof buf), "0");
}

// Lengths run from 5 to 80. Both day counts end at 365, but zero splits them: str_to_days takes 0
// and no keyword, while str_to_limit_password_time refuses 0 and turns an empty text or inf into
// 0.
TEST_F(ControlRules, PasswordNumbers) {
    struct {
        const char *text;
        long length;      // -1: refused
        long days, limit; // in days; -1: refused
    } cases[] = {
        {"4", -1, 4, 4},       {"5", 5, 5, 5},      {"80", 80, 80, 80}, {"81", -1, 81, 81}, {"0", -1, 0, -1},
        {"365", -1, 365, 365}, {"366", -1, -1, -1}, {"", -1, -1, 0},    {"inf", -1, -1, 0},
    };
    for (auto &c : cases) {
        int length = 0;
        time_t days = -7, limit = -7;
        EXPECT_EQ(str_to_max_password_length(c.text, &length) ? length : -1, c.length) << c.text;
        EXPECT_EQ(str_to_days(c.text, &days) ? days / day : -1, c.days) << c.text;
        EXPECT_EQ(str_to_limit_password_time(c.text, &limit) ? limit / day : -1, c.limit) << c.text;
    }
    check_max_password_length("81", buf, sizeof buf);
    EXPECT_STREQ(buf, "The maximum password length is a number from 5 to 80");
    EXPECT_STREQ(limit_days_text(0, buf, sizeof buf), "Infinite");
    EXPECT_STREQ(limit_days_text(30 * day, buf, sizeof buf), "30");
    // 10 days and 5 seconds less 3 days leaves 7 days and 5 seconds; the part of a day is dropped.
    EXPECT_STREQ(days_between_text(10 * day + 5, 3 * day, buf, sizeof buf), "7");
}

// The expiration must exceed the minimum, so 29/30 passes and 30/30 does not. It may equal the
// lifetime, so 90/90 passes and 91/90 does not. A finite lifetime with an infinite expiration is
// refused. The texts are judged in the order minimum, expiration, lifetime: x/0/y reports the
// minimum.
TEST_F(ControlRules, PasswordTimesMustFitTogether) {
    struct {
        const char *min, *expire, *life;
        const char *fails; // the message of the first failing rule, or null
    } cases[] = {
        {"29", "30", "60", nullptr},
        {"30", "30", "60", "must be longer than the time between changes"},
        {"0", "", "", nullptr},
        {"10", "Infinite", "90", "A lifetime needs an expiration time"},
        {"10", "90", "90", nullptr},
        {"10", "91", "90", "A lifetime needs an expiration time"},
        {"x", "0", "y", "The time between password changes"},
        {"1", "0", "y", "The expiration time is"},
        {"1", "5", "y", "The lifetime is"},
    };
    for (auto &c : cases) {
        time_t min = -1, expire = -1, life = -1;
        const char *got =
            check_password_times(c.min, c.expire, c.life, &min, &expire, &life, buf, sizeof buf);
        if (!c.fails) {
            EXPECT_EQ(got, nullptr) << c.min << "/" << c.expire << "/" << c.life << ": " << got;
            EXPECT_GE(min, 0);
        } else {
            ASSERT_NE(got, nullptr) << c.min << "/" << c.expire << "/" << c.life;
            EXPECT_NE(std::string(got).find(c.fails), std::string::npos) << got;
            // A refusal must leave the caller's value alone. In the row 1/5/y the minimum itself
            // is valid, so storing it while reading would show here.
            EXPECT_EQ(min, -1) << "written although refused";
        }
    }
    time_t min, expire, life;
    check_password_times("1", "2", "3", &min, &expire, &life, buf, sizeof buf);
    EXPECT_EQ(min, day);
    EXPECT_EQ(expire, 2 * day);
    EXPECT_EQ(life, 3 * day);
}

TEST_F(ControlRules, NamesAndMasks) {
    HostRoot root;
    root.write("/etc/auth/system/authorize", "[auth]\nbit=0\n[audit]\nbit=1\n[lp]\nbit=2\nprimary=yes\n");
    uint32_t mask = 0xdead;
    int known = -1;
    plist *l = names({"chown", "execsuid"});
    EXPECT_EQ(priv_names_to_mask(l, buf, sizeof buf, &mask, &known), nullptr);
    EXPECT_EQ(mask, 1u << 7 | 1u << 3);
    EXPECT_EQ(known, 2);
    plist_free(l);
    // Unknown names refuse the list; the box has already said which.
    l = names({"chown", "Chown", "fly"});
    EXPECT_STREQ(priv_names_to_mask(l, buf, sizeof buf, &mask, &known), "");
    // Only chown counts: names are matched with their case, so Chown is as unknown as fly.
    EXPECT_EQ(known, 1);
    plist_free(l);
    l = names({"lp", "auth"});
    EXPECT_EQ(auth_names_to_mask(l, buf, sizeof buf, &mask, &known), nullptr);
    // lp has bit 2 and auth has bit 0, so 0x4 | 0x1 gives 0x5.
    EXPECT_EQ(mask, 0x5u);
    plist_free(l);

    // Eight bits give six names: a bit without a name is left out, and the names come sorted.
    l = kernel_priv_names(0xff);
    EXPECT_EQ(texts(l), (std::vector<std::string>{"chmodsugid", "chown", "configaudit", "execsuid",
                                                  "suspendaudit", "writeaudit"}));
    plist_free(l);
    l = auth_names(0x6);
    EXPECT_EQ(texts(l), (std::vector<std::string>{"audit", "lp"}));
    plist_free(l);
    l = names({"b", "a", "b", "c", "a"});
    sort_unique_names(l);
    EXPECT_EQ(texts(l), (std::vector<std::string>{"a", "b", "c"}));
    plist_free(l);
}

TEST_F(ControlRules, PrimaryAuthorisationsFollowGroupsOfTheirName) {
    HostRoot root;
    root.write("/etc/auth/system/authorize", "[auth]\nbit=0\n[audit]\nbit=1\nprimary=yes\n[lp]\nbit=2\n"
                                             "primary=yes\n");
    root.write("/etc/auth/system/default", "[default]\ncmd_auths=0x1\n");
    // Group 40 is lp, so ann belongs to it through this line alone; the group file lists her only
    // under audit and staff.
    root.write("/etc/passwd", "ann:x:300:40:Ann:/home/ann:/bin/sh\n");
    const std::string group_file = "lp:x:40:\naudit:x:41:ann\nstaff:x:42:ann\n";
    root.write("/etc/group", group_file);
    root.write("/tcb/files/auth/a/ann", "[ann]\nuid=300\n");

    user_rec *ann = user_by_name("ann");
    ASSERT_NE(ann, nullptr);
    plist *groups = names({"audit", "staff"});
    // Taking the defaults so far: the group's authorisation joins them.
    EXPECT_EQ(grant_group_auths(ann, groups), 1);
    // The default 0x1 joined by audit's bit 1 gives 0x3. staff names no authorisation, and lp is
    // not in the list passed, so bit 2 stays clear.
    EXPECT_EQ(ann->prpw.own.cmd_auths, 0x3u);
    EXPECT_TRUE(ann->prpw.own_flags.w1 & PW1_CMDAUTHS);
    EXPECT_EQ(grant_group_auths(ann, groups), 0);
    plist_free(groups);

    // Without lp, ann would have to leave lp, which is her primary group:
    // refused, and the group file stays as it was.
    ann->prpw.own.cmd_auths = 0x1;
    const char *got = drop_auth_groups(ann, buf, sizeof buf);
    ASSERT_NE(got, nullptr);
    EXPECT_STREQ(got, "The account's primary group gives it this authorization: lp");
    // Her membership of audit, which 0x1 does not cover either, must survive too: a refusal over
    // lp may not leave the file half changed.
    EXPECT_EQ(root.read("/etc/group"), group_file);

    // Holding every primary authorisation, she leaves no group at all.
    ann->prpw.own.cmd_auths = 0x7;
    EXPECT_EQ(drop_auth_groups(ann, buf, sizeof buf), nullptr);
    EXPECT_EQ(root.read("/etc/group"), group_file);
    user_free(ann);
}
