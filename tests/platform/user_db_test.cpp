// The account databases are read from the host root with line numbers kept,
// NIS lines come back as they were, and the index answers from memory until
// the file changes.
#include "platform/nis.h"
#include "platform/user_db.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

#include "tests/platform/host_root.h"

namespace {

TEST(UserDb, ParsesEntriesAndReportsMalformedLines) {
    HostRoot root;
    root.write("/etc/passwd", "root:x:0:0:Super User:/:/bin/sh\n"
                              "\n"
                              "broken:x:12\n"
                              "big:x:4000000000:100:Big Id:/home/big:/bin/ksh\r\n"
                              "bad:x:abc:1::/:/bin/sh\n");
    // The doubled comma in "sys" would give an empty member name, and the lookup below expects it
    // to be dropped.
    root.write("/etc/group", "sys:x:3:root,bin,,adm\nodd:x:\n");

    std::vector<passwd_entry> users;
    std::vector<db_problem> problems;
    ASSERT_TRUE(pw_read_file(sys_path("/etc/passwd"), users, &problems));
    ASSERT_EQ(users.size(), 2u);
    // 4000000000 is above 2147483647, the largest signed 32-bit value, so parsing through an int
    // would break this.
    EXPECT_EQ(users[1].uid.value, 4000000000u) << "ids are full width";
    EXPECT_EQ(users[1].shell, "/bin/ksh");
    EXPECT_EQ(users[1].line, 4);
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_EQ(problems[0].line, 3);
    EXPECT_EQ(problems[1].line, 5);

    auto sys = gr_by_name("sys");
    ASSERT_TRUE(sys);
    EXPECT_EQ(sys->members, (std::vector<std::string>{"root", "bin", "adm"}));
    EXPECT_FALSE(gr_by_gid(99));
    EXPECT_EQ(pw_nametoid("big"), 4000000000u);
    // The not-found result is the largest uid_t value, so callers must compare with the cast -1
    // and not test for a negative number.
    EXPECT_EQ(pw_nametoid("bad"), static_cast<uid_t>(-1)) << "a malformed line is no account";
}

TEST(UserDb, NisLinesComeBackLiterallyAndAreNoAccounts) {
    HostRoot root;
    const std::string text = "root:x:0:0::/:/bin/sh\n+@staff::::::\n-bob\n+\n";
    root.write("/etc/passwd", text);
    root.write("/etc/group", "+:\nroot:x:0:a,b\n");

    std::string rewritten;
    ASSERT_TRUE(pw_scan_file(
        sys_path("/etc/passwd"),
        [&](passwd_entry &&e) {
            // NIS lines arrive through the entry callback, not as problems, so joining the
            // formatted entries checks both their text and their order.
            rewritten += pf_format_pwent(e) + "\n";
            return true;
        },
        [](db_problem &&p) {
            ADD_FAILURE() << p.line << ": " << p.text;
            return true;
        }));
    EXPECT_EQ(rewritten, text);

    std::vector<group_entry> groups;
    ASSERT_TRUE(gr_read_file(sys_path("/etc/group"), groups));
    ASSERT_EQ(groups.size(), 1u) << "the + line is not a group";
    EXPECT_EQ(pf_format_grent(groups[0]), "root:x:0:a,b");
    // The scan delivers these lines as entries, yet a lookup by name must not find them.
    EXPECT_FALSE(pw_by_name("+"));
    EXPECT_FALSE(pw_by_name("-bob"));
}

TEST(UserDb, ScanStopsWhereTheCallerSays) {
    HostRoot root;
    root.write("/etc/passwd", "a:x:1:1::/:/bin/sh\nb:x:2\nc:x:3:3::/:/bin/sh\n");
    std::vector<std::string> seen;
    int bad_line = 0;
    pw_scan_file(
        sys_path("/etc/passwd"),
        [&](passwd_entry &&e) {
            seen.push_back(e.name);
            return true;
        },
        [&](db_problem &&p) {
            bad_line = p.line;
            return false;
        });
    EXPECT_EQ(seen, std::vector<std::string>{"a"});
    EXPECT_EQ(bad_line, 2);
}

TEST(UserIndex, FirstEntryWinsAndARewriteIsSeen) {
    HostRoot root;
    root.write("/etc/passwd", "alice:x:100:10::/home/alice:/bin/sh\n"
                              "alias:x:100:10::/home/alias:/bin/sh\n"
                              "alice:x:101:10::/home/other:/bin/sh\n");
    root.write("/etc/group", "staff:x:10:\n");
    EXPECT_EQ(pw_nametoid("alice"), 100u);
    ASSERT_NE(pw_idtoname(100), nullptr);
    // Uid 100 belongs to both "alice" and "alias", and "alice" also appears with uid 101; file
    // order decides in both directions.
    EXPECT_STREQ(pw_idtoname(100), "alice");
    EXPECT_EQ(pw_idtoname(7), nullptr);
    EXPECT_EQ(gr_nametoid("staff"), 10u);
    EXPECT_EQ(gr_nametoid("wheel"), static_cast<gid_t>(-1));

    // Replaced by rename (a new inode), as every rewrite of the suite does.
    std::string fresh = root.write("/etc/passwd.new", "carol:x:100:10::/home/carol:/bin/sh\n");
    // The lookups above have already read the old file, so the next ones pass only if the
    // replacement is noticed.
    ASSERT_EQ(std::rename(fresh.c_str(), sys_path("/etc/passwd").c_str()), 0);
    EXPECT_STREQ(pw_idtoname(100), "carol");
    EXPECT_EQ(pw_nametoid("alice"), static_cast<uid_t>(-1));

    // Grown in place by an editor that keeps the inode.
    FILE *f = std::fopen(sys_path("/etc/passwd").c_str(), "a");
    ASSERT_NE(f, nullptr);
    std::fputs("dave:x:4000000001:10::/:/bin/sh\n", f);
    // Closing flushes the buffered line to disk; a lookup made earlier could still find the file
    // unchanged.
    std::fclose(f);
    EXPECT_EQ(pw_nametoid("dave"), 4000000001u);

    ASSERT_EQ(unlink(sys_path("/etc/passwd").c_str()), 0);
    // Uid 100 was still "carol" before the unlink, so an answer from stale memory would fail here.
    EXPECT_FALSE(pw_by_uid(100)) << "a file that is gone has no accounts";
}

TEST(Nis, OnlyTheSettingsNisUsersAreNisUsers) {
    HostRoot root;
    root.write("/var/platform/settings", "[platform]\nnis_user=bob\nnis_user=eve\n");
    EXPECT_EQ(_nis_control(1, 1), 0);
    // "eve" is the second nis_user line, which shows that a repeated key adds a user and that
    // reading does not stop at the first.
    EXPECT_TRUE(pf_is_nis_user("eve"));
    EXPECT_FALSE(pf_is_nis_user("alice"));
    EXPECT_FALSE(pf_is_nis_user(nullptr));
}

} // namespace
