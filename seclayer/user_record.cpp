/*
 * Joins the password entry and the protected password entry of an account into one allocated
 * record. The lookups fetch one entry, the user_from_ functions look for its partner and copy both
 * in, and user_fillin then derives state, uid and name from the parts present. The later queries
 * go by that state, since a part that was not found still holds cleared or default values. The
 * caller owns each returned record and releases it with user_free.
 */
#include "seclayer/user_record.h"

#include <cstring>
#include <new>
#include <optional>

#include "framework/app_start.h"
#include "framework/debug_log.h"
#include "platform/nis.h"
#include "platform/system_defaults.h"
#include "seclayer/account_state.h"
#include "seclayer/diagnostics.h"
#include "seclayer/msgfile.h"
#include "seclayer/runcmd.h"

namespace {

struct state_row {
    const char *key;
    int flags;
};
// Indexed by the state code, so the rows must stay in the order of the US_ constants, from US_NONE
// (0) to US_MEM (5).
const state_row state_rows[] = {
    {"none,user,wem", 12},   {"passwd,user,wem", 14}, {"prpwd,user,wem", 12},
    {"exists,user,wem", 12}, {"bad,user,wem", 14},    {"mem,user,wem", 6},
};
constexpr int state_count = sizeof state_rows / sizeof state_rows[0];

// A record to hand out, or null: a failed allocation is the caller's
// state 5, never an exception through the interface.
user_rec *new_record() {
    return new (std::nothrow) user_rec;
}

// Which parts a record holds, for user_fillin.
int parts_of(bool has_pw, bool has_prpw) {
    return (has_pw ? 1 : 0) | (has_prpw ? 2 : 0);
}

// The record's identity goes to the debug log; its encrypted password
// never does.
void log_record(const char *how, const user_rec *rec) {
    if (!ap_debug_flag)
        return;
    dbg_printf("%s: name=%s uid=%ld state=%d\n", how, rec->name.c_str(),
               rec->uid == UNKNOWN_UID ? -1L : static_cast<long>(rec->uid), rec->state);
}

} // namespace

void user_copy_passwd(user_rec *rec, const passwd_entry *pw) {
    rec->pw = pw ? *pw : passwd_entry{};
}

void user_copy_prpw(user_rec *rec, const prpw_entry *prpw) {
    if (prpw) {
        rec->prpw = *prpw;
        return;
    }
    // The own part is emptied first, so no value of an earlier entry survives; the defaults are
    // then read into the separate dflt part.
    rec->prpw = prpw_entry{};
    if (agetdefault())
        read_pw_fields(&rec->prpw.dflt, &rec->prpw.dflt_flags);
}

// The parts named in the argument must already be copied in, because the identity is read from
// them. A value outside 0 to 3 goes to diag_fatal.
void user_fillin(user_rec *rec, int which) {
    switch (which) {
    case 0:
    case 1:
        // Both cases lack a protected entry and share its clearing; only case 0 also drops the
        // password part and the network mark.
        if (which == 0)
            user_copy_passwd(rec, nullptr);
        user_copy_prpw(rec, nullptr);
        rec->uid = which == 1 && rec->pw.uid.known ? rec->pw.uid.value : UNKNOWN_UID;
        rec->name = which == 1 ? rec->pw.name : std::string();
        if (which == 0)
            rec->nis = false;
        rec->state = which == 0 ? US_NONE : US_PASSWD;
        return;
    case 2: {
        user_copy_passwd(rec, nullptr);
        // The uid and name count only when their flag bits are set; otherwise the fields hold
        // nothing the entry has given.
        const pw_flags &f = rec->prpw.own_flags;
        rec->uid = (f.w1 & PW1_UID) ? rec->prpw.own.uid : UNKNOWN_UID;
        rec->name = (f.w1 & PW1_NAME) ? rec->prpw.own.name : std::string();
        rec->state = US_PRPWD;
        return;
    }
    case 3: {
        // The password entry supplies the identity even when the two disagree: jo with uid 200
        // there and uid 201 in the protected entry gives uid 200 and US_BAD.
        rec->uid = rec->pw.uid.known ? rec->pw.uid.value : UNKNOWN_UID;
        rec->name = rec->pw.name;
        const pw_flags &f = rec->prpw.own_flags;
        bool agree = (f.w1 & PW1_UID) && (f.w1 & PW1_NAME) && rec->pw.uid.known &&
                     rec->prpw.own.uid == rec->pw.uid.value && rec->prpw.own.name == rec->pw.name;
        rec->state = agree ? US_EXISTS : US_BAD;
        return;
    }
    default:
        diag_fatal("user_fillin s.n.h. (flags = %u)", static_cast<unsigned>(which));
    }
}

user_rec *user_from_passwd(const passwd_entry *pw) {
    user_rec *rec = new_record();
    if (!rec)
        return nullptr;
    if (!pw) {
        user_fillin(rec, 0);
        return rec;
    }
    user_copy_passwd(rec, pw);
    // The partner is looked up by name alone; a differing uid does not prevent the join but shows
    // up as US_BAD.
    const prpw_entry *prpw = getprpwnam(pw->name.c_str());
    if (prpw)
        user_copy_prpw(rec, prpw);
    user_fillin(rec, parts_of(true, prpw != nullptr));
    return rec;
}

user_rec *user_from_prpw(const prpw_entry *prpw) {
    user_rec *rec = new_record();
    if (!rec)
        return nullptr;
    if (!prpw) {
        user_fillin(rec, 0);
        return rec;
    }
    user_copy_prpw(rec, prpw);
    std::optional<passwd_entry> pw;
    // Without a uid the protected entry cannot be matched to an account.
    if (prpw->own_flags.w1 & PW1_UID) {
        pw = pw_by_uid(prpw->own.uid);
        // The name is tried only when no account has the uid. A pair joined this way still has to
        // agree on the uid in user_fillin to become US_EXISTS.
        if (!pw && (prpw->own_flags.w1 & PW1_NAME))
            pw = pw_by_name(prpw->own.name);
    }
    if (pw)
        user_copy_passwd(rec, &*pw);
    user_fillin(rec, parts_of(pw.has_value(), true));
    return rec;
}

user_rec *user_by_name(const char *name) {
    if (!name)
        name = "";
    user_rec *rec = nullptr;
    if (std::optional<passwd_entry> pw = pw_by_name(name)) {
        rec = user_from_passwd(&*pw);
        if (rec)
            rec->nis = pf_is_nis_user(name);
    } else {
        // The protected entry can lead to an account of another name. If jo has no password entry
        // but its protected entry sets uid 200, which belongs to al, the record is named al and
        // its state is US_BAD.
        rec = user_from_prpw(getprpwnam(name));
    }
    if (!rec)
        return nullptr;
    if (rec->name.empty())
        rec->name = name;
    log_record("user_by_name", rec);
    return rec;
}

user_rec *user_by_uid(uid_t uid) {
    std::optional<passwd_entry> pw = pw_by_uid(uid);
    user_rec *rec = user_from_passwd(pw ? &*pw : nullptr);
    if (!rec)
        return nullptr;
    // Set after user_from_passwd, which does not determine the network mark itself.
    rec->nis = pw && pf_is_nis_user(pw->name.c_str());
    if (rec->uid == UNKNOWN_UID)
        rec->uid = uid;
    log_record("user_by_uid", rec);
    return rec;
}

void user_free(user_rec *rec) {
    delete rec;
}

int user_state(const user_rec *rec) {
    return rec ? rec->state : US_MEM;
}

int user_name_state(const char *name) {
    user_rec *rec = user_by_name(name);
    // A failed allocation arrives here as null and becomes US_MEM, so the caller gets a state code
    // in that case too.
    int state = user_state(rec);
    user_free(rec);
    return state;
}

mf_msg *user_state_text(int code, int *flags) {
    bool known = code >= 0 && code < state_count;
    // Codes outside the table get flags 6, the same as the US_MEM row.
    if (flags)
        *flags = known ? state_rows[code].flags : 6;
    return known ? mf_kept_msg(state_rows[code].key)
                 : mf_kept_msg("unknown,user,wem", "Internal error - unknown user state");
}

int user_type(const user_rec *rec) {
    // A US_PASSWD record also carries the system defaults, but it gives -1 here because it has no
    // protected entry of its own.
    if (!rec || (rec->state != US_PRPWD && rec->state != US_EXISTS && rec->state != US_BAD))
        return -1;
    const prpw_entry &e = rec->prpw;
    int type = (e.own_flags.w1 & PW1_TYPE) ? utype_of_mask(e.own.type) : -1;
    // The default is used both when the account sets no type and when utype_of_mask finds none in
    // the type it sets.
    if (type < 0 && (e.dflt_flags.w1 & PW1_TYPE))
        type = utype_of_mask(e.dflt.type);
    return type;
}

int user_is_retired(const user_rec *rec) {
    return user_type(rec) == UT_RETIRED;
}

gid_t user_gid(const user_rec *rec) {
    if (!rec || (rec->state != US_PASSWD && rec->state != US_EXISTS && rec->state != US_BAD) ||
        !rec->pw.gid.known)
        return UNKNOWN_GID;
    return rec->pw.gid.value;
}

int user_is_nis(const user_rec *rec) {
    return rec && rec->nis;
}

const char *change_password(const user_rec *rec, char *buffer, size_t size) {
    // For any other state the program is not run and the caller gets an explanation instead. With
    // size 0 the buffer is returned untouched.
    if (user_state(rec) != US_EXISTS) {
        if (size > 0) {
            std::strncpy(buffer, mf_kept_text("state,passwd,user"), size - 1);
            // strncpy leaves out the terminator when the text fills the space, so the last byte is
            // set by hand.
            buffer[size - 1] = '\0';
        }
        return buffer;
    }
    // The argument vector needs writable characters, which the const record cannot supply, hence
    // the local copy.
    std::string name = rec->name;
    char program[] = "passwd";
    char *argv[] = {program, name.data(), nullptr};
    int status = run_program(0, "/bin/passwd", argv, nullptr, nullptr, nullptr);
    return runcmd_text(status, buffer, size);
}
