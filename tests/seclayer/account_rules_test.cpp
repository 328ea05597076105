// The rules of account names and paths: what is wrong with a user or group
// name (as bits, with their messages), the length limits, the shape of a
// path, whether a user can reach a path, and that a checked path is opened
// only while it is still the file checked.
#include "seclayer/account_rules.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "seclayer/msgfile.h"
#include "seclayer/plist.h"
#include "tests/platform/host_root.h"
#include "tests/seclayer/wem_messages.h"

namespace {

struct name_case {
    const char *name;
    int bits;
};

TEST(NameRules, UserNames) {
    const name_case cases[] = {
        {"root", 0},
        {"Root", UN_NOTLOWER | UN_NOTALNUM},
        {"a", UN_TOOSHORT},
        {"abcdefghi", UN_TOOLONG | UN_GARBLED},
        {"-o", UN_NOTLOWER | UN_NOTALNUM | UN_TOOSHORT | UN_GARBLED},
        {"ab/cd", UN_GARBLED},
        {"ab:cd", UN_IMPOSSIBLE},
        {"abc\n", UN_IMPOSSIBLE},
        {"..", UN_NOTLOWER | UN_NOTALNUM | UN_TOOSHORT | UN_GARBLED},
        {"user9", 0},
        {"", UN_NOTLOWER | UN_TOOSHORT},
    };
    for (const name_case &c : cases)
        EXPECT_EQ(check_uname(c.name), c.bits) << c.name;
}

TEST(NameRules, GroupNames) {
    const name_case cases[] = {
        {"staff", 0},        {"123", GN_LOOKSNUM},   {"abcdefghijklmnopq", GN_IMPOSSIBLE | GN_TOOLONG},
        {"ab", GN_TOOSHORT}, {"a:b", GN_IMPOSSIBLE}, {"a b", GN_NOTALNUM},
        {"db_adm", 0}, // the host's extra group-name characters
        {"db-adm", 0},
    };
    for (const name_case &c : cases)
        EXPECT_EQ(check_gname(c.name), c.bits) << c.name;
}

TEST(NameRules, MessagesFollowTheBitsInOrder) {
    load_wem_messages();
    plist *messages = plist_new_msgs(4, 4);
    plist_push_msg(messages, nullptr, "ERROR,*,wem");
    int first = uname_errors(messages, UN_NOTLOWER | UN_GARBLED | 64);
    EXPECT_EQ(first, 1);
    ASSERT_EQ(plist_count(messages), 4);
    auto text = [&](int i) { return static_cast<mf_msg *>(plist_get(messages, i))->text; };
    EXPECT_STREQ(text(1), mf_kept_text("notlower,uname,wem"));
    EXPECT_STREQ(text(2), mf_kept_text("garbled,uname,wem"));
    EXPECT_STREQ(text(3), mf_kept_text("unknown,uname,wem"));
    EXPECT_EQ(gname_errors(messages, 0), -1);
    EXPECT_EQ(gname_errors(messages, GN_TOOLONG), 4);
    EXPECT_STREQ(text(4), mf_kept_text("toolong,gname,wem"));
    plist_free(messages);
}

TEST(NameRules, LimitsStayInTheirRange) {
    EXPECT_EQ(set_uname_limits(2, 9), -1);
    EXPECT_EQ(set_uname_limits(0, 4), -1);
    EXPECT_EQ(set_gname_limits(5, 4), -1);
    EXPECT_EQ(uname_min(), 3);
    EXPECT_EQ(uname_max(), 8);
    ASSERT_EQ(set_uname_limits(1, 4), 0);
    EXPECT_EQ(check_uname("a"), 0);
    EXPECT_EQ(check_uname("abcde"), UN_TOOLONG);
    ASSERT_EQ(set_uname_limits(3, 8), 0);
    ASSERT_EQ(set_gname_limits(1, 16), 0);
    EXPECT_EQ(check_gname("abcdefghijklmnop"), 0);
    ASSERT_EQ(set_gname_limits(3, 8), 0);

    int min = 0, max = 20;
    gname_clamp_limits(&min, &max);
    EXPECT_EQ(min, 1);
    EXPECT_EQ(max, 16);
    min = 7, max = -3;
    uname_clamp_limits(&min, &max);
    EXPECT_EQ(min, 1);
    EXPECT_EQ(max, 1);
}

TEST(PathRules, Shape) {
    EXPECT_EQ(path_shape("/home/a"), 0);
    EXPECT_EQ(path_shape("home/a"), 2);
    EXPECT_EQ(path_shape("/home/a:b"), 1);
    EXPECT_EQ(path_shape("/home/a\n"), 1);
    EXPECT_EQ(path_shape(""), 2);
}

class PathAccess : public ::testing::Test {
  protected:
    void SetUp() override {
        root.write("/srv/open/file", "x");
        root.write("/srv/closed/file", "x");
        chmod(root.path().c_str(), 0755);
        chmod(real("/srv/open/file").c_str(), 0640);
        chmod(real("/srv/closed").c_str(), 0700);
        // Run as root, the files get an ordinary owner, whose bits count.
        if (geteuid() == 0) {
            for (const char *p : {"/srv", "/srv/open", "/srv/open/file", "/srv/closed", "/srv/closed/file"})
                ASSERT_EQ(chown(real(p).c_str(), 5000, 5000), 0);
        }
        struct stat st {};
        ASSERT_EQ(stat(real("/srv/open/file").c_str(), &st), 0);
        uid = st.st_uid;
        gid = st.st_gid;
    }
    void TearDown() override { chmod(real("/srv/closed").c_str(), 0755); }
    std::string real(const std::string &host) { return root.path() + host; }
    HostRoot root;
    uid_t uid = 0;
    gid_t gid = 0;
};

TEST_F(PathAccess, OwnerGroupAndOtherBitsOfEachComponent) {
    const uid_t other = uid + 1;
    const gid_t other_group = gid + 1;
    struct {
        const char *path;
        int bits;
        uid_t uid;
        gid_t gid;
        int count;
        gid_t extra;
        int result;
    } cases[] = {
        {"/srv/open/file", 6, uid, gid, 0, 0, 0},               // owner rw
        {"/srv/open/file", 1, uid, gid, 0, 0, 1},               // owner has no x
        {"/srv/open/file", 4, other, gid, 0, 0, 0},             // group r
        {"/srv/open/file", 2, other, gid, 0, 0, 1},             // group has no w
        {"/srv/open/file", 4, other, other_group, 1, gid, 0},   // group through the list
        {"/srv/open/file", 4, other, other_group, 0, 0, 1},     // other: nothing
        {"/srv/closed/file", 4, other, other_group, 1, gid, 1}, // a directory above refuses
        {"/srv/closed/file", 4, uid, gid, 0, 0, 0},             // its owner may search it
        {"/srv/missing", 0, uid, gid, 0, 0, 1},                 // missing fails
        {"/srv/closed/file", 7, 0, 0, 0, 0, 0},                 // uid 0 passes
        {"/srv/open/file", 8, uid, gid, 0, 0, -1},              // bits above 7
        {"/srv/open/file", 4, uid, gid, -1, 0, -1},             // a negative count
    };
    for (const auto &c : cases) {
        errno = 0;
        EXPECT_EQ(path_accessible(c.path, c.bits, c.uid, c.gid, c.count, &c.extra), c.result)
            << c.path << " bits " << c.bits << " uid " << c.uid << " gid " << c.gid;
        if (c.result < 0) {
            EXPECT_EQ(errno, EINVAL);
        }
    }
}

TEST_F(PathAccess, CheckedPathOpensOnlyWhileItIsTheFileChecked) {
    struct stat checked {};
    ASSERT_EQ(stat(real("/srv/open").c_str(), &checked), 0);
    int fd = open_checked("/srv/open", O_RDONLY | O_DIRECTORY, checked);
    EXPECT_GE(fd, 0);
    close(fd);

    // Swapped for a link to a directory elsewhere after the check.
    std::filesystem::rename(real("/srv/open"), real("/srv/moved"));
    std::filesystem::create_directory_symlink(real("/srv/moved"), real("/srv/open"));
    EXPECT_EQ(open_checked("/srv/open", O_RDONLY | O_DIRECTORY, checked), -1);
    // Swapped for another directory of the same name.
    std::filesystem::remove(real("/srv/open"));
    std::filesystem::create_directory(real("/srv/open"));
    errno = 0;
    EXPECT_EQ(open_checked("/srv/open", O_RDONLY | O_DIRECTORY, checked), -1);
    EXPECT_EQ(errno, ESTALE);
}

} // namespace
