// Replacing a file either puts the whole new content in place with the old
// file's attributes, or leaves the old file exactly as it was.
#include "platform/file_replace.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/temp_dir.h"

namespace {

using testsupport::TempDir;

// lstat describes a symbolic link itself and not what it points to, which the check that the link
// is still a link relies on. If the call fails, the failure is recorded but the zeroed struct
// still comes back, so the caller goes on with mode 0.
struct stat stat_of(const std::string &path) {
    struct stat st {};
    EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
    return st;
}

// Only the target and what the test made itself may be left in the directory.
size_t entries_in(const std::string &dir) {
    size_t n = 0;
    // The iterator leaves out "." and "..", so an empty directory counts 0, and a temporary file
    // left behind by a replace shows up as one entry too many.
    for ([[maybe_unused]] auto &e : std::filesystem::directory_iterator(dir))
        ++n;
    return n;
}

TEST(FileReplace, NewContentKeepsTheWholeModeAndTheBackup) {
    TempDir dir;
    std::string path = dir.write("conf", "old\n", 0640);
    ASSERT_EQ(chmod(path.c_str(), 02750), 0); // set-gid must survive too
    ReplaceOptions opts;
    opts.backup_path = dir.file("conf.old");
    ASSERT_EQ(replace_file_contents(path, "new\n", opts), 0);
    EXPECT_EQ(dir.read("conf"), "new\n");
    EXPECT_EQ(dir.read("conf.old"), "old\n");
    // The mask drops the file type and keeps the set-id and sticky bits along with the
    // permissions, so losing set-gid would show as 0750.
    EXPECT_EQ(stat_of(path).st_mode & 07777, 02750u);
    EXPECT_EQ(entries_in(dir.path()), 2u);
}

TEST(FileReplace, ANewFileTakesTheGivenMode) {
    TempDir dir;
    ReplaceOptions opts;
    opts.new_file_mode = 0600;
    ASSERT_EQ(replace_file_contents(dir.file("fresh"), "x", opts), 0);
    EXPECT_EQ(dir.read("fresh"), "x");
    // There is no old file to take a mode from, so new_file_mode decides.
    EXPECT_EQ(stat_of(dir.file("fresh")).st_mode & 07777, 0600u);
}

TEST(FileReplace, RefusedTargetsAreLeftAlone) {
    TempDir dir;
    std::string real = dir.write("real", "keep\n");
    ASSERT_EQ(symlink(real.c_str(), dir.file("link").c_str()), 0);
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
    // The second name is a hard link, so it shares its inode with "real" and the link count of
    // both is 2.
    ASSERT_EQ(link(real.c_str(), dir.file("second").c_str()), 0);
    ReplaceOptions single;
    single.refuse_multiple_links = true;
    struct {
        const char *name;
        ReplaceOptions opts;
        int error;
    } cases[] = {{"link", {}, ELOOP}, {"fifo", {}, EINVAL}, {"second", single, EMLINK}};
    for (auto &c : cases) {
        EXPECT_EQ(replace_file_contents(dir.file(c.name), "changed\n", c.opts), c.error) << c.name;
        // One read serves every case: "link" points to this file and "second" is this file, so a
        // write through either name would show here.
        EXPECT_EQ(dir.read("real"), "keep\n") << c.name;
    }
    // Renaming a new file over the link would leave the content of "real" intact, so the type of
    // the entry has to be checked as well.
    EXPECT_TRUE(S_ISLNK(stat_of(dir.file("link")).st_mode));
    EXPECT_EQ(entries_in(dir.path()), 4u);
}

TEST(FileReplace, AFailedWriteLeavesTheOldFileByteForByte) {
    TempDir dir;
    std::string path = dir.write("data", "line one\nline two\n", 0644);
    // A copy with the same bytes moved into place would pass the content check; only the inode
    // number tells it from the untouched file.
    ino_t inode = stat_of(path).st_ino;
    int rc = replace_file_with(path, [](int fd) {
        if (!write_all(fd, "partial"))
            return false;
        // The callback reports failure by returning false, and the errno it leaves is what
        // replace_file_with returns, so it is set last.
        errno = ENOSPC;
        return false;
    });
    EXPECT_EQ(rc, ENOSPC);
    EXPECT_EQ(dir.read("data"), "line one\nline two\n");
    EXPECT_EQ(stat_of(path).st_ino, inode);
    EXPECT_EQ(entries_in(dir.path()), 1u);
}

TEST(FileReplace, AWriteToAFullDeviceIsReported) {
    if (access("/dev/full", W_OK) != 0)
        GTEST_SKIP() << "no /dev/full";
    int fd = open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // Cleared first, so that the ENOSPC seen below must come from write_all.
    errno = 0;
    EXPECT_FALSE(write_all(fd, "abc"));
    EXPECT_EQ(errno, ENOSPC);
    close(fd);
}

TEST(FileReplace, AnotherUsersFileKeepsItsOwnerAndSetIdBits) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to make a file of another owner";
    TempDir dir;
    std::string path = dir.write("prog", "old", 0755);
    // The owner is changed before the mode, because chown clears the set-user-ID bit of an
    // executable file on Linux.
    ASSERT_EQ(chown(path.c_str(), 1235, 1236), 0);
    ASSERT_EQ(chmod(path.c_str(), 04755), 0);
    ASSERT_EQ(replace_file_contents(path, "new"), 0);
    struct stat st = stat_of(path);
    EXPECT_EQ(st.st_uid, 1235u);
    EXPECT_EQ(st.st_gid, 1236u);
    EXPECT_EQ(st.st_mode & 07777, 04755u);
}

TEST(FileReplace, AFileWhoseGroupCannotBeKeptIsNotReplaced) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to give the file a group its writer is not in";
    TempDir dir;
    // The child must be able to create and rename files here as another user; otherwise the
    // directory's mode, not the group, could cause the refusal.
    ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
    std::string path = dir.write("theirs", "old", 0666);
    ASSERT_EQ(chown(path.c_str(), 65534, 0), 0);
    // The ids are dropped in a child, so the test process stays root for the checks below and for
    // the tests that follow.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // As the file's owner, but outside its group: the new file could not
        // carry the group over, so nothing may be replaced.
        if (setgroups(0, nullptr) != 0 || setresgid(65534, 65534, 65534) != 0 ||
            setresuid(65534, 65534, 65534) != 0)
            _exit(100);
        // _exit ends the child without running the destructors of the objects it shares with the
        // parent. The returned errno becomes the exit status.
        _exit(replace_file_contents(path, "new"));
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    // EPERM is 1, so it differs both from 0 for a replaced file and from the 100 that reports ids
    // that could not be dropped.
    EXPECT_EQ(WEXITSTATUS(status), EPERM);
    EXPECT_EQ(dir.read("theirs"), "old");
    EXPECT_EQ(entries_in(dir.path()), 1u);
}

} // namespace
