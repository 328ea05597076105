// Direct edits of /etc/passwd and /etc/group on a host root: the entry asked
// for changes and every other line, NIS and malformed ones too, comes back
// as it was; entries that would break the file are refused.
#include "shlib/account_files.h"

#include "platform/sys_path.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Each test works on a private root directory that PLATFORM_ROOT points to, so the absolute paths
// used by the code never reach the machine's real account files.
class AccountFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("PLATFORM_ROOT", root.path().c_str(), 1);
        // The reset has to follow the change of the variable so that the new root takes effect.
        // TearDown does the same after clearing it, or later tests in the process would go on
        // using this directory.
        sys_root_reset();
        root.write("etc/passwd", passwd);
        root.write("etc/group", group);
    }
    void TearDown() override {
        unsetenv("PLATFORM_ROOT");
        sys_root_reset();
    }
    // Only the name, uid and comment vary; the gid is fixed at 100. The ids are pairs of a flag
    // saying that the number is present and the number itself.
    static passwd_entry account(const std::string &name, uid_t uid, const std::string &gecos = "") {
        passwd_entry e;
        e.name = name;
        e.password = "x";
        e.uid = {true, uid};
        e.gid = {true, 100};
        e.gecos = gecos;
        e.home = "/home/" + name;
        e.shell = "/bin/sh";
        return e;
    }
    // The malformed line and the NIS line are there to be preserved: the expected file in each
    // password test is this text, with or without one added line.
    const std::string passwd = "root:x:0:0:root:/root:/bin/sh\nnot an entry\n+@nisusers\n";
    const std::string group = "root:x:0:\nstaff:x:40:root\n+\n";
    testsupport::TempDir root;
};

TEST_F(AccountFiles, PasswordEntriesAppendedReplacedAndDeleted) {
    ASSERT_EQ(pw_append_entry(account("alice", 2001)), 1);
    EXPECT_EQ(root.read("etc/passwd"), passwd + "alice:x:2001:100::/home/alice:/bin/sh\n");
    // The entry is found by its name and rewritten in its place. A name that is absent gives 0 and
    // is not appended.
    ASSERT_EQ(pw_replace_entry(account("alice", 2001, "Alice A")), 1);
    EXPECT_EQ(root.read("etc/passwd"), passwd + "alice:x:2001:100:Alice A:/home/alice:/bin/sh\n");
    EXPECT_EQ(pw_replace_entry(account("nobody", 9)), 0);
    ASSERT_EQ(pw_delete_entry("alice"), 1);
    EXPECT_EQ(root.read("etc/passwd"), passwd);
    EXPECT_EQ(pw_delete_entry("alice"), 0);

    // A colon would shift the fields, a newline would start a second entry, and an empty name
    // would leave an entry that cannot be found by name.
    for (const auto &bad :
         {account("a:b", 5), account("eve", 6, "x\nroot2::0:0::/:/bin/sh"), account("", 7)}) {
        SCOPED_TRACE(bad.name + "/" + bad.gecos);
        EXPECT_EQ(pw_append_entry(bad), 0);
        EXPECT_EQ(pw_replace_entry(bad), 0);
    }
    EXPECT_EQ(root.read("etc/passwd"), passwd);
}

TEST_F(AccountFiles, GroupEntriesAndTheirMembersByGid) {
    group_entry g;
    g.name = "wheel";
    g.password = "x";
    g.gid = {true, 60};
    g.members = {"root"};
    ASSERT_EQ(gr_append_entry(g), 1);
    ASSERT_EQ(add_grpmember(60, "alice"), 1);
    // Adding a present member reports success, so callers need not test for membership first.
    ASSERT_EQ(add_grpmember(60, "alice"), 1) << "already a member: no second entry";
    ASSERT_EQ(rm_grpmember(40, "root"), 1);
    EXPECT_EQ(root.read("etc/group"), "root:x:0:\nstaff:x:40:\n+\nwheel:x:60:root,alice\n");
    EXPECT_EQ(add_grpmember(99, "alice"), 0);
    // The comma separates members in the file, so this one name would be read back as two.
    EXPECT_EQ(add_grpmember(60, "a,b"), 0);

    g.name = "wheels";
    g.members = {};
    // Groups are matched by gid, not by name: gid 60 finds the wheel entry, which is how it can be
    // renamed to wheels. The empty member list clears root and alice.
    ASSERT_EQ(gr_replace_entry(g), 1);
    EXPECT_EQ(root.read("etc/group"), "root:x:0:\nstaff:x:40:\n+\nwheels:x:60:\n");
    ASSERT_EQ(gr_delete_entry(40), 1);
    EXPECT_EQ(root.read("etc/group"), "root:x:0:\n+\nwheels:x:60:\n");
    EXPECT_EQ(gr_delete_entry(40), 0);
}

TEST_F(AccountFiles, NextFreeGidAndUnusedUids) {
    EXPECT_EQ(lowest_free_gid(), 51u) << "never below 51";
    root.write("etc/group", group + "big:x:120:\n");
    // 51 is still free here, yet the answer is 121: the result is one above the highest gid in the
    // file, with 51 as the floor, and gaps are not filled.
    EXPECT_EQ(lowest_free_gid(), 121u);
    EXPECT_EQ(uid_unused(0), 0);
    EXPECT_EQ(uid_unused(4242), 1);
}

TEST_F(AccountFiles, ShellClassesNeedAnExecutableShell) {
    root.write("bin/sh", "#!/bin/true\n", 0755);
    root.write("usr/lib/mkuser/sh/mkuser.defs", "SHELL=/bin/sh\nDESCRIPTION=Bourne shell\n");
    root.write("usr/lib/mkuser/sh/mkuser.init", "");
    root.write("usr/lib/mkuser/ksh/mkuser.defs", "SHELL=/bin/ksh\nDESCRIPTION=Korn shell\n");
    root.write("usr/lib/mkuser/empty/README", "");
    std::vector<shell_class> classes = read_shell_classes();
    // Of the three directories only sh qualifies: ksh names a shell that does not exist on this
    // root, and empty has no mkuser.defs. The init file counts by being there, even with no
    // content.
    ASSERT_EQ(classes.size(), 1u);
    EXPECT_EQ(classes[0].name, "sh");
    EXPECT_EQ(classes[0].shell, "/bin/sh");
    EXPECT_EQ(classes[0].description, "Bourne shell");
    EXPECT_TRUE(classes[0].has_init);
}

} // namespace
