// Replacing a protected file: the new file is made only with a File Control
// entry and takes its attributes, a writer that holds the ".new" file keeps
// others out, and the replacement keeps the old file or changes nothing.
#include "platform/safe_replace.h"

#include "platform/file_control.h"

#include <gtest/gtest.h>

#include <ctime>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include "tests/platform/host_root.h"

namespace {

class SafeReplace : public ::testing::Test {
  protected:
    void SetUp() override {
        root.write("/var/platform/audit.log", "");
        root.write("/etc/passwd", "old\n", 0644);
        control("");
    }
    // File Control with /etc/passwd owned by the test's own ids, plus `more`.
    void control(const std::string &more) {
        root.write("/etc/auth/system/files", "[/etc/passwd]\nuid=" + std::to_string(getuid()) +
                                                 "\ngid=" + std::to_string(getgid()) +
                                                 "\nmode=0640\ntype=r\n[/etc/group]\ntype=d\n" + more);
    }
    struct stat stat_of(const std::string &host_path) {
        struct stat st {};
        EXPECT_EQ(stat((root.path() + host_path).c_str(), &st), 0) << host_path;
        return st;
    }
    HostRoot root;
};

TEST_F(SafeReplace, TransitionFilesSitBesideThePath) {
    std::string n, o;
    ASSERT_NE(make_transition_files("/etc//passwd", &n, &o), 0);
    EXPECT_EQ(n, "/etc/passwd.new");
    EXPECT_EQ(o, "/etc/passwd.old");
    EXPECT_EQ(make_transition_files("etc/passwd", &n, &o), 0);
}

TEST_F(SafeReplace, CreationTakesTheEntryOfTheReplacedFile) {
    ASSERT_EQ(create_file_securely("/etc/passwd.new", 2, "rewrite /etc/passwd"), CREATE_GOOD);
    struct stat st = stat_of("/etc/passwd.new");
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(st.st_size, 0);
    EXPECT_EQ(st.st_uid, getuid());

    EXPECT_EQ(create_file_securely("/etc/passwd.new", 2, "rewrite /etc/passwd"), CREATE_OPEN)
        << "the new file is the lock of the next writer";
    EXPECT_NE(root.read("/var/platform/audit.log")
                  .find("call=security_failure\tcode=14\ta=1\tb=17\t"
                        "object=/etc/passwd.new\ttext=rewrite /etc/passwd"),
              std::string::npos);

    // A transition file older than ten minutes is left by a writer that died.
    time_t old = time(nullptr) - 11 * 60;
    struct utimbuf times {
        old, old
    };
    ASSERT_EQ(utime((root.path() + "/etc/passwd.new").c_str(), &times), 0);
    EXPECT_EQ(create_file_securely("/etc/passwd.new", 2, "rewrite /etc/passwd"), CREATE_GOOD);
}

TEST_F(SafeReplace, WithoutASuitableEntryNothingIsCreated) {
    struct {
        const char *path;
        int flags;
    } cases[] = {
        {"/etc/shadow.new", 2}, // no entry
        {"/etc/group.new", 2},  // an entry, but not for a regular file
        {"/etc/passwd.new", 0}, // flags 0: the path's own entry, which it has not
        {"/etc/passwd.tmp", 2}, // flag 2 needs a ".new" name
    };
    for (auto &c : cases) {
        EXPECT_EQ(create_file_securely(c.path, c.flags, "test"), CREATE_NONE) << c.path;
        EXPECT_NE(access((root.path() + c.path).c_str(), F_OK), 0) << c.path;
    }
    control("[/etc/passwd.new]\nmode=0600\n");
    EXPECT_EQ(create_file_securely("/etc/passwd.new", 0, "test"), CREATE_GOOD);
    EXPECT_EQ(stat_of("/etc/passwd.new").st_mode & 07777, 0600u);
}

TEST_F(SafeReplace, AForeignOwnerIsRefusedUnlessRoot) {
    control("[/etc/motd]\nuid=" + std::to_string(getuid() + 1) + "\ntype=r\nmode=0644\n");
    int result = create_file_securely("/etc/motd.new", 2, "test");
    if (geteuid() == 0) {
        EXPECT_EQ(result, CREATE_GOOD);
    } else {
        EXPECT_EQ(result, CREATE_USER);
        EXPECT_NE(access((root.path() + "/etc/motd.new").c_str(), F_OK), 0) << "a refused file holds no lock";
    }
}

TEST_F(SafeReplace, ReplacementKeepsTheOldFileOrChangesNothing) {
    root.write("/etc/passwd.new", "new\n", 0640);
    root.write("/etc/passwd.old", "older\n");
    ASSERT_NE(replace_file("/etc/passwd.new", "/etc/passwd", "/etc/passwd.old"), 0);
    EXPECT_EQ(root.read("/etc/passwd"), "new\n");
    EXPECT_EQ(root.read("/etc/passwd.old"), "old\n");
    EXPECT_EQ(stat_of("/etc/passwd").st_mode & 07777, 0640u) << "the new file's own attributes";
    EXPECT_NE(access((root.path() + "/etc/passwd.new").c_str(), F_OK), 0);

    // A backup that cannot be made stops the replacement before the rename.
    root.write("/etc/passwd.new", "newer\n");
    ASSERT_EQ(mkdir((root.path() + "/etc/backup.d").c_str(), 0755), 0);
    root.write("/etc/backup.d/x", "");
    EXPECT_EQ(replace_file("/etc/passwd.new", "/etc/passwd", "/etc/backup.d"), 0);
    EXPECT_EQ(root.read("/etc/passwd"), "new\n");
    EXPECT_EQ(replace_file("/etc/missing.new", "/etc/passwd", "/etc/passwd.old"), 0);
    EXPECT_EQ(root.read("/etc/passwd"), "new\n");

    // A path that does not exist yet is simply created.
    root.write("/etc/fresh.new", "x\n");
    EXPECT_NE(replace_file("/etc/fresh.new", "/etc/fresh", "/etc/fresh.old"), 0);
    EXPECT_EQ(root.read("/etc/fresh"), "x\n");
}

TEST_F(SafeReplace, FileControlFindsNormalisedPaths) {
    prfi_entry *e = getprfinam("/etc//./passwd");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->name, "/etc/passwd");
    EXPECT_EQ(e->flags, FI_NAME | FI_OWNER | FI_GROUP | FI_MODE | FI_TYPE);
    EXPECT_EQ(e->mode, 0640u);
    EXPECT_EQ(e->type, 'r');
    EXPECT_EQ(getprfinam("/etc/group")->flags, FI_NAME | FI_TYPE);
    EXPECT_EQ(getprfinam("etc/passwd"), nullptr);
    EXPECT_EQ(getprfinam("/etc/shadow"), nullptr);
    EXPECT_STREQ(find_auth_file(), "/etc/auth/system/files");
}

} // namespace
