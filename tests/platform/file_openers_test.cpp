// The two openers of named files: only a regular file comes back, a FIFO
// never blocks, nothing is truncated before the checks; a file a person
// names is reached with that person's rights alone, and a file kept for the
// person must be their own with a single link.
#include "platform/regular_open.h"
#include "platform/user_open.h"

#include "tests/support/raised_ids.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

using namespace testsupport;

namespace {

// Result of an open: the errno value, or 0 when it opened (and was closed).
int open_result(int fd) {
    if (fd < 0)
        return errno;
    close(fd);
    return 0;
}

} // namespace

TEST(OpenRegular, RefusesAnythingButARegularFileWithoutBlocking) {
    TempDir d;
    std::string file = d.write("f", "text\n");
    std::string fifo = d.file("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct {
        std::string path;
        int flags, want;
    } cases[] = {
        {file, O_RDONLY, 0},          {fifo, O_RDONLY, EINVAL},
        {fifo, O_WRONLY, ENXIO}, // no reader: refused at once
        {d.path(), O_RDONLY, EINVAL}, {d.file("missing"), O_RDONLY, ENOENT},
        {"", O_RDONLY, ENOENT},
    };
    for (const auto &c : cases)
        EXPECT_EQ(open_result(open_regular(c.path.c_str(), c.flags)), c.want) << c.path;

    std::FILE *fp = fopen_regular(fifo.c_str(), "r");
    EXPECT_EQ(fp, nullptr);
    fp = fopen_regular(file.c_str(), "rb");
    ASSERT_NE(fp, nullptr);
    char buf[8] = {};
    EXPECT_NE(std::fgets(buf, sizeof buf, fp), nullptr);
    EXPECT_STREQ(buf, "text\n");
    std::fclose(fp);
    EXPECT_EQ(fopen_regular(file.c_str(), "w"), nullptr) << "for reading only";
}

TEST(UserOpen, NeverFollowsALinkNorTruncatesWhatItRefuses) {
    TempDir d;
    std::string target = d.write("target", "keep\n");
    std::string link = d.file("link");
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    EXPECT_EQ(open_result(user_open(link.c_str(), O_WRONLY | O_TRUNC, 0600)), ELOOP);
    EXPECT_EQ(open_result(user_open(d.path().c_str(), O_RDONLY | O_TRUNC, 0600)), EINVAL);
    EXPECT_EQ(d.read("target"), "keep\n");
    EXPECT_EQ(open_result(user_open(target.c_str(), O_WRONLY | O_TRUNC, 0600)), 0);
    EXPECT_EQ(d.read("target"), "");
}

// Under raised ids the user reaches only what the user's own ids reach, and
// the program has its ids back after every open.
TEST(UserOpen, UsesTheRealIdsAndGivesTheRaisedOnesBack) {
    if (!can_switch_ids())
        GTEST_SKIP() << "needs root to set up the ids";
    TempDir d;
    ASSERT_EQ(chmod(d.path().c_str(), 0755), 0);
    struct {
        const char *name;
        uid_t uid;
        gid_t gid;
        mode_t mode;
        int flags, want;
    } cases[] = {
        {"group-only", 0, raised_gid, 0660, O_WRONLY | O_APPEND, EACCES},
        {"root-only", 0, 0, 0600, O_WRONLY | O_TRUNC, EACCES},
        {"readable", 0, 0, 0644, O_RDONLY, 0},
        {"own", plain_uid, plain_gid, 0600, O_RDWR | O_TRUNC, 0},
    };
    for (const auto &c : cases) {
        std::string path = d.write(c.name, "old\n", static_cast<int>(c.mode));
        ASSERT_EQ(chown(path.c_str(), c.uid, c.gid), 0);
        int got = run_with_raised_ids([&] {
            int r = open_result(user_open(path.c_str(), c.flags, 0600));
            return geteuid() == 0 && getegid() == raised_gid ? r : 99;
        });
        EXPECT_EQ(got, c.want) << c.name;
        if (c.want != 0) {
            EXPECT_EQ(d.read(c.name), "old\n") << c.name;
        }
    }
    std::string group_dir = d.file("group-dir");
    ASSERT_EQ(mkdir(group_dir.c_str(), 0770), 0);
    ASSERT_EQ(chown(group_dir.c_str(), 0, raised_gid), 0);
    std::string created = group_dir + "/debug";
    EXPECT_EQ(run_with_raised_ids(
                  [&] { return open_result(user_open(created.c_str(), O_WRONLY | O_CREAT, 0600)); }),
              EACCES);
    EXPECT_NE(access(created.c_str(), F_OK), 0);
}

TEST(UserOpenOwned, TakesOnlyANewFileOrTheUsersOwnWithOneLink) {
    if (!can_switch_ids())
        GTEST_SKIP() << "needs root to give a file to another user";
    TempDir d;
    std::string own = d.write("own", "old\n", 0600);
    std::string linked = d.write("linked", "old\n", 0600);
    ASSERT_EQ(link(linked.c_str(), d.file("second-name").c_str()), 0);
    std::string foreign = d.write("foreign", "old\n", 0666);
    ASSERT_EQ(chown(foreign.c_str(), getuid() + 1, getgid()), 0);
    struct {
        const char *name;
        int want;
        const char *left;
    } cases[] = {
        {"new", 0, ""},
        {"own", 0, ""},
        {"linked", EPERM, "old\n"},
        {"foreign", EPERM, "old\n"},
    };
    for (const auto &c : cases) {
        std::string path = d.file(c.name);
        EXPECT_EQ(open_result(user_open_owned(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600)), c.want)
            << c.name;
        EXPECT_EQ(d.read(c.name), c.left) << c.name;
    }
}
