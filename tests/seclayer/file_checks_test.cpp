// Protected files against their File Control entries: the comparison of one
// file (a planted symbolic link among them), the walk of a path's components
// with the audit records it leaves, and the device list over a host's
// placeholder devices.
#include "seclayer/device_list.h"
#include "seclayer/file_checks.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_control.h"
#include "seclayer/plist.h"
#include "tests/platform/host_root.h"
#include "tests/seclayer/wem_messages.h"

namespace {

// Plants files under a host root and compares them with File Control entries, either built in
// memory by entry() or written to the host's database by list(). A single comparison takes its
// entry directly and returns a state. The walk over a path's components reads the database and has
// a second result, the audit log, which the tests read back as text. ComponentWalk adds a
// directory tree to this fixture and so runs its SetUp first. The device list test uses only the
// host root and releases the device table before and after.
class FileControl : public ::testing::Test {
  protected:
    void SetUp() override {
        load_wem_messages();
        root.write("/var/platform/audit.log", "");
        root.write("/etc/passwd", "");
        // Planted files belong to the user running the test, so entries made with these ids agree
        // on the owner and no fixed uid is needed.
        uid = geteuid();
        gid = getegid();
    }
    // Setting the mode outright makes it independent of the umask in force when the file was
    // created.
    void set_mode(const std::string &host, mode_t mode) { chmod((root.path() + host).c_str(), mode); }
    // The fields are filled in whatever the flags say; only the flags tell the comparison which of
    // them count.
    prfi_entry entry(uint32_t flags, mode_t mode = 0, char type = 0) {
        prfi_entry e;
        e.flags = FI_NAME | flags;
        e.uid = uid;
        e.gid = gid;
        e.mode = mode;
        e.type = type;
        return e;
    }
    std::string audit_log() { return root.read("/var/platform/audit.log"); }
    HostRoot root;
    uid_t uid = 0;
    gid_t gid = 0;
};

TEST_F(FileControl, FileAgainstItsEntry) {
    root.write("/etc/secret", "x");
    set_mode("/etc/secret", 0640);
    std::filesystem::create_symlink(root.path() + "/etc/secret", root.path() + "/etc/link");
    const uint32_t all = FI_OWNER | FI_GROUP | FI_MODE | FI_TYPE;
    // The mode is judged by bits the entry does not allow. A file of 0640 has none beyond 0644 and
    // so exceeds the entry, while against 0600 the group read bit 040 is left over and the file is
    // wrong. A wrong type fails even when the mode is equal.
    struct {
        const char *path;
        prfi_entry e;
        int state;
    } cases[] = {
        {"/etc/secret", entry(all, 0644, 'r'), DAC_EXCEEDS},
        {"/etc/secret", entry(all, 0600, 'r'), DAC_WRONG},
        {"/etc/secret", entry(all, 0640, 'r'), DAC_MATCHES},
        {"/etc/secret", entry(all, 0640, 'd'), DAC_WRONG},
        {"/etc/secret", entry(FI_OWNER), DAC_WRONG}, // no mode given: any bit is too many
        {"/etc/missing", entry(all, 0640, 'r'), DAC_NOSUCHFILE},
        // A link planted in place of the file is never passed through to
        // the file it points at.
        {"/etc/link", entry(all, 0640, 'r'), DAC_WRONG},
        {"/etc/link", entry(FI_MODE, 0640), DAC_WRONG},
    };
    for (const auto &c : cases)
        EXPECT_EQ(dac_compare(c.path, &c.e), c.state) << c.path << " " << std::oct << c.e.mode << c.e.type;
    // No entry at all is a state of its own, different from an entry that does not match.
    EXPECT_EQ(dac_compare("/etc/secret", nullptr), DAC_NOTLISTED);

    prfi_entry other_owner = entry(FI_OWNER);
    other_owner.uid = uid + 1;
    // With no permission bits left, only the owner can be at fault in the next check. It also
    // turns the entry without a mode from wrong to matching, so it has to come after the loop,
    // which needs 0640.
    set_mode("/etc/secret", 0);
    EXPECT_EQ(dac_compare("/etc/secret", &other_owner), DAC_WRONG);
    EXPECT_EQ(dac_compare("/etc/secret", &cases[4].e), DAC_MATCHES);
    EXPECT_STREQ(dac_state_text(DAC_MATCHES), mf_kept_text("matches,dac,wem"));
    // Numbers outside the known states get a fallback text.
    EXPECT_STREQ(dac_state_text(7), mf_kept_text("unknown,dac,wem"));
    EXPECT_STREQ(dac_create_text(9), mf_kept_text("error,dac,wem"));
}

class ComponentWalk : public FileControl {
  protected:
    void SetUp() override {
        FileControl::SetUp();
        root.write("/tcb/files/auth/a/alice", "");
        // Fixed modes keep the tree the same under any umask.
        for (const char *dir : {"/", "/tcb", "/tcb/files", "/tcb/files/auth", "/tcb/files/auth/a"})
            set_mode(dir, 0755);
        set_mode("/tcb/files/auth/a/alice", 0600);
    }
    // The database lists the given components as they are on disk.
    void list(const std::vector<std::string> &paths) {
        std::string db;
        for (const std::string &p : paths) {
            struct stat st {};
            // lstat describes the component itself, so a link would be listed as a link and not as
            // its target.
            lstat((root.path() + p).c_str(), &st);
            // The longest text is 07777, five characters and the terminator, which fits in 8.
            char mode[8];
            std::snprintf(mode, sizeof mode, "0%o", st.st_mode & 07777);
            db += "[" + p + "]\nuid=" + std::to_string(st.st_uid) + "\ngid=" + std::to_string(st.st_gid) +
                  "\nmode=" + mode + "\ntype=" + file_control_type(st.st_mode) + "\n";
        }
        // Replaces the whole database, so a second call forgets what the first one listed.
        root.write("/etc/auth/system/files", db);
    }
};

TEST_F(ComponentWalk, EveryComponentListedAndRightPasses) {
    list({"/", "/tcb", "/tcb/files", "/tcb/files/auth", "/tcb/files/auth/a", "/tcb/files/auth/a/alice"});
    EXPECT_EQ(dac_check_components(0, "/tcb/files/auth/a/alice", "alice's entry"), 0);
    // A walk that finds nothing wrong leaves no record.
    EXPECT_EQ(audit_log(), "");
    EXPECT_EQ(dac_check_path(DAC_SKIP_DATABASE, "/tcb/files/auth/a/alice", "alice's entry"), 0);
    // The database file itself is checked too, and it is not listed here.
    EXPECT_EQ(dac_check_path(DAC_ACCEPT_UNLISTED_DIRS, "/tcb/files/auth/a/alice", "alice's entry"), -1);
    EXPECT_NE(audit_log().find("File Control database"), std::string::npos);
    // A relative path is refused, and so is a call without a text describing the file.
    EXPECT_EQ(dac_check_components(0, "tcb/files", "relative"), -1);
    EXPECT_EQ(dac_check_components(0, "/tcb", nullptr), -1);
}

TEST_F(ComponentWalk, UnlistedParentIsAuditedAndAcceptedOnlyWhenAsked) {
    // /tcb/files/auth is missing from the list: a directory in the middle of the path, not the
    // file at its end.
    list({"/", "/tcb", "/tcb/files", "/tcb/files/auth/a", "/tcb/files/auth/a/alice"});
    EXPECT_EQ(dac_check_components(0, "/tcb/files/auth/a/alice", "alice's entry"), -1);
    // The flag for an unlisted file covers only the last component, so the unlisted directory
    // still fails the walk.
    EXPECT_EQ(dac_check_components(DAC_ACCEPT_UNLISTED_FILE, "/tcb/files/auth/a/alice", "x"), -1);
    std::string before = audit_log();
    EXPECT_NE(before.find("Path leading to alice's entry"), std::string::npos) << before;
    EXPECT_NE(before.find("/tcb/files/auth"), std::string::npos);

    EXPECT_EQ(dac_check_components(DAC_ACCEPT_UNLISTED_DIRS, "/tcb/files/auth/a/alice", "again"), 0);
    EXPECT_NE(audit_log().find("again"), std::string::npos); // recorded, and the walk went on
    std::string quiet = audit_log();
    EXPECT_EQ(dac_check_components(DAC_ACCEPT_UNLISTED_DIRS | DAC_NO_AUDIT, "/tcb/files/auth/a/alice", "q"),
              0);
    // With DAC_NO_AUDIT the result is the same and the log does not grow.
    EXPECT_EQ(audit_log(), quiet);
}

TEST_F(ComponentWalk, WrongFileFailsWithALaxFileRecord) {
    list({"/", "/tcb", "/tcb/files", "/tcb/files/auth", "/tcb/files/auth/a", "/tcb/files/auth/a/alice"});
    // Changed after listing, so the database still says 0600 and the bits 066 are too many. The
    // flag passed below is no help, because the file is listed.
    set_mode("/tcb/files/auth/a/alice", 0666);
    EXPECT_EQ(dac_check_components(DAC_ACCEPT_UNLISTED_FILE, "/tcb/files/auth/a/alice", "alice's entry"), -1);
    std::string log = audit_log();
    EXPECT_NE(log.find("lax_file"), std::string::npos) << log;
    EXPECT_NE(log.find("alice's entry"), std::string::npos) << log;
    // An intermediate listed as a file is the wrong type.
    set_mode("/tcb/files/auth/a/alice", 0600);
    list({"/", "/tcb", "/tcb/files/auth/a/alice"});
    std::string db = root.read("/etc/auth/system/files");
    // The other directories that are not listed pass under the flag used below, so it is this
    // entry that makes the walk fail.
    root.write("/etc/auth/system/files", db + "[/tcb/files]\ntype=r\n");
    EXPECT_EQ(dac_check_components(DAC_ACCEPT_UNLISTED_DIRS | DAC_NO_AUDIT, "/tcb/files/auth/a/alice", "x"),
              -1);
}

TEST_F(FileControl, DeviceListOverPlaceholders) {
    root.write("/dev/tty01", "#!platform-device c 4 1\n");
    root.write("/dev/tty02", "#!platform-device c 4 2\n");
    root.write("/dev/hd0a", "#!platform-device b 1 40\n");
    root.write("/dev/term/a/tty03", "#!platform-device c 4 3\n");   // depth 3
    root.write("/dev/term/a/b/tty04", "#!platform-device c 4 4\n"); // depth 4: not walked
    // An ordinary file without the placeholder line; it must not count as a device.
    root.write("/dev/notes", "plain text\n");
    std::filesystem::create_directory(root.path() + "/outside");
    root.write("/outside/tty09", "#!platform-device c 4 9\n");
    // The link leads out of /dev to a placeholder that must not show up, which proves that the
    // walk does not follow links to directories.
    std::filesystem::create_directory_symlink(root.path() + "/outside", root.path() + "/dev/out");
    // The table is kept between calls, so it is dropped here to have it built from this test's
    // host.
    dev_table_release();

    // Takes over the list: the paths are copied into strings before it is freed. Sorting makes the
    // comparison independent of the order of the walk.
    auto names = [](plist *list) {
        std::vector<std::string> v;
        for (int i = 0; i < plist_count(list); ++i)
            v.push_back(plist_at(list, i));
        std::sort(v.begin(), v.end());
        plist_free(list);
        return v;
    };
    EXPECT_EQ(names(dev_list(S_IFCHR, -1)),
              (std::vector<std::string>{"/dev/term/a/tty03", "/dev/tty01", "/dev/tty02"}));
    EXPECT_EQ(names(dev_list(S_IFBLK, -1)), std::vector<std::string>{"/dev/hd0a"});
    // -1 leaves a criterion open, so here the number alone selects: major 4, minor 2 is the
    // placeholder line of tty02.
    EXPECT_EQ(names(dev_list(-1, static_cast<long long>(makedev(4, 2)))),
              std::vector<std::string>{"/dev/tty02"});
    // With both criteria open, the three character devices and the one block device remain.
    EXPECT_EQ(names(dev_list(-1, -1)).size(), 4u);
    // A type that is not a device gives no list at all, rather than an empty one.
    EXPECT_EQ(dev_list(S_IFREG, -1), nullptr);
    dev_table_release();
}

} // namespace
