// The audit events recorded for an account: for each of the 20 event
// classes, always, never, or whatever the system's audit settings say.
#include <cstdint>
#include <string>

#include "accounts/account_messages.h"
#include "accounts/account_update.h"
#include "accounts/user_aspects.h"
#include "framework/form_engine.h"
#include "platform/audit_records.h"
#include "seclayer/choosers.h"
#include "seclayer/diagnostics.h"
#include "seclayer/layer_messages.h"
#include "seclayer/plist.h"
#include "seclayer/screen.h"
#include "seclayer/text_utils.h"
#include "seclayer/user_record.h"

namespace {

// Shows and stores which audit events are recorded for the current account, with one form field
// for each event class. fnUEA turns two bit masks of the account's prpw entry into words on the
// form, UEA_check and the chooser work on those words, and UEA_execute turns them back into masks
// and passes the entry to update_prpw. Class i is bit i of both masks and field i + 1 of the form,
// so loading and storing must keep the same mapping.
constexpr int CLASS_COUNT = 20;
enum audit_word { ALWAYS, NEVER, DEFAULT, WORD_COUNT };

const char *word_text(int word) {
    static const char *const keys[WORD_COUNT] = {"always,audit,auth", "never,audit,auth",
                                                 "default,audit,auth"};
    return auth_text(keys[word]);
}

// The word the text names: itself ignoring case, else the one word it
// begins; -1 for none or more than one.
int word_of(const std::string &text) {
    // A match of 2 wins at once, whatever was found before it. A match of 1 only makes a
    // candidate, so a text that begins two of the words leaves prefixes at 2 and gives -1.
    int found = -1, prefixes = 0;
    for (int w = 0; w < WORD_COUNT; ++w) {
        int match = prefix_match(text.c_str(), word_text(w));
        if (match == 2)
            return w;
        if (match == 1) {
            found = w;
            ++prefixes;
        }
    }
    return prefixes == 1 ? found : -1;
}

form_rec pages[1];

int pick_word(char *text, WINDOW *) {
    plist *words = plist_new_strs(WORD_COUNT, 0);
    for (int w = 0; w < WORD_COUNT; ++w)
        plist_append(words, word_text(w));
    int key = pick_one_string(text, words, auth_text("pplist,audit,auth"), nullptr);
    plist_free(words);
    return key;
}

int UEA_check(int field) {
    if (field < 1 || field > CLASS_COUNT)
        diag_fatal("UEA_check(%d) s.n.h.", field);
    fm_form *form = pages[0].form;
    std::string text = field_text(form, field);
    int word = word_of(text);
    if (word < 0) {
        show_message(MSG_BEEP, "%s: %s", auth_text("unknown,audit,auth"), text.c_str());
        return 0;
    }
    // The full word replaces what was typed, so an accepted abbreviation ends up spelled out.
    fm_set_text(form, field, word_text(word));
    return 1;
}

const char *UEA_execute(char *buf, int size) {
    if (const char *refusal = aspect_note("retired,audit,auth", nullptr))
        return refusal;
    fm_form *form = pages[0].form;
    pw_fields &own = current_user->prpw.own;
    uint32_t control = 0, disposition = 0;
    for (int i = 0; i < CLASS_COUNT; ++i) {
        uint32_t bit = 1u << i;
        // UEA_check keeps no result, so the texts are parsed again here, and one that names no
        // single word ends in diag_fatal. With class 0 always, class 1 never and the rest default,
        // control becomes 3 and disposition 1.
        switch (word_of(field_text(form, i + 1))) {
        case ALWAYS:
            control |= bit;
            disposition |= bit;
            break;
        case NEVER:
            control |= bit;
            break;
        case DEFAULT:
            break;
        default:
            diag_fatal("UEA_execute s.n.h. (class %d)", i);
        }
    }
    own.audit_control = control;
    own.audit_disp = disposition;
    uint32_t &flags = current_user->prpw.own_flags.w1;
    // With every class on default the entry gives up its own audit setting. Otherwise both flags
    // are set together, because fnUEA reports an entry in which they differ.
    if (control)
        flags |= PW1_AUDITCTL | PW1_AUDITDISP;
    else
        flags &= ~(PW1_AUDITCTL | PW1_AUDITDISP);
    return update_prpw(current_user,
                       auth_text("update-audit,audit,auth", "successful update of user audit mask"), buf,
                       static_cast<size_t>(size));
}

screen uea_screen = {"UEA", 1, pages, UEA_execute, current_user_name, nullptr, {}};

} // namespace

int fnUEA() {
    fm_form *form = open_aspect(&uea_screen, "title,audit,auth", UEA_check);
    const prpw_entry &entry = current_user->prpw;
    bool control = entry.own_flags.w1 & PW1_AUDITCTL, disposition = entry.own_flags.w1 & PW1_AUDITDISP;
    // The mismatch is only recorded; the screen still opens, and the control flag alone decides
    // below whether the masks are used.
    if (control != disposition)
        sa_audit_security_failure(
            14, 0, 0, current_user->name.c_str(),
            auth_text("differ-audit,audit,auth", "Differing audit control and disposition states"));
    for (int i = 0; i < CLASS_COUNT; ++i) {
        uint32_t bit = 1u << i;
        // The disposition bit counts only where the control bit is set; a class without its
        // control bit shows as default.
        int word = !control || !(entry.own.audit_control & bit) ? DEFAULT
                   : (entry.own.audit_disp & bit)               ? ALWAYS
                                                                : NEVER;
        fm_set_text(form, i + 1, word_text(word));
        fm_set_chooser(form, i + 1, pick_word);
    }
    fm_set_current(form, 1);
    return run_aspect(&uea_screen, "context,audit,auth", aspect_note("retired,audit,auth", nullptr));
}
