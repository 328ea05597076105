// The descriptors are real ones (on /dev/null), so a caller can close them
// like any other and a leak shows; what makes them audit devices is the
// table of open modes kept here.  The state is read afresh at every open and
// request: the commands that change it run in other processes.
#include "platform/audit_device.h"

#include "platform/errno_names.h"
#include "platform/platform_log.h"
#include "platform/record_file.h"
#include "platform/settings.h"
#include "platform/sys_path.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <optional>
#include <unistd.h>

namespace {

// Each key stands at the index audit_state uses for its value, so decode and encode can loop over
// both; reordering a list would read stored values into other fields.
const char *const request_keys[4] = {"mask_requests", "flush_requests", "daemon_requests", "ids_requests"};
const char *const flush_keys[3] = {"flush_12", "flush_16", "flush_20"};
const char *const daemon_keys[3] = {"daemon_12", "daemon_16", "daemon_20"};

// Holds the keys that decode reads and encode writes, so a new state field has to be added in all
// three. The lambda builds it once, at the first call.
const record_schema &state_schema() {
    static const record_schema s = [] {
        record_schema r;
        r.fields = {field("enabled", field_type::boolean), field("running", field_type::boolean),
                    field("multiuser", field_type::boolean), field("mask", field_type::mask)};
        for (const char *k : flush_keys)
            r.fields.push_back(int_field(k, INT32_MIN, INT32_MAX));
        for (const char *k : daemon_keys)
            r.fields.push_back(int_field(k, INT32_MIN, INT32_MAX));
        r.fields.push_back(list_field("uid", field_type::id));
        r.fields.push_back(list_field("gid", field_type::id));
        for (const char *k : request_keys)
            r.fields.push_back(int_field(k, 0, LLONG_MAX));
        return r;
    }();
    return s;
}

constexpr const char *record_name = "auditdev";

bool flag(const record &r, const char *key) {
    const std::string *v = r.get(key);
    return v && *v == "yes";
}

// A missing or unreadable number becomes 0, the value in a fresh state, so decode has no failure
// to report.
long long number(const record &r, const char *key) {
    const std::string *v = r.get(key);
    return v ? record_integer(*v, LLONG_MIN, LLONG_MAX).value_or(0) : 0;
}

std::vector<uint32_t> ids(const record &r, const char *key) {
    std::vector<uint32_t> out;
    for (const auto &v : r.all(key))
        out.push_back(record_id(v).value_or(0));
    return out;
}

audit_state decode(const record &r) {
    audit_state s;
    s.enabled = flag(r, "enabled");
    s.running = flag(r, "running");
    s.multiuser = flag(r, "multiuser");
    if (const std::string *v = r.get("mask"))
        s.mask = record_mask(*v).value_or(0);
    for (int i = 0; i < 3; ++i) {
        s.flush[i] = static_cast<int32_t>(number(r, flush_keys[i]));
        s.daemon[i] = static_cast<int32_t>(number(r, daemon_keys[i]));
    }
    s.uids = ids(r, "uid");
    s.gids = ids(r, "gid");
    for (int i = 0; i < 4; ++i)
        s.requests[i] = number(r, request_keys[i]);
    return s;
}

void encode(const audit_state &s, record &r) {
    // Ids are added, not set, so the record has to be emptied first: ids of the earlier state
    // would otherwise stay beside the new ones.
    r.fields.clear();
    r.set("enabled", format_bool(s.enabled));
    r.set("running", format_bool(s.running));
    r.set("multiuser", format_bool(s.multiuser));
    r.set("mask", format_mask(s.mask));
    for (int i = 0; i < 3; ++i) {
        r.set(flush_keys[i], std::to_string(s.flush[i]));
        r.set(daemon_keys[i], std::to_string(s.daemon[i]));
    }
    for (uint32_t id : s.uids)
        r.add("uid", std::to_string(id));
    for (uint32_t id : s.gids)
        r.add("gid", std::to_string(id));
    for (int i = 0; i < 4; ++i)
        r.set(request_keys[i], std::to_string(s.requests[i]));
}

// The open descriptors and their access modes (O_RDONLY, O_WRONLY, O_RDWR).
std::map<int, int> &open_devices() {
    // Belongs to this process: register_device adds entries, audit_dev_close removes them, and
    // audit_dev_ioctl takes the access mode from here.
    static std::map<int, int> devices;
    return devices;
}

int fail(int e) {
    errno = e;
    return -1;
}

// The errno a settings hook names, when it names one.
std::optional<int> hooked_errno(const std::optional<std::string> &hook) {
    if (!hook)
        return std::nullopt;
    return errno_from_text(*hook);
}

std::optional<int> request_hook(unsigned long request) {
    // The colon is part of the match, so an entry for request 11 is not taken for request 1. From
    // "11:EIO" the text "EIO" is decoded, and the first matching entry decides.
    const std::string prefix = std::to_string(request) + ":";
    for (const auto &entry : platform_settings().audit_request_errno)
        if (entry.rfind(prefix, 0) == 0)
            return errno_from_text(entry.substr(prefix.size()));
    return std::nullopt;
}

int register_device(int mode) {
    // Opened read-write whatever the caller asked for; the asked mode is only kept in the table,
    // for apply_request to check. If open fails, its errno stays and no entry is made.
    int fd = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (fd >= 0)
        open_devices()[fd] = mode;
    return fd;
}

// Little-endian words of a request's argument.
int32_t word32(const unsigned char *p, size_t offset) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | p[offset + i];
    return static_cast<int32_t>(v);
}
uint16_t word16(const unsigned char *p, size_t offset) {
    return static_cast<uint16_t>(p[offset] | (p[offset + 1] << 8));
}

// The selection block of AUDIT_SET_IDS: its header must agree with itself,
// so a block built with a wrong count or offset is refused whole.
int decode_ids(const unsigned char *block, std::vector<uint32_t> &uids, std::vector<uint32_t> &gids) {
    // For 2 users and 1 group the block must give 42 as its size, 36 as the user offset and 40 as
    // the group offset; an empty table must have offset 0. Only a pointer comes in, so the block
    // has to be as long as its counts say.
    const unsigned users = word16(block, 4), groups = word16(block, 6);
    const int32_t user_offset = users ? 36 : 0;
    const int32_t group_offset = groups ? static_cast<int32_t>(36 + 2 * users) : 0;
    if (word32(block, 0) != static_cast<int32_t>(36 + 2 * (users + groups)) ||
        word32(block, 16) != user_offset || word32(block, 20) != group_offset)
        return EINVAL;
    // The remaining header bytes, 8 to 15 and 24 to 35, must be zero; 16 to 23 hold the two
    // offsets checked above.
    for (size_t at = 8; at < 36; ++at)
        if ((at < 16 || at >= 24) && block[at] != 0)
            return EINVAL;
    for (unsigned i = 0; i < users; ++i)
        uids.push_back(word16(block, 36 + 2 * i));
    for (unsigned i = 0; i < groups; ++i)
        gids.push_back(word16(block, 36 + 2 * users + 2 * i));
    return 0;
}

// The request's change of the state, or the errno that refuses it.
int apply_request(unsigned long request, int mode, const unsigned char *arg, audit_state &s) {
    // Access modes are values, not separate bits, so they are compared whole.
    const bool writable = mode == O_WRONLY || mode == O_RDWR;
    switch (request) {
    case AUDIT_SET_EVENT_MASK: {
        if (!writable)
            return EBADF;
        uint32_t mask = static_cast<uint32_t>(word32(arg, 20));
        // Refuses bits outside 1 to 20: 0x3 fails because of bit 0, while 0x6 selects classes A
        // and B.
        if (mask & ~AUDIT_CLASS_BITS)
            return EINVAL;
        s.mask = mask;
        ++s.requests[0];
        return 0;
    }
    case AUDIT_FLUSH:
    case AUDIT_DAEMON: {
        if (!writable)
            return EBADF;
        // The three words are checked before any is stored. Both requests have the same layout and
        // differ only in the array and the counter they change.
        int32_t words[3] = {word32(arg, 0), word32(arg, 4), word32(arg, 8)};
        for (int32_t w : words)
            if (w < 0)
                return EINVAL;
        std::memcpy(request == AUDIT_FLUSH ? s.flush : s.daemon, words, sizeof words);
        ++s.requests[request == AUDIT_FLUSH ? 1 : 2];
        return 0;
    }
    case AUDIT_SET_IDS: {
        if (mode != O_RDWR)
            return EBADF;
        // The decoded lists replace the earlier selection as a whole; a block with both counts
        // zero clears it.
        std::vector<uint32_t> uids, gids;
        if (int e = decode_ids(arg, uids, gids))
            return e;
        s.uids = std::move(uids);
        s.gids = std::move(gids);
        ++s.requests[3];
        return 0;
    }
    default:
        return EINVAL;
    }
}

void log_request(unsigned long request, int error) {
    append_log_line(audit_log_path, "device",
                    {{"request", std::to_string(request)},
                     {"result", error ? "-1" : "0"},
                     {"errno", error ? errno_to_text(error) : "0"}});
}

} // namespace

int read_audit_state(audit_state &out) {
    record_file file;
    record_error error;
    int rc = read_records(audit_state_path, state_schema(), file, error);
    // Reset before the result is looked at, so the caller holds the all-off state after an error
    // too, and also when the file lacks the record.
    out = {};
    if (rc == ENOENT)
        return 0;
    if (rc != 0)
        return rc;
    if (const record *r = file.find(record_name))
        out = decode(*r);
    return 0;
}

int change_audit_state(const std::function<int(audit_state &)> &change) {
    record_error error;
    // Reading, changing and writing happen in one call, so that a change made by another process
    // in between is not lost. The lambda works on a decoded copy, and the record is added or
    // rewritten only after change returns 0.
    return update_records(
        audit_state_path, state_schema(),
        [&](record_file &file) {
            record *r = file.find(record_name);
            audit_state s = r ? decode(*r) : audit_state{};
            if (int e = change(s))
                return e;
            encode(s, r ? *r : file.add(record_name));
            return 0;
        },
        error);
}

bool auditing_runs() {
    audit_state s;
    return read_audit_state(s) == 0 && s.running;
}

int audit_dev_open(const char *host_path, int oflag) {
    // A null path becomes "", matches neither device and ends in ENODEV.
    const std::string path = host_path ? sys_normalise(host_path) : "";
    const int mode = oflag & O_ACCMODE;
    const host_settings &settings = platform_settings();
    if (path == "/dev/auditr") {
        if (mode != O_RDONLY)
            return fail(EINVAL);
        // The settings come after the mode check, so they cannot replace its EINVAL, but before
        // the state: "open" gives a descriptor even while auditing is off.
        if (settings.auditr_result == "open")
            return register_device(mode);
        if (auto e = hooked_errno(settings.auditr_result))
            return fail(*e);
        return fail(auditing_runs() ? EEXIST : EIO);
    }
    if (path == "/dev/auditw") {
        if (mode != O_WRONLY && mode != O_RDWR)
            return fail(EINVAL);
        if (auto e = hooked_errno(settings.auditw_errno))
            return fail(*e);
        return auditing_runs() ? register_device(mode) : fail(EIO);
    }
    return fail(ENODEV);
}

int audit_dev_ioctl(int fd, unsigned long request, void *arg) {
    auto it = open_devices().find(fd);
    if (it == open_devices().end())
        return fail(ENOTTY);
    const int mode = it->second;
    int error = 0;
    // A hooked errno wins over a null argument, and neither case reaches the state file.
    if (auto e = request_hook(request))
        error = *e;
    else if (!arg)
        error = EFAULT;
    else
        error = change_audit_state([&](audit_state &s) {
            // Tested on the state read for this update, since auditcmd -d in another process may
            // have stopped auditing after the open.
            if (!s.running)
                return EIO;
            return apply_request(request, mode, static_cast<const unsigned char *>(arg), s);
        });
    // Refused requests are logged too, except those on an unknown descriptor, which returned
    // above. fail comes after the logging, which could change errno.
    log_request(request, error);
    return error ? fail(error) : 0;
}

int audit_dev_close(int fd) {
    // The entry goes before the descriptor is closed, because the system may give the same number
    // to a later open that is no audit device.
    if (open_devices().erase(fd) == 0)
        return fail(EBADF);
    return close(fd);
}

std::string audit_mask_letters(uint32_t mask) {
    std::string letters;
    // Class i is bit i + 1: 0x10006 has bits 1, 2 and 16 and gives "ABP". Bit 0 and bits above 20
    // are ignored.
    for (int i = 0; i < 20; ++i)
        if (mask & (1u << (i + 1)))
            letters += static_cast<char>('A' + i);
    return letters.empty() ? "none" : letters;
}
