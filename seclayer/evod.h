// The explicit-value-or-default trio of three consecutive fields f, f+1 and
// f+2 on a page: a SELECT whose choice 1 means an explicit value and choice 2
// the default, the default text (always hidden, display only), and the
// explicit value.
#pragma once

struct fm_form;

inline constexpr int EVOD_HAS_DEFAULT = 1;
inline constexpr int EVOD_EXPLICIT = 1, EVOD_DEFAULT = 2;

struct evod {
    fm_form *form = nullptr;
    int first = 0;
    int flags = 0;
};

// Binds the trio to fields first..first+2 and fills it: with no explicit
// value and a default, the default is chosen and the value field hidden.
void evod_init(evod *trio, fm_form *form, int first, const char *def, const char *value);
// The check of the trio's fields: for the choice field -1 (accepted; the
// value field shown or hidden and emptied), or -2 when the default is chosen
// but there is none; for the value field its index (the caller checks the
// value).  Any other field ends the run.
int evod_chk(evod *trio, int field);
// A new default (or none: the standard "none" text, the explicit choice).
void evod_set_default(evod *trio, const char *def);
// The value in force: the explicit value or the default.
const char *evod_value(evod *trio);
int evod_is_explicit(evod *trio);
void evod_disable(evod *trio);
void evod_enable(evod *trio);
