/*
 * Lets an administrator make a group that is missing, then decides the result from a fresh lookup
 * instead of from what the form did. fnmkgrp fills the shared state (group_name, members and
 * gid_trio) and presents the form; while that runs, mkgrp_check judges the fields and
 * mkgrp_execute adds the group. The state is file-wide because the form callbacks receive no
 * context of their own, so one dialog can run at a time.
 */
#include "accounts/make_group.h"

#include <cstdio>
#include <string>

#include "accounts/account_messages.h"
#include "accounts/account_screen.h"
#include "accounts/account_update.h"
#include "accounts/identity_rules.h"
#include "framework/form_engine.h"
#include "platform/audit_records.h"
#include "seclayer/account_rules.h"
#include "seclayer/diagnostics.h"
#include "seclayer/evod.h"
#include "seclayer/layer_messages.h"
#include "seclayer/plist.h"
#include "seclayer/screen.h"
#include "seclayer/user_record.h"

namespace {

enum { F_NAME, F_MAKE, F_GID };
constexpr int MAKE_YES = 1, MAKE_NO = 2;

form_rec pages[1];
std::string group_name;
plist *members = nullptr;
evod gid_trio;

fm_form *form() {
    return pages[0].form;
}

// F_GID is 2, so the gid cases are fields 2 and 4. Field 2 passes once evod_chk has not answered
// -2; field 4 holds a typed gid, which check_new_gid must accept as well. Nothing is returned
// after diag_fatal, so the function relies on that call not coming back.
int mkgrp_check(int field) {
    char buf[EXECUTE_BUF];
    switch (field) {
    case F_MAKE:
        if (fm_get_choice_value(form(), F_MAKE) == MAKE_YES)
            evod_enable(&gid_trio);
        else
            evod_disable(&gid_trio);
        return 1;
    case F_GID:
    case F_GID + 2:
        if (evod_chk(&gid_trio, field) == -2) {
            show_message(MSG_BEEP, "%s", auth_std.nodefault);
            return 0;
        }
        if (field == F_GID)
            return 1;
        if (check_new_gid(1, fm_get_text(form(), field), buf, sizeof buf) == UNKNOWN_GID) {
            show_message(MSG_BEEP, "%s", buf);
            return 0;
        }
        return 1;
    }
    diag_fatal("mkgrp_check(%d) s.n.h.", field);
}

const char *mkgrp_subject(fm_form *) {
    return group_name.c_str();
}

const char *mkgrp_execute(char *buf, int size) {
    if (fm_get_choice_value(form(), F_MAKE) != MAKE_YES)
        return nullptr;
    size_t len = static_cast<size_t>(size);
    // The gid is worked out again here, from the trio's value and whether it was explicit, and not
    // carried over from the field check.
    gid_t gid = check_new_gid(evod_is_explicit(&gid_trio), evod_value(&gid_trio), buf, len);
    if (gid == UNKNOWN_GID)
        return buf;
    return add_group_entry(group_name.c_str(), gid, members);
}

screen mkgrp_screen = {"mkgrp", 1, pages, mkgrp_execute, mkgrp_subject, nullptr, {}};

} // namespace

group_record *fnmkgrp(const char *name, user_rec *rec) {
    group_name = name ? name : "";
    // A name of the network information service stands for groups kept
    // elsewhere: as a line of the group file it would be no group at all.
    if (group_name.empty() || group_name[0] == '+' || group_name[0] == '-') {
        show_message(MSG_BEEP, "%s: %s", auth_text("nisname,group,auth"), group_name.c_str());
        return nullptr;
    }
    pages[0].title = auth_text("title,group,auth");
    load_account_screen(&mkgrp_screen);
    int state = user_state(rec);
    plist_free(members);
    members = plist_new_strs(1, 1);
    // In other states the list stays empty, and the group is made without members.
    if (state == US_PASSWD || state == US_EXISTS)
        plist_append(members, rec->name.c_str());

    fm_form *f = form();
    fm_hide_field(f, F_NAME);
    fm_set_text(f, F_NAME, group_name.c_str());
    fm_select_value(f, F_MAKE, MAKE_NO);
    char text[16];
    gid_t next = next_free_gid();
    // With no free gid left the trio gets no default.
    evod_init(&gid_trio, f, F_GID, next == UNKNOWN_GID ? nullptr : gid_text(next, text, sizeof text),
              nullptr);
    // Matches the preselected MAKE_NO: the gid fields open up when mkgrp_check sees MAKE_YES.
    evod_disable(&gid_trio);
    fm_set_current(f, F_MAKE);
    fm_set_check(f, mkgrp_check);
    present_form(&mkgrp_screen);
    plist_free(members);
    members = nullptr;

    // The lookup runs however the form ended, so declining and a failed attempt both come out as a
    // missing group below.
    group_record *group = group_lookup(group_name.c_str(), nullptr);
    if (!group) {
        sa_audit_no_resource(group_name.c_str(), 6, auth_std.alloc_audit);
        show_message(MSG_BEEP, "%s", auth_std.allocfailed);
        return nullptr;
    }
    // A missing group still yields a record, marked by UNKNOWN_GID, which must be freed here; a
    // null record above means the allocation failed.
    if (group->gid == UNKNOWN_GID) {
        const char *missing = auth_text("missing,group,auth");
        sa_audit_security_failure(13, 0, 0, group_name.c_str(), missing);
        show_message(MSG_BEEP, "%s: %s", missing, group_name.c_str());
        group_free(group);
        return nullptr;
    }
    return group;
}
