// The account update sequence: which stores a record needs, the checks made
// before anything is written, and the order in which the stores are
// written; and loading an account again after a change.
#include "accounts/account_update.h"

#include <string>

#include "accounts/account_messages.h"
#include "accounts/control_rules.h"
#include "accounts/identity_rules.h"
#include "platform/audit_records.h"
#include "seclayer/account_state.h"
#include "seclayer/creation_caches.h"
#include "seclayer/diagnostics.h"
#include "seclayer/layer_messages.h"
#include "seclayer/msgfile.h"
#include "seclayer/plist.h"
#include "seclayer/user_record.h"

user_rec *current_user = nullptr;

namespace {

// These values index chkset, so both lists must keep the same order.
enum chkset_row { MKPWD_AUDIT, PWDOK_AUDIT, MKPRPW_AUDIT, MKSUBSYS_AUDIT, NIS_HOME };
mftab chkset[] = {
    {"mkpwd-audit,chkset,auth"},    {"pwdok-audit,chkset,auth"}, {"mkprpw-audit,chkset,auth"},
    {"mksubsys-audit,chkset,auth"}, {"NIS-home,chkset,auth"},
};

const char *chkset_text(chkset_row row) {
    // The static initialiser loads the whole table on the first call and is skipped on later ones.
    static const bool loaded = (mftab_load(chkset, static_cast<int>(std::size(chkset))), true);
    (void)loaded;
    return mftab_text(chkset[row]);
}

// Builds the message key from the short name, so "notype" becomes "notype,utype,auth", and copies
// the text found into buf.
const char *utype_refusal(const char *message, char *buf, size_t len) {
    return rule_text(buf, len, auth_text((std::string(message) + ",utype,auth").c_str()));
}

// The user type and the owner must agree with each other and with the uid.
const char *check_user_type(const user_rec *user, char *buf, size_t len) {
    const prpw_entry &e = user->prpw;
    // A value in own counts only when its presence bit in own_flags is set, so an absent type is
    // refused before e.own.type is read.
    if (!(e.own_flags.w1 & PW1_TYPE))
        return utype_refusal("notype", buf, len);
    const int type = utype_of_mask(e.own.type);
    // An owner that is present but empty counts as no owner.
    const bool has_owner = (e.own_flags.w1 & PW1_OWNER) && !e.own.owner.empty();
    if (type < 0 || type > UT_RETIRED)
        return utype_refusal("invalid", buf, len);
    if (type == UT_ROOT && user->uid != 0)
        return utype_refusal("superuser", buf, len);
    // This relies on the numeric order of the types: those up to and including UT_PSEUDO must have
    // an owner.
    if (type <= UT_PSEUDO && !has_owner)
        return utype_refusal("needowner", buf, len);
    if (type == UT_GENERAL && has_owner)
        return utype_refusal("accountable", buf, len);
    if (type == UT_RETIRED)
        return utype_refusal("cantchange", buf, len);
    // Together with the UT_ROOT test above, this ties uid 0 and UT_ROOT to each other in both
    // directions. A UT_GENERAL record with uid 0 and no owner passes the earlier tests and is
    // refused here.
    if (user->uid == 0 && type != UT_ROOT)
        return utype_refusal("uidzero", buf, len);
    return nullptr;
}

const char *check_home(const user_rec *user, int flags, const char *old_home, char *buf, size_t len) {
    const char *home = user->pw.home.c_str();
    // Creating and moving exclude each other, so both bits together reach the fatal default. With
    // neither bit, the home must pass check_home_existing only if start-up files are to be
    // refreshed; otherwise check_home_any decides.
    switch (flags & UF_HOME_BITS) {
    case 0:
        return flags & UF_SHELL_FILES ? check_home_existing(user, home, buf, len)
                                      : check_home_any(user, home, buf, len);
    case UF_MAKE_HOME:
        return check_home_new(user, home, buf, len);
    case UF_MOVE_HOME:
        if (const char *problem = check_home_new(user, home, buf, len))
            return problem;
        return check_home_move_source(user, old_home ? old_home : "", buf, len);
    default:
        diag_fatal("write_current_user s.n.h. (step 4)");
    }
}

// A new protected entry starts locked against every password: no one can
// log in until a password is set.
void initialise_new_prpw(user_rec *user) {
    prpw_entry &e = user->prpw;
    e.own.password = "*";
    e.own_flags.w1 |= PW1_PASSWORD;
    // The lock is stored as present and false: it is the password "*" that keeps logins out, not
    // the administrator's lock that move_home looks at.
    e.own.locked = false;
    e.own_flags.w2 |= PW2_LOCK;
    e.own.pw_changer = user->uid;
    e.own_flags.w1 |= PW1_PWCHANGER;
}

const char *write_subsys_auths(user_rec *user, int flags, char *buf, size_t len) {
    plist *names = nullptr;
    // names stays null when the account has no command-authorisation mask, and update_subsys_auths
    // then uses the defaults. A null from auth_names is a failure and must not be mistaken for
    // that case.
    if (user->prpw.own_flags.w1 & PW1_CMDAUTHS) {
        names = auth_names(user->prpw.own.cmd_auths);
        if (!names)
            return rule_text(buf, len, auth_text("failed,upd_subsys,auth"));
    }
    const char *text = flags & UF_NEW_PRPW ? chkset_text(MKSUBSYS_AUDIT) : auth_std.subsysok_audit;
    const char *result = update_subsys_auths(user, names, text, buf, len);
    // The list belongs to this function and is freed whether or not the update succeeded.
    plist_free(names);
    return result;
}

// Everything up to and including /etc/passwd, where a failure puts a shell
// class name back so that a retry starts from the class again.
const char *check_and_write_passwd(user_rec *user, int flags, const char *old_home, char *buf, size_t len) {
    if (const char *problem = check_record_shell(user, buf, len))
        return problem;
    if (const char *problem = check_user_type(user, buf, len))
        return problem;
    if (const char *problem = check_home(user, flags, old_home, buf, len))
        return problem;
    // This check can create the directory, so it follows the checks of shell, type and home; a
    // record they refuse leaves no directory behind.
    if (const char *problem = check_auth_dir(user, buf, len))
        return problem;
    // An NIS account passes the same checks, but its entry is not written to the local file.
    if ((flags & UF_PASSWD) && !user_is_nis(user))
        return update_passwd(user, chkset_text(flags & UF_NEW_PASSWD ? MKPWD_AUDIT : PWDOK_AUDIT), buf, len);
    return nullptr;
}

} // namespace

int required_for_current_user() {
    switch (user_state(current_user)) {
    case US_NONE:
        return UF_NEW_ENTRIES;
    case US_PASSWD:
        return UF_NEW_PRPW;
    case US_PRPWD:
        return UF_NEW_PASSWD | UF_NEW_GROUPS;
    case US_EXISTS:
        return 0;
    // A corrupt record or one that ran out of memory matches no set of creation bits, so it stops
    // the run here.
    default:
        diag_fatal("required_for_current_user s.n.h.");
    }
}

// Widens the flags first, then runs the checks, then writes the stores one after another. The
// first failure returns at once and earlier writes are not undone, so a retry relies on the
// record's advanced state.
const char *write_current_user(int flags, plist *groups, const char *old_home, char *buf, size_t len) {
    user_rec *user = current_user;
    const bool nis = user_is_nis(user);

    // Granting is asked for every account, new ones included.
    if (grant_group_auths(user, groups) > 0 || (flags & UF_NEW_PRPW))
        flags |= UF_PRPW | UF_SUBSYS;
    if (flags & UF_SUBSYS)
        flags |= UF_PRPW;
    if (flags & UF_NEW_PASSWD)
        flags |= UF_PASSWD;
    if ((flags & UF_HOME_BITS) == UF_MAKE_HOME)
        flags |= UF_SHELL_FILES;
    // With the widening complete, a new account with a new home goes from 0x3c0 (0x1c0 for the new
    // entries, 0x200 for the home) to 0x3df: every store is selected.
    if (flags & UF_NEW_GROUPS)
        flags |= UF_GROUPS;

    // The shell field may hold a shell class name. set_shell puts the class's real shell in its
    // place, so the name is copied first for the failure path, and /etc/passwd has to be written
    // because the field changed.
    const shell_entry *shell_class = shell_lookup(user->pw.shell.c_str());
    const std::string class_name = user->pw.shell;
    if (shell_class) {
        set_shell(user, shell_class->shell.c_str(), buf, len);
        flags |= UF_PASSWD;
    }
    if (const char *problem = check_and_write_passwd(user, flags, old_home, buf, len)) {
        if (shell_class)
            user->pw.shell = class_name;
        return problem;
    }

    if ((flags & UF_PRPW) && !nis) {
        // The starting password and lock values must be in the record before update_prpw writes
        // it.
        if (flags & UF_NEW_PRPW)
            initialise_new_prpw(user);
        const char *text = flags & UF_NEW_PRPW ? chkset_text(MKPRPW_AUDIT) : auth_std.prpwok_audit;
        if (const char *problem = update_prpw(user, text, buf, len))
            return problem;
    }
    // Unlike the protected entry and the authorisations, the group memberships are written for NIS
    // accounts too.
    if (flags & UF_GROUPS)
        if (const char *problem = update_group_members(user->name.c_str(), groups, buf, len))
            return problem;
    if ((flags & UF_SUBSYS) && !nis)
        if (const char *problem = write_subsys_auths(user, flags, buf, len))
            return problem;

    // The home comes last because the installer is given the account's name and gid, and a move
    // locks and reloads the account through its protected entry.
    switch (flags & UF_HOME_BITS) {
    case UF_MAKE_HOME:
        return install_shell_files(user, shell_class, buf, len);
    case UF_MOVE_HOME:
        // The home of an NIS account is not moved: the user sees a message, and the sequence still
        // counts as successful.
        if (nis) {
            show_message(MSG_BEEP, "%s", chkset_text(NIS_HOME));
            return nullptr;
        }
        if (const char *problem = move_home(&current_user, old_home, buf, len))
            return problem;
        // move_home may have freed the old record and put a reloaded one in current_user, so the
        // local pointer must be taken again before the refresh below.
        user = current_user;
        break;
    case 0:
        break;
    default:
        diag_fatal("write_current_user s.n.h. (step 10)");
    }
    if ((flags & UF_SHELL_FILES) && !nis)
        return refresh_shell_files(user, shell_class, buf, len);
    return nullptr;
}

const char *reload_a_user_account(user_rec **ref, char *buf, size_t len) {
    // The name is copied because the old record, which owns it, is freed further down.
    const std::string name = (*ref)->name.substr(0, USER_NAME_MAX);
    user_rec *fresh = user_by_name(name.c_str());
    const char *problem = nullptr;
    int code = 0;
    switch (int state = user_state(fresh)) {
    case US_NONE:
        problem = "missing,user,auth", code = 12;
        break;
    case US_PASSWD:
        problem = "passwdonly,user,auth", code = 14;
        break;
    case US_PRPWD:
        problem = "prpwdonly,user,auth", code = 12;
        break;
    case US_BAD:
        problem = "corrupt,user,auth", code = 14;
        break;
    case US_MEM:
        sa_audit_no_resource(name.c_str(), 6, auth_std.alloc_audit);
        return rule_text(buf, len, auth_text("nomem,user,auth"));
    case US_EXISTS:
        // A retired account is whole but still refused. Its code stays 0, so no security failure
        // is audited for it.
        if (user_is_retired(fresh))
            problem = "retired,user,auth";
        break;
    default:
        diag_fatal("reload_a_user_account s.n.h. (sts = %d)", state);
    }
    // The fresh record is dropped and *ref keeps the old one. The text goes into buf before the
    // audit call because the audit record carries it.
    if (problem) {
        user_free(fresh);
        rule_text(buf, len, auth_text(problem));
        if (code)
            sa_audit_security_failure(code, 0, 0, name.c_str(), buf);
        return buf;
    }
    // The old record is released only now that the new one has passed; pointers the caller took
    // from the old record are invalid from here on.
    user_free(*ref);
    *ref = fresh;
    return nullptr;
}

// Passing the address of current_user lets a successful reload replace the global itself.
const char *reload_current_user(char *buf, size_t len) {
    return reload_a_user_account(&current_user, buf, len);
}
