// Host file calls re-root their paths; under a sample root a device
// placeholder in /dev looks like the special file it stands for, to stat and
// to the walk alike.
#include "platform/device_placeholder.h"
#include "platform/host_fs.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <ftw.h>
#include <map>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "tests/platform/host_root.h"

namespace {

TEST(HostFs, CallsActOnTheReRootedPath) {
    HostRoot root;
    ASSERT_EQ(host_mkdir("/etc", 0755), 0);
    int fd = host_open("/etc/motd", O_WRONLY | O_CREAT, 0640);
    ASSERT_GE(fd, 0);
    close(fd);
    // The ".." cannot climb above the host's root, so the new name means /etc/issue inside the
    // sample root and not a file beside it.
    ASSERT_EQ(host_rename("/etc/motd", "/../etc/issue"), 0);
    struct stat st {};
    ASSERT_EQ(host_stat("/etc/issue", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(host_access("/etc/issue", R_OK), 0);
    EXPECT_EQ(root.read("/etc/issue"), "");
    EXPECT_EQ(host_unlink("/etc/issue"), 0);
    EXPECT_EQ(host_stat("/etc/issue", &st), -1);
    EXPECT_EQ(errno, ENOENT);
}

TEST(DevicePlaceholder, ShownAsTheDeviceOnlyInsideDev) {
    HostRoot root;
    // The first three texts are well formed. The others stay regular files: one has an unknown
    // type letter, one a blank after the minor number, and one a valid text outside /dev. The
    // numbers in their rows are not compared.
    struct {
        const char *host_path, *text;
        mode_t type;
        unsigned major, minor;
    } cases[] = {
        {"/dev/tty01", "#!platform-device c 4 1\n", S_IFCHR, 4, 1},
        {"/dev/tty1A", "#!platform-device c 5 129\n", S_IFCHR, 5, 129},
        {"/dev/dsk/hd0a", "#!platform-device b 1 40\ndtype=121\n", S_IFBLK, 1, 40},
        {"/dev/notes", "#!platform-device x 1 2\n", S_IFREG, 0, 0},
        {"/dev/spaced", "#!platform-device c 1 2 \n", S_IFREG, 0, 0},
        {"/etc/tty01", "#!platform-device c 4 1\n", S_IFREG, 0, 0},
    };
    for (auto &c : cases) {
        root.write(c.host_path, c.text, 0620);
        struct stat st {};
        ASSERT_EQ(host_stat(c.host_path, &st), 0) << c.host_path;
        EXPECT_EQ(st.st_mode & S_IFMT, c.type) << c.host_path;
        // The permissions come from the placeholder file itself; only the type, the device numbers
        // and the size are replaced.
        EXPECT_EQ(st.st_mode & 07777, 0620u) << c.host_path;
        if (c.type != S_IFREG) {
            EXPECT_EQ(major(st.st_rdev), c.major) << c.host_path;
            EXPECT_EQ(minor(st.st_rdev), c.minor) << c.host_path;
            EXPECT_EQ(st.st_size, 0) << c.host_path;
        }
    }
    // This function takes a real path, unlike host_stat, so the host path goes through sys_path
    // first.
    auto hd = read_device_placeholder(sys_path("/dev/dsk/hd0a"));
    ASSERT_TRUE(hd);
    EXPECT_EQ(hd->dtype, 121);

    // The newlines alone exceed the limit, so the file is too large whatever the length of its
    // first line.
    std::string big(device_placeholder_max + 1, '\n');
    root.write("/dev/big", "#!platform-device c 4 1" + big);
    struct stat st {};
    ASSERT_EQ(host_stat("/dev/big", &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode)) << "too large to be a placeholder";
}

TEST(HostWalk, ReportsHostPathsToTheDepthAndStopsWhenAsked) {
    HostRoot root;
    root.write("/dev/tty01", "#!platform-device c 4 1\n");
    root.write("/dev/a/b/rct0", "#!platform-device c 9 0\n");
    root.write("/dev/a/b/c/deep", "#!platform-device c 9 1\n");
    // If the walk followed this link, the machine's own /proc would appear among the results.
    ASSERT_EQ(symlink("/proc", sys_path("/dev/fd").c_str()), 0);

    std::map<std::string, int> seen;
    std::map<std::string, mode_t> types;
    // Returning 0 from the callback lets the walk go on.
    int r = host_walk(
        "/dev",
        [&](const std::string &path, const struct stat &st, int kind) {
            seen[path] = kind;
            types[path] = st.st_mode & S_IFMT;
            return 0;
        },
        3);
    EXPECT_EQ(r, 0);
    // The start directory is depth 0, so /dev/a/b/rct0 and /dev/a/b/c lie at depth 3 and are
    // reported, while /dev/a/b/c/deep would be depth 4. Comparing whole maps catches extra entries
    // as well as missing ones.
    std::map<std::string, int> want = {{"/dev", FTW_D},     {"/dev/tty01", FTW_F},    {"/dev/a", FTW_D},
                                       {"/dev/a/b", FTW_D}, {"/dev/a/b/rct0", FTW_F}, {"/dev/a/b/c", FTW_D},
                                       {"/dev/fd", FTW_SL}};
    EXPECT_EQ(seen, want) << "depth 3 lists /dev/a/b/c but nothing inside it; a link is not followed";
    // The kind is FTW_F as for a plain file, but the stat data shows the character device, just as
    // host_stat does.
    EXPECT_EQ(types["/dev/a/b/rct0"], static_cast<mode_t>(S_IFCHR));

    int calls = 0;
    // The callback returns 7 on its second call. The walk must stop there and hand the 7 back, so
    // the count stays at 2.
    r = host_walk(
        "/dev", [&](const std::string &, const struct stat &, int) { return ++calls == 2 ? 7 : 0; }, 3);
    EXPECT_EQ(r, 7);
    EXPECT_EQ(calls, 2);
    // A start directory that does not exist gives -1.
    EXPECT_EQ(host_walk(
                  "/nowhere", [](const std::string &, const struct stat &, int) { return 0; }, 3),
              -1);
}

} // namespace
