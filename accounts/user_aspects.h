// The six aspect screens of an examined account (audit events, password
// expiration, identity, logins, password options, privileges), each run on
// the current account, and what they share: the account's name at the top,
// the mode text and note for their run, and the refusal of accounts that
// may not be changed.
#pragma once

#include <cstddef>
#include <string>

struct evod;
struct fm_form;
struct screen;
struct user_rec;

int fnUEA();
int fnUEE();
int fnUEI();
int fnUEL();
int fnUEPw();
int fnUEPv();

// The record of the account `name` when the aspect (1..6) can be shown for
// it (the caller frees it), else null with the reason in the buffer.
user_rec *enforce_identity(const char *name, int aspect, char *buf, size_t len);
// The subject of every aspect screen: the current account's name.
const char *current_user_name(fm_form *form);

// Loads the aspect screen titled by `title_key`, installs its check and
// shows the current account's name in its first field, which cannot be
// entered.  Returns the page's form.
fm_form *open_aspect(screen *s, const char *title_key, int (*check)(int field));
// Runs the screen with `context_key` as the mode text and `note` (when not
// null) on the message line; both are put back afterwards.
int run_aspect(screen *s, const char *context_key, const char *note);
// What stands against changing this aspect of the current account: the
// retired message for a retired account, else (when the aspect has one)
// the NIS message for an NIS account; null otherwise.  Shown as the note of
// the screen, and the refusal of its execute step.
const char *aspect_note(const char *retired_key, const char *nis_key);
// The check of a field of an explicit-or-default trio: the choice of a
// default that does not exist is refused; an explicit value must pass the
// rule, and with `zero_keyword` a good value that stands for 0 (the
// keyword, shortened or in another case, or nothing) is written as the
// keyword.
// Refusals are shown; 1 accepts, 0 refuses.
using value_rule = const char *(*)(const char *text, char *buf, size_t len);
int trio_check(evod *trio, int field, value_rule rule, bool zero_keyword);

// A field check's refusal: a text is shown on the message line, the empty
// text (already shown) is not.  Always 0.
int show_refusal(const char *problem);

// The form field's text without the blanks around it.
std::string field_text(fm_form *form, int field);
