/*
 * Checks and applies the group fields of an account. Each name goes through group_field_check,
 * which hands back a group record that the caller must free; the field checks need only its
 * existence and free it at once. Checking may create a group, while applying accepts only one that
 * exists by then.
 */
#include "accounts/group_fields.h"

#include <cstdio>

#include "accounts/account_messages.h"
#include "accounts/identity_rules.h"
#include "accounts/make_group.h"
#include "seclayer/account_rules.h"
#include "seclayer/layer_messages.h"
#include "seclayer/plist.h"
#include "seclayer/text_utils.h"
#include "seclayer/user_record.h"

namespace {

// Sorting comes first so that equal names stand side by side when repeats are dropped.
void sort_without_repeats(plist *list) {
    plist_sort(list, compare_names);
    plist_unique(list, compare_names);
}

} // namespace

group_record *group_field_check(user_rec *rec, const char *name, char *, size_t, int create) {
    group_record *group = check_group_name(name, auth_text("empty,group,auth"),
                                           create ? new_group_checks : existing_group_checks);
    // UNKNOWN_GID marks a name that passed the rules but has no group yet; only then, and only
    // with `create`, does the dialog run.
    if (!group || !create || group->gid != UNKNOWN_GID)
        return group;
    group_free(group);
    return fnmkgrp(name, rec);
}

const char *check_primary_group(user_rec *rec, const char *text, char *buf, size_t len) {
    group_record *group = group_field_check(rec, text, buf, len, 1);
    if (!group)
        return rule_refused(buf, len);
    group_free(group);
    return nullptr;
}

const char *set_primary_group(user_rec *rec, const char *text, char *buf, size_t len) {
    // Null counts as success here: the administrator is told, but the remaining changes are not
    // held up.
    if (user_is_nis(rec)) {
        show_message(MSG_BEEP, "%s", auth_text("NIS-user,group,auth"));
        return nullptr;
    }
    group_record *group = str_is_blank(text) ? nullptr : group_lookup(text, nullptr);
    // The lookup can yield a record without a real gid, which must not reach the account.
    if (!group || group->gid == UNKNOWN_GID) {
        group_free(group);
        std::snprintf(buf, len, "%s: %s", auth_text("problem,group,auth"), text ? text : "");
        return buf;
    }
    rec->pw.gid = {true, group->gid};
    group_free(group);
    return nullptr;
}

void add_primary_to_list(plist *list, const char *primary) {
    if (!str_is_blank(primary))
        plist_append(list, primary);
    sort_without_repeats(list);
}

const char *check_group_list(user_rec *rec, plist *list, int create, char *buf, size_t len) {
    sort_without_repeats(list);
    for (int i = plist_count(list); i-- > 0;) {
        group_record *group = group_field_check(rec, plist_at(list, i), buf, len, create);
        if (!group)
            return rule_refused(buf, len);
        group_free(group);
    }
    return nullptr;
}

const char *set_group_list(user_rec *, const char *, char *, size_t) {
    return nullptr;
}
