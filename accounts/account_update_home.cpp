// An account's home: made with the start-up files of its shell class,
// refreshed, or moved, by the login-shell installer of the trusted
// computing base or, where the host may run without one, by the site's
// scripts, which run only when nobody but root or the host's builder could
// have changed them.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cstdio>
#include <string>
#include <vector>

#include "accounts/account_defaults.h"
#include "accounts/account_messages.h"
#include "accounts/account_update.h"
#include "platform/audit_records.h"
#include "platform/authorisation.h"
#include "platform/file_control.h"
#include "platform/host_fs.h"
#include "platform/protected_password.h"
#include "platform/security_db.h"
#include "platform/sys_path.h"
#include "seclayer/account_state.h"
#include "seclayer/child_settings.h"
#include "seclayer/creation_caches.h"
#include "seclayer/file_checks.h"
#include "seclayer/runcmd.h"
#include "seclayer/user_record.h"

namespace {

const char *useshell_path = "/tcb/lib/useshell";
const char *mkuser_dir = "/usr/lib/mkuser";
// Takes the place of a class name in the job's arguments when the account's shell belongs to no
// known class.
const char *unknown_class = "-u";

const char *text_of(const char *key) {
    return auth_text(key);
}

const char *text_and(char *buf, size_t len, const char *message, const char *subject) {
    std::snprintf(buf, len, "%s: %s", message, subject);
    return buf;
}

// The text has no leading zero: 0700 becomes "700".
std::string octal(int mode) {
    char text[16];
    std::snprintf(text, sizeof text, "%o", static_cast<unsigned>(mode));
    return text;
}

// "/home/x" gives "/home" and "/x" gives "/". A path without a slash comes back whole, which is
// why run_movehome tests for one first.
std::string parent_of(const std::string &path) {
    size_t slash = path.rfind('/');
    return slash == 0 ? "/" : path.substr(0, slash);
}

// What useshell does, and with what: its operation and the arguments after
// "--".
struct shell_job {
    const char *op; // "-c", "-s" or "-r"
    // For "-c" and "-s" the class comes first, then user, gid, home and modes; for "-r" the order
    // is user, new home, old home.
    std::vector<std::string> args;
};

// ---- running the installer -------------------------------------------------

// The child opens the subsystem authorisations for useshell to read and
// writes the descriptor's number into the argument kept for it.
std::string auth_file_real_path;
// This has to be static storage: argv points at it before the number is known, and the hook fills
// it in just before the program starts.
char useshell_fd_text[16];

void open_auth_file_for_useshell() {
    // Opened without O_CLOEXEC so that the descriptor survives into useshell. If the open fails,
    // the argument reads "-1".
    int fd = ::open(auth_file_real_path.c_str(), O_RDONLY);
    std::snprintf(useshell_fd_text, sizeof useshell_fd_text, "%d", fd);
}

// args is what the program receives, shown is what is displayed for it. The argv pointers refer to
// the strings in args, so args must not change until run_program returns. With a preexec hook,
// args needs a placeholder at index 2.
const char *run(const char *path, std::vector<std::string> &args, preexec_fn preexec,
                const std::vector<std::string> &shown, char *buf, size_t len) {
    std::vector<char *> argv, displayv;
    for (std::string &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    if (preexec)
        argv[2] = useshell_fd_text;
    for (const std::string &a : shown)
        displayv.push_back(const_cast<char *>(a.c_str()));
    displayv.push_back(nullptr);
    int status = run_program(RC_KEEP_EUID | RC_KEEP_EGID, path, argv.data(), wem_clean_env(), preexec,
                             displayv.data());
    return runcmd_text(status, buf, len);
}

const char *run_useshell(const shell_job &job, char *buf, size_t len) {
    int state = dac_file_state(useshell_path);
    // Any other state, including a missing File Control match, is audited and refused before
    // anything runs.
    if (state != DAC_MATCHES && state != DAC_EXCEEDS) {
        audit_lax_file(useshell_path,
                       auth_text("useshell-audit,shell,auth", "login shell installation utility"));
        return text_and(buf, len, text_of("integrity,shell,auth"), useshell_path);
    }
    // The empty string at index 2 is the placeholder that run replaces with the descriptor text
    // after "-t". The displayed command leaves both out.
    std::vector<std::string> args{useshell_path, "-t", "", job.op, "--"};
    std::vector<std::string> shown{"useshell", job.op, "--"};
    args.insert(args.end(), job.args.begin(), job.args.end());
    shown.insert(shown.end(), job.args.begin(), job.args.end());
    // Worked out before the child starts, so the hook has nothing to do but open the file and
    // format the number.
    auth_file_real_path = sys_path(subsystem_auth_path);
    return run(useshell_path, args, open_auth_file_for_useshell, shown, buf, len);
}

// ---- the site's scripts ---------------------------------------------------------

// The owner of the File Control database built the host; with root, the
// only one trusted with the scripts.
bool trusted_owner(uid_t uid) {
    struct stat db {};
    // If the database cannot be examined, root is the only owner accepted.
    return uid == 0 || (host_stat(find_auth_file(), &db) == 0 && uid == db.st_uid);
}

bool safe_component(const std::string &host_path, bool directory) {
    // Uses lstat, so a symbolic link is refused: it is neither a directory nor a regular file. A
    // directory that group or others may write is refused even if it has the sticky bit.
    struct stat st {};
    if (host_lstat(host_path, &st) != 0)
        return false;
    if (directory ? !S_ISDIR(st.st_mode) : !S_ISREG(st.st_mode))
        return false;
    return trusted_owner(st.st_uid) && !(st.st_mode & (S_IWGRP | S_IWOTH));
}

// The script may run: it matches its File Control entry, or it and every
// directory above it belong to root or the builder and only they may
// write them.
bool script_trusted(const std::string &script) {
    // A matching File Control entry decides alone, and the walk over the directories is skipped.
    int state = dac_file_state(script.c_str());
    if (state == DAC_MATCHES || state == DAC_EXCEEDS)
        return true;
    // For /usr/lib/mkuser/movehome the loop checks "/", "/usr", "/usr/lib" and "/usr/lib/mkuser";
    // the script itself is checked after it.
    for (size_t slash = 0; slash != std::string::npos; slash = script.find('/', slash + 1))
        if (!safe_component(slash == 0 ? "/" : script.substr(0, slash), true))
            return false;
    return safe_component(script, false);
}

const char *run_script(const std::string &script, std::vector<std::string> args, char *buf, size_t len) {
    // The checks take the script's host path, while the shell is given the path that sys_path
    // returns for it.
    if (!script_trusted(script)) {
        audit_lax_file(script.c_str(),
                       auth_text("useshell-audit,shell,auth", "login shell installation utility"));
        return text_and(buf, len, text_of("integrity,shell,auth"), script.c_str());
    }
    // "sh" becomes argv[0] and the script argv[1], ahead of the script's own arguments. No hook is
    // passed, so run leaves index 2 alone.
    args.insert(args.begin(), {"sh", sys_path(script)});
    std::vector<std::string> shown = args;
    shown[0] = "/bin/sh";
    return run("/bin/sh", args, nullptr, shown, buf, len);
}

// The fallback of "-c" and "-s": the class's initialisation script.
const char *run_init_script(const shell_job &job, char *buf, size_t len) {
    // The class picks the script and is not passed on to it: ksh selects
    // /usr/lib/mkuser/ksh/mkuser.init, and "-u" selects unknown.init. The remaining arguments keep
    // their order, so a creation job {ksh, x, 100, /home/x, 700, 600, 600} calls the script with x
    // 100 /home/x 700 600 600.
    const std::string &cls = job.args[0];
    const std::string script = cls == unknown_class ? std::string(mkuser_dir) + "/unknown.init"
                                                    : std::string(mkuser_dir) + "/" + cls + "/mkuser.init";
    std::vector<std::string> args;
    // A refresh is marked by a leading "-s"; a creation has no mark.
    if (job.op[1] == 's')
        args.push_back("-s");
    args.insert(args.end(), job.args.begin() + 1, job.args.end());
    return run_script(script, args, buf, len);
}

// The fallback of "-r": movehome renames on one file system and copies
// across two, and is told how much room there is.
const char *run_movehome(const std::string &user, const std::string &new_home, const std::string &old_home,
                         char *buf, size_t len) {
    const char *baddirs = text_of("baddirs,shell,auth");
    if (new_home.find('/') == std::string::npos)
        return rule_text(buf, len, baddirs);
    // The parent is examined in place of the new home, because the new directory will be made on
    // the parent's file system.
    const std::string parent = parent_of(new_home);
    struct stat old_st {
    }, parent_st{};
    struct statvfs fs {};
    if (host_stat(old_home, &old_st) != 0 || host_stat(parent, &parent_st) != 0 ||
        host_statvfs(parent, &fs) != 0)
        return rule_text(buf, len, baddirs);
    // Equal device numbers mean one file system, hence "-r" to rename; otherwise "-c" to copy. The
    // last two arguments are the blocks and inodes available to unprivileged users there.
    std::vector<std::string> args{old_st.st_dev == parent_st.st_dev ? "-r" : "-c",
                                  user,
                                  new_home,
                                  old_home,
                                  std::to_string(fs.f_bavail),
                                  std::to_string(fs.f_favail)};
    return run_script(std::string(mkuser_dir) + "/movehome", args, buf, len);
}

// Both conditions are needed: the host may run without the trusted computing base, and useshell is
// not there. A useshell that exists but fails its File Control check is refused by run_useshell
// and does not lead to the scripts.
bool use_fallback() {
    struct stat st {};
    return oktofaketcb() && host_lstat(useshell_path, &st) != 0;
}

// ---- the modes and the arguments --------------------------------------------------

int home_mode(const std::string &home, const shell_entry *cls) {
    // The first source that gives a mode wins: the shell class, the entry for the home's parent
    // directory, the home's File Control entry, the site's HOME_MODE, then 0700. A negative mode
    // in a class or a listed directory means none was given.
    if (cls && cls->home_mode >= 0)
        return cls->home_mode;
    if (const home_entry *listed = home_lookup(parent_of(home).c_str()); listed && listed->mode >= 0)
        return listed->mode;
    // The mask keeps the permission, set-id and sticky bits and drops the file type.
    if (const prfi_entry *fc = getprfinam(home.c_str()); fc && (fc->flags & FI_MODE))
        return static_cast<int>(fc->mode & 07777);
    if (account_defaults.present & AD_HOME_MODE)
        return static_cast<int>(account_defaults.home_mode);
    return 0700;
}

const char *set_up_home(const user_rec *user, const shell_entry *cls, const char *op, char *buf, size_t len) {
    const std::string &home = user->pw.home;
    // If File Control lists the home path as something other than a directory, the job is refused
    // before any program starts.
    if (const prfi_entry *fc = getprfinam(home.c_str()); fc && (fc->flags & FI_TYPE) && fc->type != 'd')
        return text_and(buf, len, text_of("notadir,shell,auth"), home.c_str());
    const std::string profile = octal(cls && cls->prof_mode >= 0 ? cls->prof_mode : 0600);
    shell_job job{op,
                  {cls ? cls->name : unknown_class, user->name, std::to_string(user->pw.gid.value), home}};
    // Only a creation passes the home and mail modes, and they go before the profile mode. A
    // refresh therefore sends class, user, gid, home and profile mode.
    if (op[1] == 'c') {
        job.args.push_back(octal(home_mode(home, cls)));
        job.args.push_back(octal(cls && cls->mail_mode >= 0 ? cls->mail_mode : 0600));
    }
    job.args.push_back(profile);
    return use_fallback() ? run_init_script(job, buf, len) : run_useshell(job, buf, len);
}

const char *move_home_directory(const user_rec *user, const char *old_home, char *buf, size_t len) {
    // old_home becomes a std::string on either path, so it must not be null.
    if (use_fallback())
        return run_movehome(user->name, user->pw.home, old_home, buf, len);
    return run_useshell({"-r", {user->name, user->pw.home, old_home}}, buf, len);
}

// The flag alone is not enough: a new entry carries PW2_LOCK with the value false.
bool locked_by_administrator(const prpw_entry &e) {
    return (e.own_flags.w2 & PW2_LOCK) && e.own.locked;
}

} // namespace

const char *install_shell_files(const user_rec *user, const shell_entry *shell_class, char *buf, size_t len) {
    return set_up_home(user, shell_class, "-c", buf, len);
}

const char *refresh_shell_files(const user_rec *user, const shell_entry *shell_class, char *buf, size_t len) {
    return set_up_home(user, shell_class, "-s", buf, len);
}

// Locks the account in its protected entry, moves the directory, reloads the record and takes the
// lock off again. An account that was already locked is moved without those extra steps.
const char *move_home(user_rec **user_ref, const char *old_home, char *buf, size_t len) {
    user_rec *user = *user_ref;
    const prpw_entry *root = getprpwnam("root");
    // Tested before the lock is written, so this refusal leaves the account unchanged.
    if (!root || !user_has_auth(root, "mem"))
        return rule_text(buf, len, text_of("nomempriv,home,auth"));

    const bool was_locked = locked_by_administrator(user->prpw);
    // Value and presence bit are both remembered. An account without a lock field gets the bit
    // cleared again and does not end up with an explicit "not locked".
    const bool lock_was_given = user->prpw.own_flags.w2 & PW2_LOCK, lock_was = user->prpw.own.locked;
    // Takes the record as a parameter because the one to restore after the move is the reloaded
    // record, not the one locked here.
    auto restore_lock = [&](user_rec *rec) {
        rec->prpw.own.locked = lock_was;
        if (lock_was_given)
            rec->prpw.own_flags.w2 |= PW2_LOCK;
        else
            rec->prpw.own_flags.w2 &= ~PW2_LOCK;
    };
    if (!was_locked) {
        user->prpw.own.locked = true;
        user->prpw.own_flags.w2 |= PW2_LOCK;
        // A lock that was never written must not stay in the record, or a
        // later write would lock the account for good.
        if (const char *problem = update_prpw(
                user,
                auth_text("templock-audit,home,auth",
                          "Successful update of protected password entry to apply temporary lock"),
                buf, len)) {
            restore_lock(user);
            return problem;
        }
    }

    // The result is kept and not returned at once, since the temporary lock must come off even
    // when the move failed.
    const char *moved = move_home_directory(user, old_home, buf, len);
    // An existing lock stays in place, so there is nothing to undo, and the record is not
    // reloaded.
    if (was_locked)
        return moved;

    // A buffer of its own, because buf may already hold the message about the failed move.
    char unlock_buf[1024];
    const char *unlocked = reload_a_user_account(user_ref, unlock_buf, sizeof unlock_buf);
    // A successful reload has freed the record user pointed to; after a failed one *user_ref is
    // still the old record.
    user = *user_ref;
    if (!unlocked) {
        // The lock is taken off only if the reloaded entry still has it. If it vanished during the
        // move, that is audited as a security failure, but unlocked stays null and the result of
        // the move stands.
        if (locked_by_administrator(user->prpw)) {
            restore_lock(user);
            unlocked = update_prpw(
                user,
                auth_text("tempunlock-audit,home,auth",
                          "Successful update of protected password entry to remove temporary lock"),
                unlock_buf, sizeof unlock_buf);
        } else {
            sa_audit_security_failure(
                14, 0, 0, user->name.c_str(),
                auth_text("tempnolock-audit,home,auth",
                          "Temporary account lock disappear while home directory being moved"));
        }
    }
    // The move's own failure is reported ahead of a problem with unlocking.
    if (moved)
        return moved;
    // The unlock message may lie in the local unlock_buf, so it is copied into the caller's buffer
    // before returning.
    return unlocked ? rule_text(buf, len, unlocked) : nullptr;
}
