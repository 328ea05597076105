// Authorisations and kernel privileges of the invoking user, taken from the
// emulated databases alone: the table's limits, who holds what, and where a
// privilege mask comes from.  uid 0 gets no exception, so these cases hold
// when the suite runs as root too.
#include "platform/authorisation.h"
#include "platform/kernel_privileges.h"
#include "platform/protected_password.h"
#include "platform/system_defaults.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <unistd.h>

#include "tests/platform/host_root.h"

namespace {

// The bits have gaps, so a bit cannot be confused with a row number: audittrail is row 3 but bit
// 7. Just cron is primary, and the longest name has 10 characters.
const char *table_text = "[auth]\nbit=0\n[audit]\nbit=1\n[cron]\nbit=4\nprimary=yes\n[audittrail]\nbit=7\n";

// A host whose invoker (the real uid) is "tester".
class Invoker : public ::testing::Test {
  protected:
    void SetUp() override {
        root.write("/var/platform/audit.log", "");
        // The line carries the real uid of whoever runs the suite, so the invoker resolves to
        // tester under any account.
        root.write("/etc/passwd", "tester:x:" + std::to_string(getuid()) + ":0::/home/tester:/bin/sh\n");
        root.write("/etc/auth/system/authorize", table_text);
        // The .keep files make the two directories exist while tester has neither a protected
        // entry nor a holders record.
        root.write("/tcb/files/auth/t/.keep", "");
        root.write("/tcb/files/subsys/.keep", "");
    }
    HostRoot root;
};

TEST(AuthorisationTable, LimitsOfTheTable) {
    HostRoot root;
    root.write("/var/platform/audit.log", "");
    std::string rows33;
    // The remainder keeps each bit within 0 to 31; row 32 gets bit 0 again, since 33 rows cannot
    // each have a bit of their own.
    for (int i = 0; i < 33; ++i)
        rows33 += "[a" + std::to_string(i) + "]\nbit=" + std::to_string(i % 32) + "\n";
    struct {
        const char *what;
        std::string text;
    } refused[] = {
        {"33 rows", rows33},
        {"a bit used twice", "[auth]\nbit=3\n[lp]\nbit=3\n"},
        {"bit 32", "[auth]\nbit=32\n"},
        {"no bit", "[auth]\nprimary=yes\n"},
        {"a capital letter", "[Auth]\nbit=1\n"},
        {"15 characters", "[abcdefghijklmno]\nbit=1\n"},
    };
    for (auto &c : refused) {
        root.write("/etc/auth/system/authorize", c.text);
        EXPECT_EQ(build_cmd_priv(), -1) << c.what;
        // A refused table leaves no rows behind, neither those read before the bad one nor those
        // of an earlier build.
        EXPECT_EQ(total_auths, 0) << c.what;
    }
    root.write("/etc/auth/system/authorize", "");
    // Written and then unlinked, so this is a missing file in an existing directory, which fails
    // as a bad table does.
    unlink((root.path() + "/etc/auth/system/authorize").c_str());
    EXPECT_EQ(build_cmd_priv(), -1) << "missing";

    root.write("/etc/auth/system/authorize", table_text);
    ASSERT_EQ(build_cmd_priv(), 0);
    EXPECT_EQ(total_auths, 4);
    EXPECT_EQ(widest_auth, 10);
    EXPECT_EQ(cmd_priv[3].name, "audittrail");
    EXPECT_EQ(cmd_priv[3].bit, 7);
    // The result is the bit number, so 0 would be a valid answer and -1 stands for both a
    // secondary and an unknown name.
    EXPECT_EQ(primary_auth("cron"), 4);
    EXPECT_EQ(primary_auth("audit"), -1) << "secondary";
    EXPECT_EQ(primary_auth("nothere"), -1);
}

TEST_F(Invoker, AuthorisedByListDefaultsOrNothing) {
    // A record of the user's own decides alone: listed for audit, tester lacks auth although the
    // defaults set its bit 0. The defaults count when the record says default=yes, or when there
    // is no record or file. audittrail is bit 7, so 0x80 grants it and 0x7f, bits 0 to 6, does
    // not; 0x10 is bit 4, cron. lp has no row in the table, so a full mask does not help it.
    struct {
        const char *what;
        const char *holders; // /tcb/files/subsys/auth, or null for none
        const char *defaults;
        const char *asked;
        int held;
    } cases[] = {
        {"listed", "[tester]\nauth=audit\n", "", "audit", 1},
        {"not listed", "[tester]\nauth=audit\n", "[default]\ncmd_auths=0x1\n", "auth", 0},
        {"default=yes", "[tester]\ndefault=yes\n", "[default]\ncmd_auths=0x80\n", "audittrail", 1},
        {"default=yes, bit clear", "[tester]\ndefault=yes\n", "[default]\ncmd_auths=0x7f\n", "audittrail", 0},
        {"no record", "[other]\nauth=auth\n", "[default]\ncmd_auths=0x1\n", "auth", 1},
        {"no file", nullptr, "[default]\ncmd_auths=0x10\n", "cron", 1},
        {"defaults set no mask", nullptr, "[default]\n", "auth", 0},
        {"outside the table", "[tester]\nauth=audit\n", "[default]\ncmd_auths=0xffffffff\n", "lp", 0},
    };
    for (auto &c : cases) {
        // Removed in each round, so that a null holders text really means no file and not the one
        // from the case before.
        unlink((root.path() + "/tcb/files/subsys/auth").c_str());
        if (c.holders)
            root.write("/tcb/files/subsys/auth", c.holders);
        root.write("/etc/auth/system/default", c.defaults);
        EXPECT_EQ(authorized_user(c.asked) != 0, c.held != 0) << c.what;
    }

    // The defaults left by the last case set all 32 bits, so the refusal can come only from the
    // real uid having no passwd line.
    root.write("/etc/passwd", "someone:x:" + std::to_string(getuid() + 1) + ":0::/:/bin/sh\n");
    EXPECT_EQ(authorized_user("cron"), 0) << "an invoker without a passwd entry holds nothing";
}

TEST_F(Invoker, WrittenAuthorisationsAreHeld) {
    // 0x2 is bit 1, audit. It is not held while tester's record lists two others, and becomes held
    // once the record points to the defaults.
    root.write("/etc/auth/system/default", "[default]\ncmd_auths=0x2\n");
    const char *two[] = {"auth", "cron"};
    ASSERT_EQ(write_authorizations("tester", two, 2), 0);
    EXPECT_EQ(root.read("/tcb/files/subsys/auth"), "[tester]\nauth=auth\nauth=cron\n");
    EXPECT_TRUE(authorized_user("cron"));
    EXPECT_FALSE(authorized_user("audit"));

    const char *dflt[] = {"default"};
    // The name "default" is stored as default=yes, and the earlier list is replaced, not added to.
    ASSERT_EQ(write_authorizations("tester", dflt, 1), 0);
    EXPECT_EQ(root.read("/tcb/files/subsys/auth"), "[tester]\ndefault=yes\n");
    EXPECT_TRUE(authorized_user("audit"));

    // One known name and one unknown: the write must be refused as a whole, without storing auth
    // first.
    const char *unknown[] = {"auth", "lp"};
    errno = 0;
    EXPECT_EQ(write_authorizations("tester", unknown, 2), -1);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(root.read("/tcb/files/subsys/auth"), "[tester]\ndefault=yes\n")
        << "a refused write changes nothing";
}

TEST_F(Invoker, PrivilegesFromTheEntryTheDefaultsOrTheTestHook) {
    // Both words start as 1, so the zero checked in the second shows that getpriv clears the words
    // it has no privileges for.
    uint32_t mask[2] = {1, 1};
    root.write("/etc/auth/system/default", "[default]\nkernel_privs=0x10\n");
    ASSERT_EQ(getpriv(1, mask, 2), 1);
    EXPECT_EQ(mask[0], 0x10u) << "no protected entry: the System Defaults";
    EXPECT_EQ(mask[1], 0u);

    // Protected entries lie in a directory named by the first letter of the account; once this one
    // sets a mask, getpriv takes it from here.
    root.write("/tcb/files/auth/t/tester", "[tester]\nkernel_privs=0xdf\n");
    ASSERT_EQ(getpriv(1, mask, 1), 1);
    EXPECT_EQ(mask[0], 0xdfu);

    // With no mask in either place the call still succeeds and yields 0, so having no privileges
    // is not an error.
    root.write("/tcb/files/auth/t/tester", "[tester]\n");
    root.write("/etc/auth/system/default", "[default]\n");
    ASSERT_EQ(getpriv(1, mask, 1), 1);
    EXPECT_EQ(mask[0], 0u);

    // In turn: a set other than 1, room for no words, and a null mask.
    struct {
        int set;
        uint32_t *mask;
        int words;
    } invalid[] = {{2, mask, 1}, {1, mask, 0}, {1, nullptr, 1}};
    for (auto &c : invalid) {
        errno = 0;
        EXPECT_EQ(getpriv(c.set, c.mask, c.words), -1);
        EXPECT_EQ(errno, EINVAL);
    }
    // The arguments below are valid and worked above, so the failure comes from the setting.
    root.write("/var/platform/settings", "[platform]\ngetpriv_errno=EPERM\n");
    errno = 0;
    EXPECT_EQ(getpriv(1, mask, 1), -1);
    EXPECT_EQ(errno, EPERM);
}

} // namespace
