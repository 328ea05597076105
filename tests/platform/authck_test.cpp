// The sample host's security databases are consistent and admit its
// invoker, and the integrity checker finds each kind of fault planted in
// them.
#include "platform/authorisation.h"
#include "platform/integrity_check.h"
#include "platform/kernel_privileges.h"
#include "platform/system_defaults.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <sys/stat.h>

#include "platform/sys_path.h"
#include "tests/support/sandbox.h"

namespace {

using testsupport::Sandbox;

// The platform in this process looks at the sandbox's host root.
class SampleHostDatabases : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("PLATFORM_ROOT", sb.root().c_str(), 1);
        sys_root_reset();
    }
    void TearDown() override {
        unsetenv("PLATFORM_ROOT");
        sys_root_reset();
    }
    // An empty result means consistent databases. The newline after each finding lets an expected
    // text that ends in one match a finding to its end.
    std::string findings() {
        std::string all;
        for (const auto &f : check_security_databases())
            all += f + "\n";
        return all;
    }
    Sandbox sb;
};

TEST_F(SampleHostDatabases, DatabasesAreConsistentAndAdmitTheInvoker) {
    EXPECT_EQ(findings(), "");
    // Fills cmd_priv and total_auths, so it has to come before the checks that use them.
    ASSERT_EQ(build_cmd_priv(), 0);
    EXPECT_EQ(total_auths, 8);
    for (const auto &a : cmd_priv)
        EXPECT_TRUE(authorized_user(a.name.c_str())) << a.name;
    uint32_t mask = 0;
    // The return value is the number of mask words. 0xdf has bits 0 to 4, 6 and 7 set and bit 5
    // clear.
    ASSERT_EQ(getpriv(1, &mask, 1), 1);
    EXPECT_EQ(mask, 0xdfu);
    prdf_entry *d = getprdfnam("default");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->pw.max_tries, 5);
    // Ninety days in seconds, 7776000.
    EXPECT_EQ(d->pw.lifetime, 90 * 86400);
    EXPECT_EQ(d->tc.timeout, 40);
    EXPECT_EQ(d->sys.length, 10);
}

TEST_F(SampleHostDatabases, AuthckFindsEachPlantedFault) {
    std::string passwd = sb.read_file(sb.host("/etc/passwd"));
    // The faults are never undone and pile up from case to case. The order matters: the last case
    // replaces the File Control list with a single entry, so the case that relies on the 0644
    // given for /etc/group must run before it. For that one, 0666 without the bits of 0644 leaves
    // 022. The uid finding stops short of the passwd uid.
    struct {
        const char *what;
        std::function<void()> plant;
        const char *finding;
    } cases[] = {
        {"a bad line", [&] { sb.write_file(sb.host("/etc/auth/system/ttys"), "[tty01]\nlocked=maybe\n"); },
         "/etc/auth/system/ttys:2: value of \"locked\" is not yes or no\n"},
        {"a protected entry without a passwd entry",
         [&] { sb.write_file(sb.host("/tcb/files/auth/o/orphan"), "[orphan]\nuid=4000\n"); },
         "/tcb/files/auth/o/orphan: protected entry of orphan, who has no passwd entry\n"},
        {"a passwd entry without a protected entry",
         [&] { sb.add_passwd_line("ghost:x:3000:3000::/:/bin/sh"); }, "ghost has no protected entry\n"},
        {"a uid mismatch", [&] { sb.write_file(sb.host("/tcb/files/auth/s/sam"), "[sam]\nuid=0\n"); },
         "/tcb/files/auth/s/sam: protected entry of sam gives uid 0 (the uid of root), passwd gives "},
        {"a file wider open than File Control allows", [&] { chmod(sb.host("/etc/group").c_str(), 0666); },
         "/etc/group: mode 0666 has 022 beyond File Control's 0644\n"},
        {"a file of the wrong type",
         [&] { sb.write_file(sb.host("/etc/auth/system/files"), "[/etc/passwd]\ntype=d\n"); },
         "/etc/passwd: type r, File Control gives d\n"},
    };
    for (auto &c : cases) {
        // Taken just before planting: the finding must be absent here and present afterwards,
        // which ties it to this fault and not to one planted earlier.
        std::string before = findings();
        c.plant();
        std::string after = findings();
        EXPECT_NE(after.find(c.finding), std::string::npos) << c.what << "\n" << after;
        EXPECT_EQ(before.find(c.finding), std::string::npos) << c.what;
    }
    // Laid out as main() would get it, with a null pointer after the two arguments; the casts are
    // needed because the parameter is not const.
    char *argv[] = {const_cast<char *>("authck"), const_cast<char *>("-avn"), nullptr};
    EXPECT_EQ(authck_main(2, argv), 1);
    // The ghost case appended a line to passwd, so the original text is compared as a prefix of
    // the present one.
    EXPECT_EQ(sb.read_file(sb.host("/etc/passwd")).substr(0, passwd.size()), passwd)
        << "authck changes nothing";
}

} // namespace
