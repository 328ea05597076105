// Files, directories and device nodes of the host, and the raw and block
// names of a device, on a sandbox host whose devices are placeholders.
#include "shlib/file_checks.h"

#include "platform/sys_path.h"
#include "tests/support/sandbox.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Checks the file, directory and device predicates and the raw/block name conversions against a
// throwaway host tree. SetUp writes the placeholder nodes and one plain file, then points
// PLATFORM_ROOT at the sandbox. In both SetUp and TearDown the variable changes before
// sys_root_reset() runs, so the reset meets the new setting. Two nodes lack a twin on purpose:
// /dev/rct0 has no /dev/ct0 and /dev/hd0a no /dev/rhd0a, which the conversion rows rely on.
class FileChecks : public ::testing::Test {
  protected:
    void SetUp() override {
        device("/dev/rfd0135ds18", 'c');
        device("/dev/fd0135ds18", 'b');
        device("/dev/rct0", 'c');
        device("/dev/rdsk/f0q18dt", 'c');
        device("/dev/dsk/f0q18dt", 'b');
        device("/dev/hd0a", 'b');
        sb.write_file(sb.host("/etc/motd"), "hello\n", 0644);
        setenv("PLATFORM_ROOT", sb.root().c_str(), 1);
        sys_root_reset();
    }
    void TearDown() override {
        unsetenv("PLATFORM_ROOT");
        sys_root_reset();
    }
    // The node is an ordinary file with one marker line. The counter rises before use, so the
    // first device gets "c 2 1" and the second "b 2 2"; no two nodes in a test share a number.
    void device(const std::string &path, char kind) {
        sb.write_file(sb.host(path),
                      std::string("#!platform-device ") + kind + " 2 " + std::to_string(++minor) + "\n");
    }
    testsupport::Sandbox sb;
    int minor = 0;
};

TEST_F(FileChecks, FilesAndDirectoriesWithTheirAccess) {
    struct row {
        const char *path;
        int mode, file, dir;
    };
    // The last row is the subtle one: the placeholder exists on disk, yet it must count as neither
    // file nor directory.
    const row rows[] = {
        {"/etc/motd", ACCESS_EXISTS, 1, 0},    {"/etc/motd", ACCESS_READ, 1, 0},
        {"/etc/motd", ACCESS_EXECUTE, 0, 0}, // no execute bit, whoever asks
        {"/etc", ACCESS_EXISTS, 0, 1},         {"/etc", ACCESS_EXECUTE, 0, 1},
        {"/etc/missing", ACCESS_EXISTS, 0, 0}, {"/dev/hd0a", ACCESS_EXISTS, 0, 0},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(std::string(r.path) + " mode " + std::to_string(r.mode));
        EXPECT_EQ(is_file(r.path, r.mode), r.file);
        EXPECT_EQ(is_dir(r.path, r.mode), r.dir);
    }
}

// Only the first letter of the kind matters, so "block" and "b" ask the same; "x" names no kind
// and matches nothing.
TEST_F(FileChecks, DeviceKindByTheFirstLetter) {
    EXPECT_EQ(is_device("/dev/hd0a", "block"), 1);
    EXPECT_EQ(is_device("/dev/hd0a", "c"), 0);
    EXPECT_EQ(is_device("/dev/rct0", "char"), 1);
    EXPECT_EQ(is_device("/dev/rct0", "b"), 0);
    EXPECT_EQ(is_device("/dev/rct0", "x"), 0);
    EXPECT_EQ(is_device("/etc/motd", "c"), 0);
    EXPECT_EQ(is_device("/dev/missing", "b"), 0);
}

TEST_F(FileChecks, ListsOfFilesAndWords) {
    sb.write_file(sb.host("/bin/tool"), "", 0750);
    sb.write_file(sb.host("/etc/secret"), "", 0600);
    const char *both[] = {"/bin/tool", "/etc/motd", nullptr};
    // A readable directory still fails the whole list, because each entry has to be a file.
    const char *with_dir[] = {"/bin/tool", "/etc", nullptr};
    const char *none[] = {nullptr};
    EXPECT_EQ(files_permit(both, 'r'), 1);
    EXPECT_EQ(files_permit(both, 'e'), 0); // motd has no execute bit anywhere
    const char *tools[] = {"/bin/tool", nullptr};
    EXPECT_EQ(files_permit(tools, 'e'), 1);
    const char *secret[] = {"/etc/secret", nullptr};
    EXPECT_EQ(files_permit(secret, 'w'), 1);
    EXPECT_EQ(files_permit(with_dir, 'r'), 0);
    // Execute is asked for with 'e'; 'x' is refused. An empty list also gives 0 rather than
    // passing for want of a failure.
    EXPECT_EQ(files_permit(both, 'x'), 0);
    EXPECT_EQ(files_permit(none, 'r'), 0);

    std::string failed;
    EXPECT_EQ(words_accessible(" /etc/motd  /bin/tool ", ACCESS_READ, failed), 1);
    EXPECT_EQ(failed, "");
    // Checking goes on after the first failure: each failing word is collected with a blank after
    // it. /etc passes here, since directories are accepted, unlike in files_permit.
    EXPECT_EQ(words_accessible("/etc/motd /nope /etc /gone", ACCESS_EXISTS, failed), 0);
    EXPECT_EQ(failed, "/nope /gone ");

    EXPECT_EQ(words_are_devices("/dev/hd0a /dev/rct0"), 1);
    EXPECT_EQ(words_are_devices("/dev/hd0a /etc/motd"), 0);
    EXPECT_EQ(words_are_devices("/dev/missing"), 0);
}

TEST_F(FileChecks, RawAndBlockNamesChangeOnlyTheLastComponentsR) {
    struct row {
        int (*convert)(std::string &, const char *);
        const char *src, *dst;
        int result;
    };
    const row rows[] = {
        {raw_to_block, "/dev/rfd0135ds18", "/dev/fd0135ds18", 1},
        {raw_to_block, "/dev/fd0135ds18", "/dev/fd0135ds18", 0},     // already a block device
        {raw_to_block, "/dev/rct0", "/dev/rct0", 0},                 // no block twin
        {raw_to_block, "/dev/rdsk/f0q18dt", "/dev/rdsk/f0q18dt", 0}, // a directory's r stays
        {raw_to_block, "/dev/fd0", "/dev/fd0", 0},
        {block_to_raw, "/dev/fd0135ds18", "/dev/rfd0135ds18", 1},
        {block_to_raw, "/dev/rfd0135ds18", "/dev/rfd0135ds18", 0}, // already a character device
        {block_to_raw, "/dev/hd0a", "/dev/hd0a", 0},               // no raw twin
        {block_to_raw, "/dev/dsk/f0q18dt", "/dev/dsk/f0q18dt", 0},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.src);
        // A non-empty start value shows that the source name is copied out even when the result is
        // 0.
        std::string dst = "old";
        EXPECT_EQ(r.convert(dst, r.src), r.result);
        EXPECT_EQ(dst, r.dst);
    }
}

} // namespace
