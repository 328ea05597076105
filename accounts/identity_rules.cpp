/*
 * Judges the identity values of an account (names, ids, home path, shell, comment, nice value,
 * owner, type) and stores accepted ones in a user record. A name is looked up and a list of small
 * check functions is run over the record; their messages gather in a plist, which becomes a
 * name_verdict that the judge_ functions hand back and the check_ functions also show. Other
 * values go through functions that leave a text in the caller's buffer when they refuse. The table
 * at the end pairs a check with a setter for each identity field. The setters repeat only part of
 * the checking, so the check has to run first.
 */
#include "accounts/identity_rules.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "accounts/account_defaults.h"
#include "accounts/account_messages.h"
#include "accounts/group_fields.h"
#include "platform/audit_records.h"
#include "platform/file_control.h"
#include "platform/protected_password.h"
#include "platform/sys_path.h"
#include "seclayer/account_state.h"
#include "seclayer/creation_caches.h"
#include "seclayer/diagnostics.h"
#include "seclayer/layer_messages.h"
#include "seclayer/msgfile.h"
#include "seclayer/plist.h"
#include "seclayer/text_utils.h"

namespace {

// Ties a list to its scope, so judge_name can return from several places without a free at each.
struct plist_deleter {
    void operator()(plist *l) const { plist_free(l); }
};
using plist_ptr = std::unique_ptr<plist, plist_deleter>;

void push_text(plist *messages, const char *key) {
    plist_push_msg(messages, nullptr, key);
}

// Writes each message from `first` on as a failure audit record of `object`.
void audit_messages(plist *messages, int first, int code, const char *object) {
    // A negative `first` ends the loop before its first pass, so nothing is audited.
    for (int i = first; first >= 0 && i < plist_count(messages); ++i) {
        auto *msg = static_cast<mf_msg *>(plist_get(messages, i));
        // A message without text still gets its record, with an empty text, so the number of
        // records matches the number of messages.
        sa_audit_security_failure(code, 0, 0, object, msg && msg->text ? msg->text : "");
    }
}

// Copies the texts, so they stay usable after the list is freed; entries without text are left
// out.
std::vector<std::string> texts_of(plist *messages) {
    std::vector<std::string> texts;
    for (char *text : plist_to_array(messages))
        if (text)
            texts.emplace_back(text);
    return texts;
}

// A verdict shown in a box titled `title`, headed "<message>: <name>".
void box_verdict(name_verdict &v, const char *title, const char *key, const char *name, plist *messages,
                 bool refused) {
    // Only the title is kept as a borrowed pointer and has to outlive the verdict. Heading and
    // reasons are copies, which matters because judge_name frees `messages` when it returns.
    v.refused = refused;
    v.title = title;
    v.heading = std::string(auth_text(key)) + ": " + name;
    v.reasons = texts_of(messages);
}

// The null title is the mark by which show_verdict picks the message line instead of a box.
// Reasons are cleared because a single line has no room for them.
void line_verdict(name_verdict &v, const char *text) {
    v.refused = true;
    v.title = nullptr;
    v.heading = text;
    v.reasons.clear();
}

void show_verdict(const name_verdict &v) {
    if (!v.title) {
        // A name that passed without a caution has neither title nor heading, and then nothing is
        // shown.
        if (!v.heading.empty())
            show_message(MSG_BEEP, "%s", v.heading.c_str());
        return;
    }
    // The pointers borrow from v.reasons, so the array is good only while the verdict is
    // unchanged. The null added last marks its end, as no count is passed on.
    std::vector<const char *> lines;
    for (const auto &r : v.reasons)
        lines.push_back(r.c_str());
    lines.push_back(nullptr);
    warn_box(lines.data(), v.title, 0, "%s\n", v.heading.c_str());
}

// Runs a check list: the number of rejections and cautions.
template <typename Rec, typename Fn>
void run_checks(const Rec *rec, const Fn *checks, plist *messages, int &rejects, int &cautions,
                const char *routine) {
    // A null list counts as a list without checks. The loop goes on after a rejection, so the user
    // sees all the reasons in one box and not one per attempt.
    for (; checks && *checks; ++checks) {
        switch ((*checks)(rec, messages)) {
        case CHECK_PASS:
            break;
        case CHECK_REJECT:
            ++rejects;
            break;
        case CHECK_CAUTION:
            ++cautions;
            break;
        // A check may return only the three CHECK_ values; another value is a programming error
        // and not a verdict on the name.
        default:
            diag_fatal("%s s.n.h.", routine);
        }
    }
}

bool blank(const char *text) {
    return str_is_blank(text);
}

// Returns the bits check_uname found, after adding one heading message and then the texts of the
// bits. A bad name on an account that exists gets a stronger heading and is audited; on a new name
// it is only reported.
int name_bits(const user_rec *rec, plist *messages) {
    int bits = check_uname(rec->name.c_str());
    if (!bits)
        return 0;
    bool exists = rec->state != US_NONE;
    // Taken before the heading is pushed, so it is the heading's own index. With 2 messages
    // already in the list the heading lands at index 2 and the audit starts at 3, leaving out the
    // heading and what earlier checks added.
    int first = plist_count(messages);
    push_text(messages, exists ? "verybad,uname,auth" : "invalid,uname,auth");
    uname_errors(messages, bits);
    if (exists)
        audit_messages(messages, first + 1, 12, rec->name.c_str());
    return bits;
}

// Works as name_bits does for users, except that a name starting with "+" or "-" marks an NIS
// entry and is not held to the naming rules. An empty name is no problem here: its first character
// reads as the terminator.
int group_bits(const group_record *rec, plist *messages) {
    if (rec->name[0] == '+' || rec->name[0] == '-')
        return 0;
    int bits = check_gname(rec->name.c_str());
    if (!bits)
        return 0;
    bool exists = rec->gid != UNKNOWN_GID;
    int first = plist_count(messages);
    push_text(messages, exists ? "verybad,gname,auth" : "invalid,gname,auth");
    gname_errors(messages, bits);
    if (exists)
        audit_messages(messages, first + 1, 13, rec->name.c_str());
    return bits;
}

// Passes one wanted state and turns any other into a message. `caution_states` is a bit mask
// indexed by state: a state whose bit is set gives a caution, the rest give a rejection.
int state_check(const user_rec *rec, plist *messages, int pass_state, int caution_states) {
    int state = user_state(rec);
    if (state == pass_state)
        return CHECK_PASS;
    plist_push(messages, user_state_text(state, nullptr));
    return (caution_states >> state) & 1 ? CHECK_CAUTION : CHECK_REJECT;
}

// What differs between the user-name and the group-name check.
template <typename Rec> struct name_kind {
    // Both tables of this type are filled by position, so a change of order here must be repeated
    // in judge_user_name and judge_group_name.
    const char *enter, *illegal, *reject, *caution, *chk_audit, *chk_audit_default, *routine;
    int (*bit_texts)(plist *messages, int bits);
    // Must return a record even for a name nobody has. Null is reported as a failed allocation,
    // and whether the name exists is left to checks such as user_must_exist.
    Rec *(*lookup)(const char *name);
    void (*release)(Rec *rec);
};

// Gives the two-argument group_lookup the one-argument form that name_kind::lookup needs.
group_record *lookup_group(const char *name) {
    return group_lookup(name, nullptr);
}

// A blank name gets the prompt; a name with `illegal` bits is refused with
// their texts; else the record is looked up and the list run over it.
template <typename Rec, typename Fn>
Rec *judge_name(const name_kind<Rec> &kind, const char *name, const char *prompt, const Fn *checks,
                name_verdict &v, int illegal) {
    // Clears what an earlier call may have left, so a clean pass is seen as one by show_verdict.
    v = {};
    if (blank(name)) {
        line_verdict(v, prompt ? prompt : auth_text(kind.enter));
        return nullptr;
    }
    // Decided before the lookup, so a name with such bits never reaches it or the check list.
    if (illegal) {
        plist_ptr texts(plist_new_msgs(8, 4));
        kind.bit_texts(texts.get(), illegal);
        box_verdict(v, auth_text("ERROR,*,wem"), kind.illegal, name, texts.get(), true);
        return nullptr;
    }
    Rec *rec = kind.lookup(name);
    if (!rec) {
        sa_audit_no_resource(name, 6, auth_text(kind.chk_audit, kind.chk_audit_default));
        line_verdict(v, auth_std.allocfailed);
        return nullptr;
    }
    plist_ptr messages(plist_new_msgs(8, 4));
    int rejects = 0, cautions = 0;
    run_checks(rec, checks, messages.get(), rejects, cautions, kind.routine);
    // A rejection outweighs cautions: with 1 rejection and 2 cautions the box is an error and
    // lists the messages of all three. Messages from checks that passed, such as uname_bits_note,
    // do not open a box by themselves; they appear only when another check objects.
    if (rejects || cautions)
        box_verdict(v, auth_text(rejects ? "ERROR,*,wem" : "WARNING,*,wem"),
                    rejects ? kind.reject : kind.caution, name, messages.get(), rejects > 0);
    // A refused record is released here. With a pass or a caution it goes to the caller, who must
    // free it.
    if (rejects) {
        kind.release(rec);
        return nullptr;
    }
    return rec;
}

} // namespace

// ---- user names ---------------------------------------------------------------

int uname_bits_reject(const user_rec *rec, plist *messages) {
    return name_bits(rec, messages) ? CHECK_REJECT : CHECK_PASS;
}

// Runs name_bits for its messages and audit records and drops the result, so an existing account
// with a badly formed name can still be selected.
int uname_bits_note(const user_rec *rec, plist *messages) {
    name_bits(rec, messages);
    return CHECK_PASS;
}

int uname_toolong(const user_rec *rec, plist *messages) {
    if (rec->name.size() <= USER_NAME_MAX)
        return CHECK_PASS;
    push_text(messages, "toolong,uname,auth");
    return CHECK_REJECT;
}

// An account in state US_PASSWD or US_PRPWD finds its bit set in the mask and passes with a
// caution; US_NONE has no bit there and is rejected.
int user_must_exist(const user_rec *rec, plist *messages) {
    return state_check(rec, messages, US_EXISTS, 1 << US_PASSWD | 1 << US_PRPWD);
}

// The mask is 0, so every state except US_NONE is a rejection, even an account that is only partly
// there.
int user_must_not_exist(const user_rec *rec, plist *messages) {
    return state_check(rec, messages, US_NONE, 0);
}

int user_must_be_general(const user_rec *rec, plist *messages) {
    int type = user_type(rec);
    if (type == UT_GENERAL)
        return CHECK_PASS;
    // A negative value is no user type at all and is audited as a failure. A known type other than
    // general is an ordinary refusal and leaves no audit record.
    if (type < 0) {
        sa_audit_security_failure(12, 0, 0, rec->name.c_str(),
                                  auth_text("badutype-audit,uname,auth", "unknown user type"));
        push_text(messages, "badusertype,uname,auth");
    } else {
        push_text(messages, "general,uname,auth");
    }
    return CHECK_REJECT;
}

int user_not_retired(const user_rec *rec, plist *messages) {
    if (!user_is_retired(rec))
        return CHECK_PASS;
    push_text(messages, "retired,uname,auth");
    return CHECK_REJECT;
}

int user_not_superuser(const user_rec *rec, plist *messages) {
    int state = user_state(rec);
    // Relies on US_PASSWD to US_EXISTS being one unbroken run of values. Outside it the uid cannot
    // be relied on, so the account is refused as a possible superuser even when the uid is not 0.
    bool known = state >= US_PASSWD && state <= US_EXISTS;
    if (known && rec->uid != 0)
        return CHECK_PASS;
    push_text(messages, known ? "superuser,uname,auth" : "maybesu,uname,auth");
    return CHECK_REJECT;
}

// The order in a list is the order of the messages in the box. The closing null is what stops
// run_checks; without it the loop would run off the array.
const user_check_fn owner_name_checks[] = {uname_bits_note, uname_toolong, user_must_exist, nullptr};
const user_check_fn ue_name_checks[] = {uname_bits_note, user_must_exist, nullptr};
// The list for a name that must still be unused, and the only user list that refuses a name over
// its bits; the others merely note them.
const user_check_fn uc_name_checks[] = {uname_bits_reject, user_must_not_exist, nullptr};
const user_check_fn ur_name_checks[] = {uname_bits_note, user_must_exist, user_not_retired,
                                        user_not_superuser, nullptr};
const user_check_fn report_user_checks[] = {uname_bits_note, user_must_exist, nullptr};

user_rec *judge_user_name(const char *name, const char *prompt, const user_check_fn *checks,
                          name_verdict &v) {
    static const name_kind<user_rec> users = {"enter,uname,auth",     "illegal,uname,auth",
                                              "reject,uname,auth",    "caution,uname,auth",
                                              "chk-audit,uname,auth", "check username",
                                              "check_user_name",      uname_errors,
                                              user_by_name,           user_free};
    int bits = blank(name) ? 0 : check_uname(name);
    // UN_IMPOSSIBLE or UN_GARBLED stops the name before the lookup, but then all its bits are
    // passed on, so the box gives the lesser reasons too. Without either, 0 is passed and the
    // remaining bits are left to the check list.
    return judge_name(users, name, prompt, checks, v, bits & (UN_IMPOSSIBLE | UN_GARBLED) ? bits : 0);
}

user_rec *check_user_name(const char *name, const char *prompt, const user_check_fn *checks) {
    name_verdict v;
    user_rec *rec = judge_user_name(name, prompt, checks, v);
    show_verdict(v);
    return rec;
}

// ---- group names ------------------------------------------------------------------

int gname_bits_reject(const group_record *rec, plist *messages) {
    return group_bits(rec, messages) ? CHECK_REJECT : CHECK_PASS;
}

// Only a group still to be made is refused for its bits. An existing one passes, though group_bits
// has still audited it and added its messages.
int gname_bits_new(const group_record *rec, plist *messages) {
    return group_bits(rec, messages) && rec->gid == UNKNOWN_GID ? CHECK_REJECT : CHECK_PASS;
}

// Against the configured longest name (up to 16), and only for a group
// still to be made: an existing group keeps the name it has.
int gname_toolong(const group_record *rec, plist *messages) {
    bool nis = rec->name[0] == '+' || rec->name[0] == '-';
    if (nis || rec->gid != UNKNOWN_GID || static_cast<int>(rec->name.size()) <= gname_max())
        return CHECK_PASS;
    push_text(messages, "toolong,gname,auth");
    return CHECK_REJECT;
}

int gname_must_exist(const group_record *rec, plist *messages) {
    if (rec->gid != UNKNOWN_GID)
        return CHECK_PASS;
    push_text(messages, "missing,gname,auth");
    return CHECK_REJECT;
}

int gname_must_not_exist(const group_record *rec, plist *messages) {
    if (rec->gid == UNKNOWN_GID)
        return CHECK_PASS;
    push_text(messages, "exists,gname,auth");
    return CHECK_REJECT;
}

const group_check_fn existing_group_checks[] = {gname_bits_new, gname_must_exist, nullptr};
// Does not contain gname_must_not_exist, so the name of an existing group can pass as well. A
// caller that needs an unused name must look at the gid of the record it gets.
const group_check_fn new_group_checks[] = {gname_bits_new, gname_toolong, nullptr};

group_record *judge_group_name(const char *name, const char *prompt, const group_check_fn *checks,
                               name_verdict &v) {
    static const name_kind<group_record> groups = {"enter,gname,auth",     "illegal,gname,auth",
                                                   "reject,gname,auth",    "caution,gname,auth",
                                                   "chk-audit,gname,auth", "Check groupname",
                                                   "check_group_name",     gname_errors,
                                                   lookup_group,           group_free};
    int illegal = 0;
    if (!blank(name)) {
        bool nis = name[0] == '+' || name[0] == '-';
        int bits = nis ? 0 : check_gname(name);
        // Tested for NIS entries too, whose bits were skipped above: "+a:b" has bits 0 but becomes
        // GN_IMPOSSIBLE through its colon, while "+a" stays at 0 and goes on to the lookup. Other
        // bits found are kept, so their texts are listed as well.
        if (std::strpbrk(name, ":,\n") || (bits & GN_IMPOSSIBLE))
            illegal = bits | GN_IMPOSSIBLE;
    }
    return judge_name(groups, name, prompt, checks, v, illegal);
}

group_record *check_group_name(const char *name, const char *prompt, const group_check_fn *checks) {
    name_verdict v;
    group_record *rec = judge_group_name(name, prompt, checks, v);
    show_verdict(v);
    return rec;
}

// ---- uids and gids ------------------------------------------------------------------

namespace {

// ID_ANY starts at 1, so set_uid, which uses that mode, refuses uid 0; gid_range starts it at 0.
id_range uid_range(int mode) {
    switch (mode) {
    case ID_ADMIN:
        return admin_uid_range();
    case ID_SUGGESTED:
        return suggest_uid_range();
    case ID_ANY:
        return {1, ACCOUNT_ID_MAX};
    }
    // Must not return, since the function has no value to give for an unknown mode.
    diag_fatal("str_to_user_id(%d) s.n.h.", mode);
}

id_range gid_range(int mode) {
    switch (mode) {
    case ID_ADMIN:
        return admin_gid_range();
    case ID_SUGGESTED:
        return suggest_gid_range();
    case ID_ANY:
        return {0, ACCOUNT_ID_MAX};
    }
    diag_fatal("str_to_group_id(%d) s.n.h.", mode);
}

// The id of the text in the range, else -1 with the range's message.
long parse_id(const char *text, id_range range, const char *key, char *buf, size_t len) {
    // The result is signed so that -1 stands apart from 0, which is a valid gid.
    uint32_t value = 0;
    if (text && str_to_dec_range(text, range.low, range.high, &value))
        return value;
    rule_text(buf, len, format_message(auth_text(key), "uu", range.low, range.high).c_str());
    return -1;
}

// The lowest id of the range not marked, else -1; a range that is empty or
// starts above the highest id has none.
long lowest_unmarked(id_range range, const std::vector<bool> &used) {
    // The array must have ACCOUNT_ID_MAX + 1 entries, as both callers make it.
    if (range.high == 0 || range.high < range.low || range.low > ACCOUNT_ID_MAX)
        return -1;
    // The second bound keeps the index inside the array when the configured range reaches higher.
    // For a range of 200 to 210 with 200 and 201 marked, the result is 202.
    for (unsigned id = range.low; id <= range.high && id <= ACCOUNT_ID_MAX; ++id)
        if (!used[id])
            return id;
    return -1;
}

// Ids above the maximum would index past the array; they can be dropped because lowest_unmarked
// never offers them.
void mark(std::vector<bool> &used, unsigned long id) {
    if (id <= ACCOUNT_ID_MAX)
        used[id] = true;
}

std::string assigned_text(const char *name) {
    return std::string(auth_text("assigned,uid,auth")) + ": " + name;
}

} // namespace

uid_t str_to_user_id(const char *text, int mode, char *buf, size_t len) {
    long id = parse_id(text, uid_range(mode), "uid-fmt,uid,auth", buf, len);
    return id < 0 ? UNKNOWN_UID : static_cast<uid_t>(id);
}

// Parses the text, then looks for a holder of the uid first through user_by_uid and then among the
// protected entries. A refusal leaves its text in `buf`; success writes none.
uid_t check_free_uid(int mode, const char *text, char *buf, size_t len, const char *own) {
    uid_t uid = str_to_user_id(text, mode, buf, len);
    if (uid == UNKNOWN_UID)
        return uid;
    user_rec *rec = user_by_uid(uid);
    // A free uid still gives a record, in state US_NONE; null means there was no memory for one.
    // The uid is then refused, because its use could not be checked.
    if (!rec) {
        char object[32];
        std::snprintf(object, sizeof object, "UID (%u)", static_cast<unsigned>(uid));
        sa_audit_no_resource(object, 6, auth_std.alloc_audit);
        std::snprintf(buf, len, "%s: %s", auth_std.allocfailed, object);
        return UNKNOWN_UID;
    }
    // Stays empty when neither lookup finds an account, and that is what marks the uid as free.
    std::string holder;
    int state = user_state(rec);
    if (state != US_NONE) {
        holder = rec->name;
    } else if (const prpw_entry *prpw = getprpwuid(uid)) {
        // An account with only its protected entry holds its uid as well:
        // giving the uid out again would make two accounts of one uid.
        holder = prpw->own.name;
        // Makes the audit below treat this holder as an incomplete account and name the matching
        // state.
        state = US_PRPWD;
    }
    // The record can go now, because `holder` is a copy of the name.
    user_free(rec);
    // An account keeping its own uid is not a conflict, so resubmitting an unchanged uid field
    // works.
    if (holder.empty() || (own && holder == own))
        return uid;
    // A holder that is not a complete account is worth an audit record besides the refusal; the
    // uid is refused either way.
    if (state != US_EXISTS) {
        mf_msg *why = user_state_text(state, nullptr);
        sa_audit_security_failure(12, 0, 0, holder.c_str(), why && why->text ? why->text : "");
        mf_release(why);
    }
    rule_text(buf, len, assigned_text(holder.c_str()).c_str());
    return UNKNOWN_UID;
}

// Marks the uids in use and takes the first gap. Nothing is reserved: until an account with the
// uid has been stored, another call can give the same answer.
uid_t next_free_uid() {
    std::vector<bool> used(ACCOUNT_ID_MAX + 1);
    pw_for_each([&](const passwd_entry &pw) {
        if (pw.uid.known)
            mark(used, pw.uid.value);
        return true;
    });
    // The protected entries are scanned as well, since an account may have nothing else and still
    // hold its uid, as in check_free_uid.
    setprpwent();
    // Without PW1_UID the entry has no uid of its own, and the field's value must not be marked.
    while (const prpw_entry *prpw = getprpwent())
        if (prpw->own_flags.w1 & PW1_UID)
            mark(used, prpw->own.uid);
    endprpwent();
    long id = lowest_unmarked(suggest_uid_range(), used);
    return id < 0 ? UNKNOWN_UID : static_cast<uid_t>(id);
}

char *uid_text(uid_t uid, char *buf, size_t len) {
    std::snprintf(buf, len, "%u", static_cast<unsigned>(uid));
    return buf;
}

gid_t str_to_group_id(const char *text, int mode, char *buf, size_t len) {
    long id = parse_id(text, gid_range(mode), "gid-fmt,gid,auth", buf, len);
    return id < 0 ? UNKNOWN_GID : static_cast<gid_t>(id);
}

gid_t check_new_gid(int administrative, const char *text, char *buf, size_t len) {
    gid_t gid = str_to_group_id(text, administrative ? ID_ADMIN : ID_SUGGESTED, buf, len);
    if (gid == UNKNOWN_GID)
        return gid;
    // Looks at groups only. A gid that is merely some account's primary group is accepted here,
    // though next_free_gid would skip it.
    if (auto group = gr_by_gid(gid)) {
        std::snprintf(buf, len, "%s: %s", auth_text("assigned,gid,auth"), group->name.c_str());
        return UNKNOWN_GID;
    }
    return gid;
}

gid_t next_free_gid() {
    std::vector<bool> used(ACCOUNT_ID_MAX + 1);
    gr_for_each([&](const group_entry &gr) {
        if (gr.gid.known)
            mark(used, gr.gid.value);
        return true;
    });
    // Accounts may name a primary gid that no group has. Offering that gid would make those
    // accounts members of the new group.
    pw_for_each([&](const passwd_entry &pw) {
        if (pw.gid.known)
            mark(used, pw.gid.value);
        return true;
    });
    long id = lowest_unmarked(suggest_gid_range(), used);
    return id < 0 ? UNKNOWN_GID : static_cast<gid_t>(id);
}

char *gid_text(gid_t gid, char *buf, size_t len) {
    std::snprintf(buf, len, "%u", static_cast<unsigned>(gid));
    return buf;
}

// ---- home directory -------------------------------------------------------------------

namespace {

const char *path_message(char *buf, size_t len, const char *text, const char *path) {
    std::snprintf(buf, len, "%s: %s", text, path);
    return buf;
}

// Home paths go to the shell start-up scripts as arguments: only plain
// characters, and no component that a script could take for an option.
bool plain_home_path(const char *path) {
    for (const char *p = path; *p; ++p) {
        // The character functions need a non-negative value, and plain char may be signed. The
        // terminator never gets this far, which matters because strchr would find it.
        unsigned char c = static_cast<unsigned char>(*p);
        if (!std::isalnum(c) && !std::strchr("._/+@-", c))
            return false;
        // Tested at the start of each component: "/home/-x" is refused, "/home/a-b" is not.
        if (c == '-' && (p == path || p[-1] == '/'))
            return false;
    }
    return true;
}

// The checks every home path passes; `st` gets what is there (st_mode 0
// when nothing is).
const char *home_path_problem(const char *path, char *buf, size_t len, struct stat &st) {
    // Cleared first, so a caller sees st_mode 0 even when the path is refused before lstat runs.
    st = {};
    if (blank(path))
        return rule_text(buf, len, auth_text("empty,home,auth"));
    int shape = path_shape(path);
    // Only a well-formed path is tested for its characters, and a failure is treated as shape 1,
    // so both give the same message.
    if (shape == 0 && !plain_home_path(path))
        shape = 1;
    if (shape)
        return path_message(buf, len, auth_text(shape == 1 ? "impossible,homes,wem" : "absolute,homes,wem"),
                            path);
    // lstat does not follow links, so a symbolic link to a directory is refused below as not being
    // one. Any failure counts as nothing being there.
    if (::lstat(sys_path(path).c_str(), &st) != 0)
        st = {};
    if (st.st_mode && !S_ISDIR(st.st_mode))
        return path_message(buf, len, auth_text("notdir,home,auth"), path);
    const prfi_entry *entry = getprfinam(path);
    // An entry that records no type, or type 'd', is no objection; one for another kind of file
    // is.
    if (entry && (entry->flags & FI_TYPE) && entry->type != 'd')
        return path_message(buf, len, auth_text("tcbdir,home,auth"), path);
    return nullptr;
}

std::string parent_of(const char *path) {
    char parent[4096];
    dir_name(path, parent, sizeof parent);
    return parent;
}

} // namespace

// Accepts a path whether or not a directory is there; what lstat found is dropped.
const char *check_home_any(const user_rec *, const char *path, char *buf, size_t len) {
    struct stat st;
    return home_path_problem(path, buf, len, st);
}

const char *check_home_existing(const user_rec *, const char *path, char *buf, size_t len) {
    struct stat st;
    if (const char *problem = home_path_problem(path, buf, len, st))
        return problem;
    return st.st_mode ? nullptr : path_message(buf, len, auth_text("nohome,home,auth"), path);
}

const char *check_home_new(const user_rec *rec, const char *path, char *buf, size_t len) {
    struct stat st;
    if (const char *problem = home_path_problem(path, buf, len, st))
        return problem;
    if (st.st_mode)
        return path_message(buf, len, auth_text("exists,home,auth"), path);
    // The directory does not exist yet, so its parent is tested, with the account's uid and gid,
    // and a message names the parent.
    std::string parent = parent_of(path);
    int code = home_check(parent.c_str(), 1, rec->uid, user_gid(rec));
    return code == HC_OK ? nullptr : home_check_text(parent.c_str(), code, buf, len);
}

const char *check_home_move_source(const user_rec *rec, const char *path, char *buf, size_t len) {
    struct stat st;
    if (const char *problem = home_path_problem(path, buf, len, st))
        return problem;
    if (!st.st_mode)
        return path_message(buf, len, auth_text("missing,home,auth"), path);
    // A record without a uid has no owner to compare with, so the test is skipped.
    if (rec->uid != UNKNOWN_UID && st.st_uid != rec->uid)
        return path_message(buf, len, auth_text("notowned,home,auth"), path);
    // Stricter than home_path_problem: an entry of any type, even a directory's, refuses the move.
    if (getprfinam(path))
        return path_message(buf, len, auth_text("isintcb,home,auth"), path);
    std::string parent = parent_of(path);
    // The parent is tested here without a particular user or group, unlike in check_home_new.
    int code = home_check(parent.c_str(), 1, UNKNOWN_UID, UNKNOWN_GID);
    return code == HC_OK ? nullptr : home_check_text(parent.c_str(), code, buf, len);
}

char *default_home_path(const char *name, const char *shell_class, char *buf, size_t size) {
    const shell_entry *cls = shell_class ? shell_lookup(shell_class) : nullptr;
    std::string base;
    // A class without a home base falls through to the account defaults, just as an unknown class
    // does.
    if (cls && !cls->home.empty())
        base = cls->home;
    else if (account_defaults.present & AD_HOME_DIR)
        base = account_defaults.home_dir;
    // The 2 stands for the slash and the terminator: "/home" and "abc" need 5 + 3 + 2 = 10 bytes,
    // so a buffer of 10 just fits. On null the buffer is left untouched.
    if (base.empty() || !name || base.size() + std::strlen(name) + 2 > size)
        return nullptr;
    std::snprintf(buf, size, "%s/%s", base.c_str(), name);
    return buf;
}

// ---- shell, comment, nice, type -----------------------------------------------------------

std::string shell_path_of(const char *text) {
    if (blank(text))
        return "";
    // Comes before the class lookup, so a path is never taken for a class name.
    if (std::strchr(text, '/'))
        return text;
    const shell_entry *cls = shell_lookup(text);
    if (cls && (cls->flags & ENTRY_VALID))
        return cls->shell;
    // A word that is no valid class is not refused here; shell_check judges it.
    return text;
}

const char *check_shell_text(const user_rec *rec, const char *text, char *buf, size_t len) {
    // The check and its message work on the resolved path, so for a shell class the user sees the
    // shell's path and not the word typed.
    std::string path = shell_path_of(text);
    int code = shell_check(path.c_str(), rec->uid, user_gid(rec));
    return code == SC_OK ? nullptr : shell_check_text(path.c_str(), code, buf, len);
}

const char *check_record_shell(const user_rec *rec, char *buf, size_t len) {
    return check_shell_text(rec, rec->pw.shell.c_str(), buf, len);
}

const char *check_comment(const char *text, char *buf, size_t len) {
    // In a password file line a colon separates fields and a newline ends the entry, so either
    // would break the line. A null text passes.
    if (text && std::strpbrk(text, ":\n"))
        return rule_text(buf, len, auth_text("colon,gecos,auth"));
    return nullptr;
}

bool str_to_nice(const char *text, int *out) {
    return text && str_to_int_range(text, -20, 20, out);
}

char *nice_text(int value, char *buf, size_t len) {
    std::snprintf(buf, len, "%d", value);
    return buf;
}

const char *check_user_type_text(const user_rec *rec, const char *text, char *buf, size_t len, int *out) {
    if (blank(text))
        return rule_text(buf, len, auth_text("missing,utype,auth"));
    int type = utype_by_name(text);
    if (type < 0) {
        std::snprintf(buf, len, "%s: %s", auth_text("invalid,utype,auth"), text);
        return buf;
    }
    // Together with the next test this keeps type and uid in step: uid 0 goes with UT_ROOT and
    // with nothing else. A uid not yet known does not rule out UT_ROOT.
    if (type == UT_ROOT && rec->uid != UNKNOWN_UID && rec->uid != 0)
        return rule_text(buf, len, auth_text("superuser,utype,auth"));
    if (type != UT_ROOT && rec->uid == 0)
        return rule_text(buf, len, auth_text("uidzero,utype,auth"));
    // A known type that cannot be chosen by this route.
    if (type == UT_RETIRED)
        return rule_text(buf, len, auth_text("retired,utype,auth"));
    // Written only on success, so a caller's variable keeps its old value after a refusal; null is
    // for callers who want just the verdict.
    if (out)
        *out = type;
    return nullptr;
}

// ---- the identity screen's rules ------------------------------------------------------------

const char *no_check(user_rec *, const char *, char *buf, size_t len) {
    // Refuses whatever it is given, so a table row holding it must be applied without calling its
    // check.
    return rule_text(buf, len, "Internal error - something which Should Never Happen did!!");
}

const char *check_uid_field(user_rec *rec, const char *text, char *buf, size_t len) {
    // Passes the record's own name, so the uid the account already has is not reported as taken.
    return check_free_uid(ID_ADMIN, text, buf, len, rec->name.c_str()) == UNKNOWN_UID ? buf : nullptr;
}

const char *check_type_field(user_rec *rec, const char *text, char *buf, size_t len) {
    return check_user_type_text(rec, text, buf, len, nullptr);
}

const char *check_owner(user_rec *, const char *text, char *buf, size_t len) {
    // An account may do without an owner, and set_owner then clears the field.
    if (blank(text))
        return nullptr;
    user_rec *owner = check_user_name(text, nullptr, owner_name_checks);
    // check_user_name has already shown the reasons, so the refusal carries no further text.
    if (!owner)
        return rule_refused(buf, len);
    user_free(owner);
    return nullptr;
}

const char *check_home_field(user_rec *rec, const char *text, char *buf, size_t len) {
    return check_home_any(rec, text, buf, len);
}

const char *check_comment_field(user_rec *, const char *text, char *buf, size_t len) {
    return check_comment(text, buf, len);
}

const char *check_nice_field(user_rec *, const char *text, char *buf, size_t len) {
    int value = 0;
    if (str_to_nice(text, &value))
        return nullptr;
    return rule_text(buf, len, format_message(auth_text("nice-fmt,nice,auth"), "dd", -20, 20).c_str());
}

const char *check_shell_field(user_rec *rec, const char *text, char *buf, size_t len) {
    return check_shell_text(rec, text, buf, len);
}

// Takes the name from rec->name and ignores the text, so the record's name must be set beforehand.
// Both entries get the same name.
const char *set_user_name(user_rec *rec, const char *, char *buf, size_t len) {
    if (rec->name.size() > USER_NAME_MAX)
        return rule_text(buf, len, auth_text("toolong,uname,auth"));
    rec->pw.name = rec->name;
    rec->prpw.own.name = rec->name;
    rec->prpw.own_flags.w1 |= PW1_NAME;
    return nullptr;
}

const char *set_uid(user_rec *rec, const char *text, char *buf, size_t len) {
    // Uses the widest range and does not ask whether the uid is free; that is the work of
    // check_uid_field.
    uid_t uid = str_to_user_id(text, ID_ANY, buf, len);
    if (uid == UNKNOWN_UID)
        return buf;
    // The record keeps the uid in three places, which must stay equal; PW1_UID also makes
    // next_free_uid count the protected entry.
    rec->uid = uid;
    rec->pw.uid = {true, uid};
    rec->prpw.own.uid = uid;
    rec->prpw.own_flags.w1 |= PW1_UID;
    return nullptr;
}

const char *set_user_type(user_rec *rec, const char *text, char *buf, size_t len) {
    int type = -1;
    if (const char *problem = check_user_type_text(rec, text, buf, len, &type))
        return problem;
    // The entry stores the type as a bit and not as a number: type 3 becomes 1u << 3 = 8. The
    // shift is reached only after `type` has been set to a valid value.
    rec->prpw.own.type = 1u << type;
    rec->prpw.own_flags.w1 |= PW1_TYPE;
    return nullptr;
}

const char *set_owner(user_rec *rec, const char *text, char *, size_t) {
    if (blank(text)) {
        rec->prpw.own.owner.clear();
        // The flag goes together with the text, so the entry no longer counts as having an owner
        // of its own.
        rec->prpw.own_flags.w1 &= ~PW1_OWNER;
    } else {
        // A longer text is cut at USER_NAME_MAX characters, not refused.
        rec->prpw.own.owner.assign(text, strnlen(text, USER_NAME_MAX));
        rec->prpw.own_flags.w1 |= PW1_OWNER;
    }
    return nullptr;
}

const char *set_shell(user_rec *rec, const char *text, char *, size_t) {
    // The shell of an NIS user is left as it is. The message is shown here and null returned, so
    // the caller sees no refusal.
    if (user_is_nis(rec)) {
        show_message(MSG_BEEP, "%s", auth_text("NIS-user,shell,auth"));
        return nullptr;
    }
    // Stored as typed, so a class name stays a class name; check_record_shell resolves it again
    // each time.
    rec->pw.shell = blank(text) ? "" : text;
    return nullptr;
}

const char *set_home(user_rec *rec, const char *text, char *, size_t) {
    rec->pw.home = text ? text : "";
    return nullptr;
}

const char *set_comment(user_rec *rec, const char *text, char *, size_t) {
    rec->pw.gecos = text ? text : "";
    return nullptr;
}

const char *set_nice(user_rec *rec, const char *text, char *buf, size_t len) {
    if (!text) {
        rec->prpw.own.nice = 0;
        rec->prpw.own_flags.w1 &= ~PW1_NICE;
        return nullptr;
    }
    int value = 0;
    // An unreadable number leaves the record unchanged, and check_nice_field is called only to
    // write the message with the allowed range.
    if (!str_to_nice(text, &value))
        return check_nice_field(rec, text, buf, len);
    rec->prpw.own.nice = value;
    rec->prpw.own_flags.w1 |= PW1_NICE;
    return nullptr;
}

// The group list is checked as a whole by the screens that show it, so its
// row has no check of its own.
const field_rule user_field_rules[USER_FIELD_RULES] = {
    {no_check, set_user_name, 0xc7},
    {check_uid_field, set_uid, 0xc3},
    {check_type_field, set_user_type, 0x41},
    {check_owner, set_owner, 0x01},
    {check_primary_group, set_primary_group, 0x86},
    {no_check, set_group_list, 0x04},
    {check_shell_field, set_shell, 0x8a},
    {check_home_field, set_home, 0x82},
    {check_comment_field, set_comment, 0x82},
    {check_nice_field, set_nice, 0x01},
};
