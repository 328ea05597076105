// Pick lists from the host's tables: accounts and groups in file order, the
// file-system devices of /etc/default/filesys, the terminals of /etc/ttys and
// the archive devices of /etc/default/tar.
#include "shlib/system_lists.h"

#include "platform/sys_path.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Builds small host tables under a temporary root and checks the lists read from them. SetUp
// points PLATFORM_ROOT at that root and then calls sys_root_reset; TearDown undoes this in the
// same order. It also clears the block-device and no-root switches, because they keep their values
// between calls and would change what read_filesys picks in a later test.
class SystemLists : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("PLATFORM_ROOT", root.path().c_str(), 1);
        sys_root_reset();
    }
    void TearDown() override {
        unsetenv("PLATFORM_ROOT");
        sys_root_reset();
        set_fs_blockdev(0);
        set_fs_noroot(0);
    }
    testsupport::TempDir root;
};

TEST_F(SystemLists, AccountsAndGroupsInFileOrderAndReadAgainWhenTheFileChanges) {
    root.write("etc/passwd",
               "zed:x:5:5::/:/bin/sh\n+nis\nadam:x:6:5::/:/bin/sh\nbroken line\nzed:x:7:5::/:/bin/sh\n");
    root.write("etc/group", "staff:x:5:zed\nadm:x:4:\n");
    syslist users, groups;
    readusers(users);
    // Lines without the colon-separated fields are skipped, while the second zed stays: nothing is
    // sorted or merged.
    EXPECT_EQ(users.items, (std::vector<std::string>{"zed", "adam", "zed"}));
    // The longest name, adam, has 4 characters, and 6 are added.
    EXPECT_EQ(users.width, 10);
    readgroups(groups);
    EXPECT_EQ(groups.items, (std::vector<std::string>{"staff", "adm"}));

    root.write("etc/passwd", "eve:x:8:5::/:/bin/sh\n");
    // The same list is filled again without any reset in between, so both the old names and the
    // old file content must be gone.
    readusers(users);
    EXPECT_EQ(users.items, (std::vector<std::string>{"eve"}));
}

TEST_F(SystemLists, FileSystemDevicesByKindWithAndWithoutTheRoot) {
    // A backslash before the newline continues an entry. The last entry ends in one at the end of
    // the file and has no mountdir, yet it still counts.
    root.write("etc/default/filesys", "bdev=/dev/root cdev=/dev/rroot mountdir=/\n"
                                      "bdev=/dev/u cdev=/dev/ru \\\n  mountdir=/u\n"
                                      "bdev=/dev/v\\\n  cdev=/dev/rv\\\n");
    // block chooses between the cdev and bdev values; noroot drops the entry mounted on "/".
    struct row {
        int block, noroot;
        std::vector<std::string> devices;
    } rows[] = {
        {0, 0, {"/dev/rroot", "/dev/ru", "/dev/rv"}},
        {1, 0, {"/dev/root", "/dev/u", "/dev/v"}},
        {1, 1, {"/dev/u", "/dev/v"}},
        {0, 1, {"/dev/ru", "/dev/rv"}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE("block " + std::to_string(r.block) + " noroot " + std::to_string(r.noroot));
        set_fs_blockdev(r.block);
        set_fs_noroot(r.noroot);
        syslist list;
        EXPECT_EQ(read_filesys(list), 1);
        EXPECT_EQ(list.items, r.devices);
    }
    std::remove(root.file("etc/default/filesys").c_str());
    syslist list;
    // A leftover item shows that a failed read empties the list instead of leaving old devices to
    // choose from.
    list.items = {"stale"};
    EXPECT_EQ(read_filesys(list), 0);
    EXPECT_TRUE(list.items.empty());
}

TEST_F(SystemLists, TerminalsAfterTheirTwoStatusCharacters) {
    root.write("etc/ttys", "01tty01\n10 tty02\n\n11console\n");
    syslist list;
    readttys(list);
    // A blank after the two status characters is skipped as well, so "10 tty02" gives "tty02", and
    // the empty line adds nothing.
    EXPECT_EQ(list.items, (std::vector<std::string>{"tty01", "tty02", "console"}));
    std::remove(root.file("etc/ttys").c_str());
    // A missing terminal table ends the program, unlike a missing filesys table, which only
    // returns 0.
    EXPECT_EXIT(readttys(list), ::testing::ExitedWithCode(1), "readttys");
}

TEST_F(SystemLists, ArchiveDevicesOfTheTarDefaults) {
    root.write("etc/default/tar", "# device  block  size\n#\narchive0=/dev/rfd096ds15 10 1200\n"
                                  "archive1=/dev/rct0  20  0\n");
    EXPECT_EQ(tar_archive_device("archive1=/dev/rct0  20  0").value_or("?"), "/dev/rct0");
    EXPECT_FALSE(tar_archive_device("# device"));
    EXPECT_FALSE(tar_archive_device("archive=/dev/x 1 2")) << "the number is part of the key";
    std::string blocking, size;
    // The lookup goes by device path, not by archive number, and hands back the next two fields as
    // text.
    ASSERT_EQ(tar_device_settings("/dev/rct0", blocking, size), 1);
    EXPECT_EQ(blocking, "20");
    EXPECT_EQ(size, "0");
    EXPECT_EQ(tar_device_settings("/dev/none", blocking, size), 0);
}

} // namespace
