// The account update sequence: which stores a record needs and the order in
// which they are written.
#include "accounts/account_update.h"

#include "accounts/account_messages.h"
#include "seclayer/diagnostics.h"
#include "seclayer/user_record.h"

user_rec *current_user = nullptr;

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
    default:
        diag_fatal("required_for_current_user s.n.h.");
    }
}

// Until the writers land, nothing is written and the caller is told so.
static const char *not_yet(char *buf, size_t len) {
    return rule_text(buf, len, "Updating accounts is not available yet");
}

const char *write_current_user(int, plist *, const char *, char *buf, size_t len) {
    return not_yet(buf, len);
}
const char *update_prpw(user_rec *, const char *, char *buf, size_t len) {
    return not_yet(buf, len);
}
const char *update_passwd(user_rec *, const char *, char *buf, size_t len) {
    return not_yet(buf, len);
}
const char *update_subsys_auths(user_rec *, plist *, const char *, char *buf, size_t len) {
    return not_yet(buf, len);
}
const char *check_auth_dir(const user_rec *, char *buf, size_t len) {
    return not_yet(buf, len);
}
const char *move_home(user_rec **, const char *, char *buf, size_t len) {
    return not_yet(buf, len);
}
const char *install_shell_files(const user_rec *, const shell_entry *, char *buf, size_t len) {
    return not_yet(buf, len);
}
const char *refresh_shell_files(const user_rec *, const shell_entry *, char *buf, size_t len) {
    return not_yet(buf, len);
}
const char *add_group_entry(const char *, gid_t, plist *) {
    return "Updating accounts is not available yet";
}
const char *reload_a_user_account(user_rec **, char *buf, size_t len) {
    return not_yet(buf, len);
}
const char *reload_current_user(char *buf, size_t len) {
    return not_yet(buf, len);
}
