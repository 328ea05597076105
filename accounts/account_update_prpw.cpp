// The account's entries in the trusted computing base: its protected
// password entry, the directory that entry lives in, and its subsystem
// authorisations.  Every write is made inside the quiet zone and audited,
// whether it succeeds or fails.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "accounts/account_messages.h"
#include "accounts/account_update.h"
#include "accounts/account_update_files.h"
#include "platform/audit_records.h"
#include "platform/authorisation.h"
#include "platform/file_control.h"
#include "platform/host_fs.h"
#include "platform/process_ids.h"
#include "platform/protected_password.h"
#include "platform/security_db.h"
#include "platform/user_db.h"
#include "seclayer/diagnostics.h"
#include "seclayer/file_checks.h"
#include "seclayer/plist.h"
#include "seclayer/user_record.h"

namespace {

const char *prpw_text(const char *message) {
    return auth_text((std::string(message) + ",upd_prpw,auth").c_str());
}

// "<message>: <subject>" into the buffer.
const char *text_and(char *buf, size_t len, const char *message, const char *subject) {
    std::snprintf(buf, len, "%s: %s", message, subject);
    return buf;
}

// "<message> - <system error>: <path>" into the buffer.
const char *text_errno_and(char *buf, size_t len, const char *message, int err, const char *path) {
    std::snprintf(buf, len, "%s - %s: %s", message, std::strerror(err), path);
    return buf;
}

// Makes the directory from the listed attributes, taking a default for each one the entry does not
// give: owner "auth", mode 070 and the starting effective group. A null entry means defaults
// throughout. Type, owner and mode are checked before anything is created.
const char *make_auth_dir(const char *path, const prfi_entry *entry, char *buf, size_t len) {
    quiet_scope quiet;
    const uint32_t given = entry ? entry->flags : 0;
    if ((given & FI_TYPE) && entry->type != 'd') {
        text_and(buf, len, prpw_text("type"), path);
        sa_audit_security_failure(16, 0, 0, path, buf);
        return buf;
    }
    uid_t owner = given & FI_OWNER ? entry->uid : pw_nametoid("auth");
    if (owner == static_cast<uid_t>(-1)) {
        std::snprintf(buf, len, "%s", format_message(prpw_text("uid-fmt"), "s", "auth").c_str());
        sa_audit_security_failure(12, 0, 0, path, buf);
        return buf;
    }
    // The mask keeps the permission and set-id bits and drops any file type bits.
    mode_t mode = given & FI_MODE ? entry->mode & 07777 : 070;
    // The group must have both write and search permission. Mode 0770 passes; 0750 leaves only 010
    // of the 030 and is refused.
    if ((mode & 030) != 030) {
        text_and(buf, len, prpw_text("badmode"), path);
        sa_audit_security_failure(16, 0, static_cast<int>(mode), path, buf);
        return buf;
    }
    // Created with no permission bits, so the directory grants no access by mode until the chmod
    // below.
    if (host_mkdir(path, 0) != 0) {
        if (oktofaketcb())
            return nullptr;
        text_errno_and(buf, len, prpw_text("mkdir"), errno, path);
        sa_audit_no_resource(path, 2, buf);
        return buf;
    }
    gid_t group = given & FI_GROUP ? entry->gid : starting_egid();
    const char *step = nullptr;
    // The chown is tried only after a good chmod; `step` names the call that failed and also picks
    // the message.
    if (host_chmod(path, mode) != 0)
        step = "chmod";
    else if (host_chown(path, owner, group) != 0)
        step = "chown";
    if (!step)
        return nullptr;
    // Saved at once, because the calls that build the message could change errno.
    int err = errno;
    text_errno_and(buf, len, prpw_text(step), err, path);
    sa_audit_security_failure(14, 0, err, path, buf);
    return buf;
}

} // namespace

const char *check_auth_dir(const user_rec *user, char *buf, size_t len) {
    // Entries are grouped by the first character of the name, so "ann" is looked for under
    // /tcb/files/auth/a.
    const std::string path = "/tcb/files/auth/" + user->name.substr(0, 1);
    const prfi_entry *listed = getprfinam(path.c_str());
    // A copy keeps the creation and the comparison on the same values, whatever happens to the
    // looked-up entry in between.
    const prfi_entry entry = listed ? *listed : prfi_entry{};
    struct stat st {};
    if (host_lstat(path, &st) != 0)
        if (const char *problem = make_auth_dir(path.c_str(), listed ? &entry : nullptr, buf, len))
            return problem;
    // A directory made just above is compared as well, so success rests on what is on disk and not
    // on the creation alone.
    int state = dac_compare(path.c_str(), listed ? &entry : nullptr);
    if (state == DAC_MATCHES || state == DAC_EXCEEDS)
        return nullptr;
    if ((state == DAC_NOTLISTED || state == DAC_NOSUCHFILE) && oktofaketcb())
        return nullptr;
    text_and(buf, len, dac_state_text(state), path.c_str());
    sa_audit_security_failure(14, 3, state, path.c_str(), buf);
    return buf;
}

const char *update_prpw(user_rec *user, const char *audit_text, char *buf, size_t len) {
    prpw_entry &e = user->prpw;
    // An entry without a change time of its own gets an explicit 0; one that has it keeps its
    // value.
    if (!(e.own_flags.w1 & PW1_LASTCHANGE)) {
        e.own.last_change = 0;
        e.own_flags.w1 |= PW1_LASTCHANGE;
    }
    // Bit 4 is forced on and bit 5 off whatever the caller set: 0x21 is written as 0x11.
    // kernel_priv_names leaves both bits out of its list.
    e.own.kernel_privs = (e.own.kernel_privs | 1u << 4) & ~(1u << 5);
    quiet_scope quiet;
    if (!putprpwnam(user->name.c_str(), &e)) {
        text_and(buf, len, prpw_text("prpwfail"), user->name.c_str());
        sa_audit_security_failure(14, 0, 0, user->name.c_str(), buf);
        return buf;
    }
    sa_audit_subsystem(0, user->name.c_str(), audit_text);
    // Mirrors update_passwd: whichever of the two entries is written second brings the account to
    // US_EXISTS. Rewriting an existing protected entry changes no state.
    switch (user->state) {
    case US_NONE:
        user->state = US_PRPWD;
        break;
    case US_PASSWD:
        user->state = US_EXISTS;
        break;
    case US_PRPWD:
    case US_EXISTS:
        break;
    default:
        diag_fatal("update_prpw s.n.h. (state = %d)", user->state);
    }
    return nullptr;
}

const char *update_subsys_auths(user_rec *user, plist *auths, const char *audit_text, char *buf, size_t len) {
    std::vector<const char *> names;
    // Without authorisations of its own the account is written with the single name "default", and
    // `auths` is not read.
    if (user->prpw.own_flags.w1 & PW1_CMDAUTHS)
        for (int i = 0; i < plist_count(auths); ++i)
            names.push_back(plist_at(auths, i));
    else
        names.push_back("default");
    quiet_scope quiet;
    if (write_authorizations(user->name.c_str(), names.data(), static_cast<int>(names.size())) == 0) {
        sa_audit_subsystem(0, user->name.c_str(), audit_text);
        return nullptr;
    }
    const char *failed = auth_text("failed,upd_subsys,auth");
    sa_audit_security_failure(14, 0, errno, user->name.c_str(), failed);
    // The failure has been audited by now, even where oktofaketcb lets the caller see success.
    return oktofaketcb() ? nullptr : rule_text(buf, len, failed);
}
