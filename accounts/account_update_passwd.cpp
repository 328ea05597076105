// The rewrite of /etc/passwd for one account: every line it does not mean
// to change is copied as it was, byte for byte.
#include <cstdio>
#include <string>

#include "accounts/account_messages.h"
#include "accounts/account_update.h"
#include "accounts/account_update_files.h"
#include "platform/audit_records.h"
#include "platform/nis.h"
#include "platform/safe_replace.h"
#include "platform/user_db.h"
#include "seclayer/diagnostics.h"
#include "seclayer/file_checks.h"
#include "seclayer/user_record.h"

namespace {

const char *passwd_path = "/etc/passwd";

const char *text_of(const char *message) {
    return auth_text((std::string(message) + ",upd_pwd,auth").c_str());
}

// In either state the account has no /etc/passwd line yet, so its line is appended; in the other
// states an existing line must be replaced.
bool adds_entry(int state) {
    return state == US_NONE || state == US_PRPWD;
}

// A colon separates passwd fields and a newline ends the entry, so either one inside a field would
// shift the rest or start a second entry.
bool fits_a_line(const std::string &field) {
    return field.find_first_of(":\n") == std::string::npos;
}

// The record's line; empty when a field would break the line apart.  A new
// line says "x" for its password: the protected entry holds the password,
// and an empty field would let anyone in.
std::string record_line(const user_rec *user) {
    // Works on a copy, so the caller's record keeps its own password field. Name and uid come from
    // the record itself and override what its pw part holds.
    passwd_entry e = user->pw;
    e.name = user->name;
    e.uid = {true, user->uid};
    e.nis = false;
    if (adds_entry(user->state))
        e.password = "x";
    for (const std::string *field : {&e.name, &e.password, &e.gecos, &e.home, &e.shell})
        if (!fits_a_line(*field))
            return {};
    return pf_format_pwent(e) + "\n";
}

// The new file's content, else the failure's text.
const char *new_passwd(const user_rec *user, const std::string &old, std::string &out, char *buf,
                       size_t len) {
    const std::string line = record_line(user);
    if (line.empty())
        return rule_text(buf, len, text_of("badentry"));
    // Remembers whether the old last line was terminated, so that copy can reproduce a missing
    // final newline.
    bool ends_in_newline = true;
    const auto lines = text_lines(old, &ends_in_newline);
    const bool adding = adds_entry(user->state);
    bool replaced = false;
    out.reserve(old.size() + line.size() + 1);
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string_view raw = lines[i];
        const bool last = i + 1 == lines.size();
        auto copy = [&] {
            out.append(raw);
            if (!last || ends_in_newline)
                out += '\n';
        };
        if (is_comment_or_blank(raw)) {
            copy();
            continue;
        }
        std::string why;
        auto entry = pw_parse_line(std::string(raw), why);
        // One malformed line stops the whole rewrite; the message gives its number, counted from
        // 1.
        if (!entry) {
            std::snprintf(buf, len, "%s",
                          format_message(text_of("badpwd-fmt"), "d", static_cast<int>(i + 1)).c_str());
            return buf;
        }
        // NIS entries match neither by name nor by uid, so they are copied through.
        const bool same_name = !entry->nis && entry->name == user->name;
        const bool same_uid = !entry->nis && entry->uid.value == user->uid;
        if (!same_name && !same_uid) {
            copy();
            continue;
        }
        // From here at least one of the two matches. When adding ann with uid 200, a line for ann
        // with 200 gives "exists", ann with 201 "samename" and bob with 200 "sameuid". Only a full
        // match while replacing gets past these tests.
        if (same_name && same_uid && adding)
            return rule_text(buf, len, text_of("exists"));
        if (!same_uid)
            return rule_text(buf, len, text_of("samename"));
        if (!same_name)
            return rule_text(buf, len, text_of("sameuid"));
        if (replaced)
            return rule_text(buf, len, text_of("notunique"));
        replaced = true;
        // The record's line brings its own newline, so replacing an unterminated last line leaves
        // it terminated.
        out += line;
    }
    if (adding) {
        // Without this newline the new entry would run on from the unterminated last line.
        if (!ends_in_newline)
            out += '\n';
        out += line;
    } else if (!replaced) {
        return rule_text(buf, len, text_of("missing"));
    }
    return nullptr;
}

// The whole content is built and written to the replacement before put_in_place is called, so an
// earlier failure returns without reaching that step.
const char *rewrite_passwd(const user_rec *user, char *buf, size_t len) {
    file_rewrite file(passwd_path);
    if (!file.name())
        return rule_text(buf, len, text_of("temp"));
    if (int created = file.create("rewrite /etc/passwd"); created != CREATE_GOOD)
        return rule_text(buf, len, dac_create_text(created));
    if (!file.open())
        return rule_text(buf, len, text_of("open"));
    std::string old, content;
    if (!read_host_text(passwd_path, old))
        return rule_text(buf, len, text_of("passwd"));
    if (const char *problem = new_passwd(user, old, content, buf, len))
        return problem;
    if (!file.write_and_close(content))
        return rule_text(buf, len, text_of("badwrite"));
    if (!file.put_in_place())
        return rule_text(buf, len, text_of("replace"));
    return nullptr;
}

} // namespace

const char *update_passwd(user_rec *user, const char *audit_text, char *buf, size_t len) {
    quiet_scope quiet;
    _nis_control(1, 1);
    if (const char *problem = rewrite_passwd(user, buf, len)) {
        sa_audit_security_failure(12, 0, 0, user->name.c_str(), problem);
        return problem;
    }
    sa_audit_subsystem(0, user->name.c_str(), audit_text);
    // The state moves on only after the rewrite succeeded: US_PASSWD when this is the account's
    // first entry, US_EXISTS when the protected one was there before.
    if (user->state == US_NONE)
        user->state = US_PASSWD;
    else if (user->state == US_PRPWD)
        user->state = US_EXISTS;
    return nullptr;
}
