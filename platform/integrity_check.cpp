// Read in override mode, so one bad line hides nothing after it, with every
// error collected on the way.
#include "platform/integrity_check.h"

#include "platform/authorisation.h"
#include "platform/device_assignment.h"
#include "platform/file_control.h"
#include "platform/host_fs.h"
#include "platform/protected_password.h"
#include "platform/security_db.h"
#include "platform/sys_path.h"
#include "platform/system_defaults.h"
#include "platform/terminal_control.h"
#include "platform/user_db.h"

#include <cstdio>
#include <map>
#include <sys/stat.h>

namespace {
constexpr const char *passwd_path = "/etc/passwd";

std::string octal(mode_t mode) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0%o", static_cast<unsigned>(mode));
    return buf;
}

// Why the file fails its entry, or "" when it matches or the entry allows
// more than the file has.
std::string file_control_problem(const prfi_entry &e) {
    struct stat st {};
    if (host_stat(e.name, &st) != 0)
        return "no such file";
    // A field is compared only when its flag says the record gave it. The first mismatch returns,
    // so a file yields at most one finding.
    if ((e.flags & FI_OWNER) && st.st_uid != e.uid)
        return "owner " + std::to_string(st.st_uid) + ", File Control gives " + std::to_string(e.uid);
    if ((e.flags & FI_GROUP) && st.st_gid != e.gid)
        return "group " + std::to_string(st.st_gid) + ", File Control gives " + std::to_string(e.gid);
    // A file type that the database cannot name, such as a socket, is printed as '?'.
    if ((e.flags & FI_TYPE) && file_control_type(st.st_mode) != e.type)
        return std::string("type ") + (file_control_type(st.st_mode) ? file_control_type(st.st_mode) : '?') +
               ", File Control gives " + e.type;
    mode_t allowed = e.flags & FI_MODE ? e.mode & 07777 : 0;
    // Only bits beyond the allowed ones count. A file of 04755 against 0755 leaves 04000 and is
    // reported; 0600 against 0644 leaves nothing and passes.
    mode_t extra = st.st_mode & 07777 & ~allowed;
    if (extra)
        return "mode " + octal(st.st_mode & 07777) + " has " + octal(extra) + " beyond File Control's " +
               octal(allowed);
    return "";
}

// Compares the two account databases in both directions. The passwd file is read first into maps
// by name and by uid, then each protected entry is looked up there, and last the accounts that no
// protected entry named are listed.
void check_accounts(std::vector<std::string> &findings) {
    std::map<std::string, passwd_entry> accounts;
    std::map<uid_t, std::string> names_of_uids;
    pw_scan_file(
        sys_path(passwd_path),
        [&](passwd_entry &&pw) {
            // An entry marked nis goes into neither map, so it is not reported as lacking a
            // protected entry.
            if (!pw.nis) {
                // emplace keeps the first name seen for a uid, so when two accounts share one, the
                // earlier is named as its holder. This must come before the next emplace, which
                // moves pw away.
                if (pw.uid.known)
                    names_of_uids.emplace(pw.uid.value, pw.name);
                accounts.emplace(pw.name, std::move(pw));
            }
            return true;
        },
        [&](db_problem &&p) {
            findings.push_back(std::string(passwd_path) + ":" + std::to_string(p.line) + ": " + p.text);
            return true;
        });

    std::map<std::string, bool> protected_names;
    setprpwent();
    while (prpw_entry *e = getprpwent()) {
        const std::string &name = e->own.name;
        protected_names[name] = true;
        std::string file = prpw_file_path(name);
        // The tests go from the broadest fault to the narrowest, and each relies on those before
        // it: pw may be used only once it is found, and own.uid only once PW1_UID says it was
        // given.
        auto pw = accounts.find(name);
        if (pw == accounts.end()) {
            findings.push_back(file + ": protected entry of " + name + ", who has no passwd entry");
        } else if (!(e->own_flags.w1 & PW1_UID)) {
            findings.push_back(file + ": protected entry of " + name + " gives no uid");
        } else if (!pw->second.uid.known || pw->second.uid.value != e->own.uid) {
            // Names the account that has this uid in passwd, if there is one. If the protected
            // entry of ann gives 204 while passwd gives her 203 and bob 204, the finding adds
            // "(the uid of bob)".
            std::string holder;
            if (auto other = names_of_uids.find(e->own.uid); other != names_of_uids.end())
                holder = " (the uid of " + other->second + ")";
            findings.push_back(file + ": protected entry of " + name + " gives uid " +
                               std::to_string(e->own.uid) + holder + ", passwd gives " +
                               (pw->second.uid.known ? std::to_string(pw->second.uid.value) : "none"));
        }
    }
    endprpwent();
    // Runs after the loop above, because protected_names is complete only then.
    for (const auto &[name, pw] : accounts)
        if (!protected_names.count(name))
            findings.push_back(std::string(passwd_path) + ":" + std::to_string(pw.line) + ": " + name +
                               " has no protected entry");
}

// Reads the databases only for the errors met on the way; the records themselves are dropped. It
// is therefore of use only while an error collector is set.
void walk_records() {
    getprdfnam("default");
    setprtcent();
    while (getprtcent()) {
    }
    endprtcent();
    setdvagent();
    while (getdvagent()) {
    }
    enddvagent();
}
} // namespace

std::vector<std::string> check_security_databases() {
    std::vector<std::string> errors, findings;
    // The caller's mode is kept, to be put back at the end.
    bool was_lenient = override_mode();
    // Set before anything is read. If the mode was off, the change also makes the File Control
    // cache load again instead of answering from its earlier strict load.
    set_override_mode(1);
    collect_database_errors(&errors);

    walk_records();
    check_authorisations(findings);
    check_accounts(findings);
    for (const auto &e : all_file_control_entries()) {
        std::string why = file_control_problem(e);
        if (!why.empty())
            findings.push_back(e.name + ": " + why);
    }

    // The collector holds the address of a local vector, so it must be detached before this
    // function returns.
    collect_database_errors(nullptr);
    set_override_mode(was_lenient);
    // Errors in reading the files come first, then the disagreements between them.
    errors.insert(errors.end(), findings.begin(), findings.end());
    return errors;
}

int authck_main(int argc, char **argv) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Letters may be combined: "-av" passes, while "-", "-x" and a plain word print the usage
        // and give status 2.
        if (arg.size() < 2 || arg[0] != '-' || arg.find_first_not_of("avn", 1) != std::string::npos) {
            std::fprintf(stderr, "usage: authck [-a] [-v] [-n]\n");
            return 2;
        }
    }
    std::vector<std::string> findings = check_security_databases();
    for (const auto &f : findings)
        std::printf("%s\n", f.c_str());
    if (findings.empty())
        std::printf("authck: the security databases are consistent\n");
    std::fflush(stdout);
    // Status 1 means at least one finding was printed, 0 that there were none.
    return findings.empty() ? 0 : 1;
}
