// The host's audit device, emulated over one state record.
//
// /dev/auditr is the daemon's read side: while auditing runs the daemon
// holds it, so an open fails with EEXIST; while it is off the open fails
// with EIO.  /dev/auditw is the control side: it opens only while auditing
// runs, and takes the control requests below.  The state lives in the
// record [auditdev] of the host's /var/platform/auditdev; the control
// commands (auditcmd, auditd) change it, and every request is logged as a
// `device` line in the audit log.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

constexpr const char *audit_state_path = "/var/platform/auditdev";

// Control requests and their arguments (little-endian words).
constexpr unsigned long AUDIT_SET_EVENT_MASK = 4; // int32[6]; word 5 is the mask
constexpr unsigned long AUDIT_FLUSH = 6;          // int32[3]: parameter-file words 12, 16, 20
constexpr unsigned long AUDIT_DAEMON = 7;         // the same three words
constexpr unsigned long AUDIT_SET_IDS = 11;       // the selection block, on a read-write descriptor

// The bits an event mask may have: 1 to 20, one for each class 'A' to 'T'.
constexpr uint32_t AUDIT_CLASS_BITS = 0x1ffffe;

struct audit_state {
    bool enabled = false;   // the subsystem is enabled (auditcmd -e)
    bool running = false;   // the daemon runs (auditd -n)
    bool multiuser = false; // multi-user auditing (auditcmd -m)
    uint32_t mask = 0;      // the session's event mask
    int32_t flush[3] = {0, 0, 0};
    int32_t daemon[3] = {0, 0, 0};
    std::vector<uint32_t> uids, gids;     // the session's audited users and groups
    long long requests[4] = {0, 0, 0, 0}; // requests 4, 6, 7 and 11 done
};

// The state now; a missing file is the initial state (all off).  0, or the
// errno of a file that cannot be read (EBADMSG for one that does not parse).
int read_audit_state(audit_state &out);

// Changes the state under the writer's lock: `change` returns 0 to write,
// or an errno to leave the state as it is.  0 on success, else an errno.
int change_audit_state(const std::function<int(audit_state &)> &change);

// Whether auditing runs, for the audit records: false when the state cannot
// be read.
bool auditing_runs();

// open(2) of the audit device `host_path` ("/dev/auditr" or "/dev/auditw";
// any other gives ENODEV).  The settings' auditr_result and auditw_errno
// make the open do as a test asks.
int audit_dev_open(const char *host_path, int oflag);

// ioctl(2) on a descriptor of audit_dev_open (any other gives ENOTTY).  0,
// or -1 with errno: EBADF for a descriptor the request needs writable (4, 6,
// 7) or read-write (11), EINVAL for an argument out of its layout, EIO when
// auditing has stopped, or the settings' audit_request_errno.
int audit_dev_ioctl(int fd, unsigned long request, void *arg);

// close(2) of a descriptor of audit_dev_open.
int audit_dev_close(int fd);

// The letters of the classes set in `mask` ("ABP"), "none" when none is.
std::string audit_mask_letters(uint32_t mask);
