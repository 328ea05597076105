/*
 * Runs the forms that create, change and remove device assignments, and the checks on the device
 * lists behind them. Checking the name field loads a private copy of the entry into `working` and,
 * when editing, its device names into `devices`; both are shared by the later steps and freed when
 * the form ends. The execute step puts the form's values into that copy and hands it to
 * write_device_assignment, which stores and audits it. The name must therefore be accepted before
 * anything is executed.
 */
#include "accounts/device_assignment_screens.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cstdio>
#include <memory>
#include <string>

#include "accounts/account_messages.h"
#include "accounts/control_rules.h"
#include "accounts/field_names.h"
#include "accounts/form_templates.h"
#include "accounts/screen_messages.h"
#include "framework/form_engine.h"
#include "framework/keys.h"
#include "platform/audit_records.h"
#include "platform/device_assignment.h"
#include "platform/quiet_zone.h"
#include "seclayer/choosers.h"
#include "seclayer/device_list.h"
#include "seclayer/diagnostics.h"
#include "seclayer/list_field.h"
#include "seclayer/plist.h"
#include "seclayer/screen.h"
#include "seclayer/text_utils.h"

namespace {

// The missing-resource code of a lack of memory.
constexpr int NO_MEMORY = 6;
// The minor-number bit that tells a line from its twin (the same line with
// or without modem control).
constexpr unsigned TWIN_BIT = 0x80;
constexpr int DEVICE_LINE_MAX = 1024;

// The entry being edited or removed, owned here. It is empty until devasg_load succeeds, and again
// after a failed copy.
std::unique_ptr<dvag_entry> working;
// The list the user edits, kept apart from working->devices until TAE_execute copies it over.
plist *devices = nullptr;
// Set by fnTAE before the form runs; check_tae_name uses it to tell a new assignment from an
// existing one.
int creating = 0;

enum { TAE_NAME = 0, TAE_USAGE = 1, TAE_DEVICES = 2 };

// The usage choices of the form and the flags they stand for.
constexpr uint32_t usage_flag_of_choice[] = {0, 0x2, 0x1, 0x4};

// The inverse of the table above, the lowest choice winning: 0x4 gives 3, while 0x3 gives 1
// because 0x2 is tested first. No known flag gives 1 as well.
int choice_of_usage(uint32_t usage) {
    for (int choice = 1; choice <= 3; ++choice)
        if (usage & usage_flag_of_choice[choice])
            return choice;
    return 1;
}

// The enum below indexes this table, so both must keep the same order; the title must stay at 0,
// where load_screen takes it.
module_table tae_texts{"title,assign",  "okupd-audit,assign", "notcdev-fmt,assign", "dup-fmt,assign",
                       "exists,assign", "notcdev,assign",     "notfound,assign"};
enum { TAE_TITLE, TAE_OKUPD_AUDIT, TAE_NOTCDEV_FMT, TAE_DUP_FMT, TAE_EXISTS, TAE_NOTCDEV, TAE_NOTFOUND };
module_table tad_texts{"delete,assign", "okrm-audit,assign", "none,assign"};
enum { TAD_TITLE, TAD_OKRM_AUDIT, TAD_NONE };

form_rec tae_pages[1];
form_rec tad_pages[1];

const char *TA_subject(fm_form *form) {
    return fm_get_text(form, 0);
}

void free_working_state() {
    plist_free(devices);
    devices = nullptr;
    working.reset();
}

// The /dev names of a new assignment: every character device of the line's
// number and of its twin's, and the path itself.
plist *seed_devices(const char *path, dev_t rdev) {
    // Flipping the bit works in both directions: minor 5 gives 133, and 133 gives 5.
    unsigned twin_minor = minor(rdev) ^ TWIN_BIT;
    plist *list = dev_list(S_IFCHR, static_cast<long long>(rdev));
    plist *twins = dev_list(S_IFCHR, static_cast<long long>(makedev(major(rdev), twin_minor)));
    // Either search may yield no list. The twins are then used alone or, failing both, an empty
    // list is made, so that the path has somewhere to go.
    if (!list) {
        list = twins;
    } else if (twins) {
        plist_move_all(list, twins);
        plist_free(twins);
    }
    if (!list)
        list = plist_new_strs(4, 4);
    // The path may already be among the names found; devlist_normalize removes the repetition
    // later. A null result means that there was no memory.
    if (list)
        plist_append(list, path);
    return list;
}

plist *copy_device_list(const dvag_entry &entry) {
    // The extra place keeps the size above 0 for an entry without devices. Names are copied only
    // when DV_DEVICES says that the entry has any.
    plist *list = plist_new_strs(static_cast<int>(entry.devices.size()) + 1, 8);
    if (list && entry.flags & DV_DEVICES)
        for (const auto &device : entry.devices)
            plist_append(list, device.c_str());
    return list;
}

int refuse_no_memory() {
    return refuse_field(control_text("allocfailed,*"));
}

int check_tae_name(fm_form *form) {
    std::string path = device_path_of_field(form, TAE_NAME);
    std::string name = strip_device_field(form, TAE_NAME);
    // A list loaded for an earlier name must not be carried over if this name is refused.
    plist_free(devices);
    devices = nullptr;
    if (creating) {
        dev_t rdev = 0;
        // A new name must not be assigned yet and must be a character device, whose number then
        // seeds the list of names.
        if (getdvagnam(name.c_str()))
            return refuse_field(tae_texts.text(TAE_EXISTS));
        if (!is_char_device(path.c_str(), &rdev))
            return refuse_field(tae_texts.text(TAE_NOTCDEV));
        if (devasg_load(nullptr) != 0)
            return refuse_no_memory();
        // The blank entry needs DV_VALID, since an entry written without it is removed.
        working->flags |= DV_VALID;
        working->name = name;
        devices = seed_devices(path.c_str(), rdev);
    } else {
        const dvag_entry *found = getdvagnam(name.c_str());
        if (!found)
            return refuse_field(tae_texts.text(TAE_NOTFOUND));
        if (devasg_load(found) != 0)
            return refuse_no_memory();
        devices = copy_device_list(*working);
    }
    if (!devices) {
        sa_audit_no_resource(control_text("nomem-audit,assign"), NO_MEMORY, control_text("alloc-audit,*"));
        return refuse_no_memory();
    }
    devlist_normalize(devices);
    fm_select_value(form, TAE_USAGE, working->flags & DV_USAGE ? choice_of_usage(working->usage) : 1);
    // From here on the name is fixed, because `working` and `devices` belong to it. fnTAE shows
    // the field again for the next run.
    fm_hide_field(form, TAE_NAME);
    // Filling in the stored values is not an edit by the user, so the change marks are cleared;
    // for a new assignment they stay.
    if (!creating)
        fm_clear_changed(form);
    return 1;
}

int TAE_check(int field) {
    fm_form *form = tae_pages[0].form;
    char buf[EXECUTE_BUF];
    switch (field) {
    case TAE_NAME:
        return check_tae_name(form);
    case TAE_USAGE: {
        int choice = fm_get_choice_value(form, TAE_USAGE);
        if (choice < 1 || choice > 3)
            break;
        return 1;
    }
    case TAE_DEVICES:
        if (const char *error = devlist_check(devices, working ? working->name.c_str() : "", buf, sizeof buf))
            return refuse_field(error);
        return 1;
    default:
        break;
    }
    diag_fatal("TAE_check(%d) s.n.h.", field);
}

const char *TAE_execute(char *buf, int size) {
    fm_form *form = tae_pages[0].form;
    // Checked again here, because the field check may have been passed before the list or the
    // other assignments changed.
    if (const char *error = devlist_check(devices, working->name.c_str(), buf, static_cast<size_t>(size)))
        return error;
    // The entry keeps its own copy: the list is edited again after a failed
    // write and freed apart from it.
    working->devices.clear();
    for (int i = 0; i < plist_count(devices); ++i)
        working->devices.emplace_back(plist_at(devices, i));
    // The flag must agree with the list: copy_device_list and devlist_check look at the devices
    // only when it is set.
    if (working->devices.empty())
        working->flags &= ~DV_DEVICES;
    else
        working->flags |= DV_DEVICES;
    int choice = fm_get_choice_value(form, TAE_USAGE);
    if (choice < 1 || choice > 3)
        diag_fatal("TAE_execute s.n.h.");
    working->flags |= DV_USAGE;
    // Replaces the whole usage word, so an entry that had several usage flags keeps just the
    // chosen one.
    working->usage = usage_flag_of_choice[choice];
    return write_device_assignment(working.get(), fm_get_text(form, TAE_NAME),
                                   tae_texts.text(TAE_OKUPD_AUDIT), buf, static_cast<size_t>(size));
}

screen tae_screen = {"TAE", 1, tae_pages, TAE_execute, TA_subject, nullptr, {}};

// Loads the named entry into `working`. TAD_execute uses it without a test, so this check must
// have succeeded first.
int TAD_check(int field) {
    if (field != 0)
        diag_fatal("TAD_check(%d) s.n.h.", field);
    fm_form *form = tad_pages[0].form;
    std::string name = strip_device_field(form, 0);
    const dvag_entry *found = getdvagnam(name.c_str());
    if (!found)
        return refuse_field(tad_texts.text(TAD_NONE));
    if (devasg_load(found) != 0)
        return refuse_no_memory();
    return 1;
}

const char *TAD_execute(char *buf, int size) {
    working->flags &= ~DV_VALID; // an assignment written without it is removed
    return write_device_assignment(working.get(), fm_get_text(tad_pages[0].form, 0),
                                   tad_texts.text(TAD_OKRM_AUDIT), buf, static_cast<size_t>(size));
}

screen tad_screen = {"TAD", 1, tad_pages, TAD_execute, TA_subject, nullptr, {}};

// Needs the screen's name to find its template, and reports the outcome of initform itself, so
// callers get no result to test.
void load_screen(screen &s, form_rec &page, module_table &texts) {
    page.title = texts.text(0);
    page.templ = account_screen(s.name)->templates[0];
    initform(&s, INITFORM_CONFIRM | INITFORM_ERROR);
    initform_report(&s);
}

} // namespace

const char *write_device_assignment(dvag_entry *entry, const char *name, const char *audit_text, char *errbuf,
                                    size_t len) {
    // The quiet zone covers the write together with its audit record or error text. Success and
    // failure both pass the exit below, so do not return in between.
    enter_quiet_zone();
    int stored = putdvagnam(name, entry);
    if (stored)
        sa_audit_subsystem(7, name, audit_text);
    else
        std::snprintf(errbuf, len, "%s: %s", control_text("failed,upd_devasg"), name);
    exit_quiet_zone();
    return stored ? nullptr : errbuf;
}

// Gives `working` a copy of `entry` that may be changed freely, or a blank entry for null. Returns
// 0, or -1 after an audit record when the copy failed; `working` is then empty.
int devasg_load(const dvag_entry *entry) {
    if (entry) {
        working.reset(copydvagent(entry, nullptr));
    } else if (working) {
        *working = dvag_entry{};
    } else {
        working = std::make_unique<dvag_entry>();
    }
    if (working)
        return 0;
    sa_audit_no_resource(control_text("copy-audit,assign"), NO_MEMORY, control_text("alloc-audit,*"));
    return -1;
}

void devlist_normalize(plist *list) {
    if (!list)
        return;
    // Prefixes are added before sorting, as they change the order, and sorting comes before
    // plist_unique, so that a name given with and without the prefix ends up once.
    for (int i = 0; i < plist_count(list); ++i) {
        const char *name = plist_at(list, i);
        if (name[0] != '/')
            plist_replace(list, dev_add_prefix(const_cast<char *>(name), nullptr, 0), i);
    }
    plist_sort(list, plist_strcmp);
    plist_unique(list, plist_strcmp);
}

// Returns null when the list is acceptable, else the text in buf. The list itself is changed: it
// comes back prefixed, sorted and without duplicates.
const char *devlist_check(plist *list, const char *own_name, char *buf, size_t len) {
    devlist_normalize(list);
    for (int i = 0; i < plist_count(list); ++i) {
        const char *device = plist_at(list, i);
        if (!is_char_device(device))
            return rule_text(buf, len, format_message(tae_texts.text(TAE_NOTCDEV_FMT), "s", device).c_str());
    }
    const char *duplicate = nullptr;
    std::string other;
    setdvagent();
    while (const dvag_entry *entry = getdvagent()) {
        // Skips invalid entries, entries without devices and the assignment being edited, which
        // would otherwise clash with its own stored devices.
        if (!(entry->flags & DV_VALID) || entry->name == own_name || !(entry->flags & DV_DEVICES))
            continue;
        for (const auto &device : entry->devices) {
            // The binary search relies on the sorting done by devlist_normalize above, with the
            // same comparison function.
            int at = plist_bsearch(list, device.c_str(), plist_strcmp);
            if (at >= 0) {
                duplicate = plist_at(list, at);
                // Copied while the entry is at hand, because the message is built only after
                // enddvagent has closed the walk; `duplicate` points into the caller's list and
                // stays valid.
                other = entry->name;
                break;
            }
        }
        if (duplicate)
            break;
    }
    enddvagent();
    if (!duplicate)
        return nullptr;
    return rule_text(buf, len,
                     format_message(tae_texts.text(TAE_DUP_FMT), "ss", duplicate, other.c_str()).c_str());
}

int devlist_edit(char *, WINDOW *) {
    if (!devices)
        return FK_NONE; // no assignment named yet
    devlist_normalize(devices);
    return vfield_edit(tae_pages[0].form, TAE_DEVICES, devices, 1, ppcdev_many, page_list_window(TAE_DEVICES),
                       DEVICE_LINE_MAX);
}

int fnTAE(int create) {
    creating = create;
    load_screen(tae_screen, tae_pages[0], tae_texts);
    fm_form *form = tae_pages[0].form;
    fm_set_check(form, TAE_check);
    fm_set_chooser(form, TAE_DEVICES, devlist_edit);
    // Only a placeholder; the names are in `devices` and are edited through devlist_edit.
    fm_set_text(form, TAE_DEVICES, "...");
    fm_show_field(form, TAE_NAME);
    // A new assignment picks from the character devices, a change from the existing assignments.
    fm_set_chooser(form, TAE_NAME, create ? ppcdev : ppdevasg);
    int result = present_form(&tae_screen);
    free_working_state();
    return result;
}

int fnTAE_modify(int) {
    return fnTAE(0);
}

int fnTAE_create(int) {
    return fnTAE(1);
}

int fnTAD(int) {
    load_screen(tad_screen, tad_pages[0], tad_texts);
    fm_set_check(tad_pages[0].form, TAD_check);
    fm_set_chooser(tad_pages[0].form, 0, ppdevasg);
    int result = present_form(&tad_screen);
    // The loaded entry is dropped whether the removal was carried out or cancelled, so the next
    // screen starts without it.
    free_working_state();
    return result;
}
