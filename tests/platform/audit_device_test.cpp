// The emulated audit device: the probe that tells whether auditing runs as
// the control commands turn it on and off, the control requests with the
// layouts they take and refuse, and the settings that make it fail.
#include "platform/audit_device.h"
#include "platform/audit_records.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <vector>

#include "tests/platform/host_root.h"
#include "tests/platform/sample_run.h"
#include "tests/support/sandbox.h"

namespace {

using testsupport::Sandbox;

// The errno of a probe of /dev/auditr (0 when it opened).
int probe() {
    // The result is the errno and not the descriptor: in the steps below a running audit shows as
    // EEXIST and a stopped one as EIO, so a failing open is the normal answer here.
    int fd = audit_dev_open("/dev/auditr", O_RDONLY);
    if (fd < 0)
        return errno;
    audit_dev_close(fd);
    return 0;
}

TEST(AuditDevice, ProbeFollowsTheControlCommands) {
    Sandbox sb;
    setenv("PLATFORM_ROOT", sb.root().c_str(), 1);
    sys_root_reset();
    // The steps build on each other and cannot be reordered: auditd is refused until auditcmd -e
    // has run, enabling alone still probes as EIO, and only the daemon's start turns the probe to
    // EEXIST. The first row has no command and checks the initial state.
    struct {
        const char *command;
        int status;
        int probe;
    } steps[] = {
        {"", 0, EIO},
        {"auditd -n", 1, EIO}, // not enabled yet
        {"auditcmd -m", 1, EIO},
        {"auditcmd -e", 0, EIO}, // enabled, no daemon yet
        {"auditd -n", 0, EEXIST},
        {"auditcmd -d", 0, EIO},
        {"auditcmd -d", 0, EIO}, // already off
    };
    for (const auto &step : steps) {
        if (*step.command) {
            auto r = run_script(sb, std::string("\"$PLATFORM_ROOT\"/tcb/bin/") + step.command);
            EXPECT_EQ(r.status, step.status) << step.command << ": " << r.output;
        }
        EXPECT_EQ(probe(), step.probe) << "after '" << step.command << "'";
    }
    // The last step switched auditing off, so the daemon is refused again, and its message is
    // compared in full.
    auto r = run_script(sb, "\"$PLATFORM_ROOT\"/tcb/bin/auditd -n");
    EXPECT_EQ(r.output, "auditd: audit subsystem not enabled\n");
    unsetenv("PLATFORM_ROOT");
    sys_root_reset();
}

class AuditRequests : public ::testing::Test {
  protected:
    void SetUp() override { running("yes"); }
    // Rewrites the state file with these two settings, so a mask, flush words or ids stored by
    // earlier requests do not carry over.
    void running(const char *yes_no) {
        host.write(audit_state_path, std::string("[auditdev]\nenabled=yes\nrunning=") + yes_no + "\n");
    }
    void settings(const std::string &lines) { host.write("/var/platform/settings", "[platform]\n" + lines); }
    // The errno of one request on a fresh descriptor opened with `mode`.
    int request(int mode, unsigned long req, std::vector<unsigned char> arg) {
        int fd = audit_dev_open("/dev/auditw", mode);
        if (fd < 0)
            return -errno;
        int rc = audit_dev_ioctl(fd, req, arg.data());
        // Saved before the close, which may set errno itself.
        int e = rc == 0 ? 0 : errno;
        audit_dev_close(fd);
        return e;
    }
    audit_state state() {
        audit_state s;
        EXPECT_EQ(read_audit_state(s), 0);
        return s;
    }
    HostRoot host;
};

// Lowest byte first whatever the machine's own order: 40 is stored as 28 00 00 00 in hex.
void put32(std::vector<unsigned char> &b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

std::vector<unsigned char> words(std::vector<uint32_t> w) {
    std::vector<unsigned char> b(4 * w.size());
    for (size_t i = 0; i < w.size(); ++i)
        put32(b, 4 * i, w[i]);
    return b;
}

// The mask is the sixth word, at byte 20 of a 24-byte block; the five words before it stay 0.
std::vector<unsigned char> mask_block(uint32_t mask) {
    return words({0, 0, 0, 0, 0, mask});
}

// A selection block as the audit program builds it, then `fix` applied.
std::vector<unsigned char> ids_block(std::vector<uint16_t> users, std::vector<uint16_t> groups,
                                     void (*fix)(std::vector<unsigned char> &) = nullptr) {
    // A 36-byte header, then two bytes for each id, users before groups. One user and one group
    // make 40 bytes, with the user at 36 and the group at 38.
    std::vector<unsigned char> b(36 + 2 * (users.size() + groups.size()));
    put32(b, 0, static_cast<uint32_t>(b.size()));
    // Just the low byte of each count is stored, so this helper serves lists of up to 255 ids.
    b[4] = static_cast<unsigned char>(users.size());
    b[6] = static_cast<unsigned char>(groups.size());
    // An empty list has offset 0 and not the place where it would have begun; the device refuses
    // an offset without ids.
    put32(b, 16, users.empty() ? 0 : 36);
    put32(b, 20, groups.empty() ? 0 : static_cast<uint32_t>(36 + 2 * users.size()));
    size_t at = 36;
    for (auto list : {users, groups})
        for (uint16_t id : list) {
            // Low byte first here too: 1001 is 0x3e9 and becomes e9 03.
            b[at++] = static_cast<unsigned char>(id & 0xff);
            b[at++] = static_cast<unsigned char>(id >> 8);
        }
    // Applied last, to a block that is consistent by then, so a refusal comes from the one field
    // the fix changed.
    if (fix)
        fix(b);
    return b;
}

TEST_F(AuditRequests, EachRequestTakesItsLayoutAndRefusesOthers) {
    // Valid mask bits are 1 to 20, which together make 0x1ffffe; 0x3 is refused for bit 0 although
    // its bit 1 is fine. In the selection cases with one user and one group the true length is 40
    // and the true group offset 38, so 42 and 40 are both wrong. Accepted requests leave their
    // values in the state, which is read after the loop.
    struct {
        const char *what;
        int mode;
        unsigned long request;
        std::vector<unsigned char> arg;
        int error;
    } cases[] = {
        {"every class", O_WRONLY, AUDIT_SET_EVENT_MASK, mask_block(0x1ffffe), 0},
        {"bit 0 (a mask not shifted)", O_WRONLY, AUDIT_SET_EVENT_MASK, mask_block(0x3), EINVAL},
        {"bit 21 (a mask shifted too far)", O_WRONLY, AUDIT_SET_EVENT_MASK, mask_block(0x200000), EINVAL},
        {"flush words", O_WRONLY, AUDIT_FLUSH, words({100, 2048, 30}), 0},
        {"a negative flush word", O_WRONLY, AUDIT_FLUSH, words({100, 0xffffffff, 30}), EINVAL},
        {"daemon words", O_RDWR, AUDIT_DAEMON, words({1, 2, 3}), 0},
        {"ids on a write-only descriptor", O_WRONLY, AUDIT_SET_IDS, ids_block({5}, {}), EBADF},
        {"users only, group offset 0", O_RDWR, AUDIT_SET_IDS, ids_block({5, 1001}, {}), 0},
        {"a length that disagrees", O_RDWR, AUDIT_SET_IDS,
         ids_block({5}, {7}, [](auto &b) { put32(b, 0, 42); }), EINVAL},
        {"a group offset past the users", O_RDWR, AUDIT_SET_IDS,
         ids_block({5}, {7}, [](auto &b) { put32(b, 20, 40); }), EINVAL},
        {"a user offset without users", O_RDWR, AUDIT_SET_IDS,
         ids_block({}, {7}, [](auto &b) { put32(b, 16, 36); }), EINVAL},
        {"a header byte that is not 0", O_RDWR, AUDIT_SET_IDS, ids_block({5}, {}, [](auto &b) { b[30] = 1; }),
         EINVAL},
        {"an unknown request", O_RDWR, 5, words({0, 0, 0}), EINVAL},
    };
    for (auto &c : cases)
        EXPECT_EQ(request(c.mode, c.request, c.arg), c.error) << c.what;
    audit_state s = state();
    EXPECT_EQ(s.mask, 0x1ffffeu) << "the refused masks changed nothing";
    EXPECT_EQ(s.flush[0], 100);
    EXPECT_EQ(s.flush[1], 2048);
    EXPECT_EQ(s.daemon[2], 3);
    EXPECT_EQ(s.uids, (std::vector<uint32_t>{5, 1001}));
    EXPECT_TRUE(s.gids.empty());
    // Each kind of request is accepted exactly once in the table, so a count of 1 shows that
    // refused ones are not counted.
    EXPECT_EQ(s.requests[0], 1);
    EXPECT_EQ(s.requests[3], 1);
    std::string log = host.read("/var/platform/audit.log");
    // Refused requests are logged as well, with result -1 and the name of the errno.
    EXPECT_NE(log.find("\tcall=device\trequest=4\tresult=0\terrno=0\n"), std::string::npos) << log;
    EXPECT_NE(log.find("\tcall=device\trequest=11\tresult=-1\terrno=EBADF\n"), std::string::npos) << log;
}

TEST_F(AuditRequests, OpensAndRequestsFailAsTheDeviceAndTheSettingsSay) {
    EXPECT_EQ(audit_dev_open("/dev/auditx", O_RDONLY), -1);
    EXPECT_EQ(errno, ENODEV);
    // SetUp leaves auditing running, where a read-only open would give EEXIST. EINVAL therefore
    // shows that the open mode is judged before the audit state.
    EXPECT_EQ(audit_dev_open("/dev/auditr", O_RDWR), -1);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(audit_dev_open("/dev/auditw", O_RDONLY), -1);
    EXPECT_EQ(errno, EINVAL);
    // The null argument is harmless because the descriptor is refused before the argument is
    // looked at.
    EXPECT_EQ(audit_dev_ioctl(0, AUDIT_FLUSH, nullptr), -1);
    EXPECT_EQ(errno, ENOTTY) << "a descriptor that is not the device's";

    // The second setting pairs a request number with an errno: flushing fails with EIO while the
    // daemon request after it still succeeds.
    settings("auditr_result=open\naudit_request_errno=6:EIO\n");
    int fd = audit_dev_open("/dev/auditr", O_RDONLY);
    ASSERT_GE(fd, 0) << "the hook opens the read device";
    // The mask 0x4 is a valid one, so the refusal can come only from how the descriptor was
    // opened.
    EXPECT_EQ(audit_dev_ioctl(fd, AUDIT_SET_EVENT_MASK, mask_block(0x4).data()), -1);
    EXPECT_EQ(errno, EBADF) << "a read-only descriptor takes no request";
    audit_dev_close(fd);
    EXPECT_EQ(request(O_WRONLY, AUDIT_FLUSH, words({1, 2, 3})), EIO) << "the request hook";
    EXPECT_EQ(request(O_WRONLY, AUDIT_DAEMON, words({1, 2, 3})), 0);

    // Replaces the settings above; the write device now fails at the open, hence the negative
    // result from request().
    settings("auditr_result=ENXIO\nauditw_errno=EACCES\n");
    EXPECT_EQ(probe(), ENXIO);
    EXPECT_EQ(request(O_WRONLY, AUDIT_FLUSH, words({1, 2, 3})), -EACCES);

    // Clears the hooks, so the EIO that follows is due to the audit state and not to a setting.
    settings("");
    fd = audit_dev_open("/dev/auditw", O_WRONLY);
    ASSERT_GE(fd, 0);
    // The state changes under an open descriptor, so the request must look at it again and not
    // rely on what held at the open.
    running("no");
    EXPECT_EQ(audit_dev_ioctl(fd, AUDIT_FLUSH, words({1, 2, 3}).data()), -1);
    EXPECT_EQ(errno, EIO) << "auditing stopped while the device was open";
    audit_dev_close(fd);
    EXPECT_EQ(request(O_WRONLY, AUDIT_FLUSH, words({1, 2, 3})), -EIO)
        << "the write device is closed while off";

    // A record is written in both states and differs in its last field, which follows the state
    // file at the time of the call.
    sa_audit_audit(3, "while off");
    EXPECT_NE(host.read("/var/platform/audit.log").find("text=while off\tauditing=off\n"), std::string::npos);
    running("yes");
    sa_audit_audit(3, "while on");
    EXPECT_NE(host.read("/var/platform/audit.log").find("text=while on\tauditing=on\n"), std::string::npos);
}

} // namespace
