/*
 * Describes the expected layout of the program's form pages as constant tables. Each page is an
 * array of field templates closed by END, each screen has an array of pointers to its pages, and
 * account_forms ties a screen code to that array, its page count and its auxiliary forms. Callers
 * reach a row through account_screen or walk the whole table with account_form_count. Field
 * positions in these arrays must agree with the field numbers the screens use.
 */
#include "accounts/form_templates.h"

#include <cstring>
#include <iterator>

namespace {

// Shorthand for the template pairs below.
constexpr form_template T = {FM_TEXT, 0};
// The digit in an S name is the number of choices the field offers.
constexpr form_template S2 = {FM_SELECT, 2};
constexpr form_template S3 = {FM_SELECT, 3};
constexpr form_template S4 = {FM_SELECT, 4};
constexpr form_template S5 = {FM_SELECT, 5};
constexpr form_template S6 = {FM_SELECT, 6};
constexpr form_template L = {FM_DEFINE, LIST_FIELD_ROWS};
constexpr form_template END = {FT_END, 0};
// The explicit-or-default trio: the choice, the hidden default, the value.
#define TRIO S2, T, T

const form_template one_name[] = {T, END};
const form_template two_names[] = {T, T, END};

const form_template ue_page[] = {T, S6, END};
const form_template uea_page[] = {T, T, T, T, T, T, T, T, T, T, T, T, T, T, T, T, T, T, T, T, T, END};
// TRIO takes three field positions: here the first covers fields 5 to 7, the second 8 to 10 and
// the third 11 to 13.
const form_template uee_page[] = {T, T, T, T, T, TRIO, TRIO, TRIO, END};
const form_template uei_page[] = {T, T, T, T, T, L, T, S5, T, T, TRIO, END};
const form_template uel_page[] = {T, T, T, T, T, T, T, T, TRIO, T, T, T, S3, END};
const form_template uepw_page[] = {T, T, S3, T, S3, T, S3, T, TRIO, S3, T, S4, S2, END};
const form_template uepv_page[] = {T, S2, L, S2, L, END};
const form_template uc_page0[] = {T, T, S2, END};
const form_template uc_page1[] = {TRIO, L, TRIO, TRIO, S3, TRIO, TRIO, T, END};
const form_template mkgrp_page[] = {T, S2, TRIO, END};
const form_template da_page[] = {L, L, END};
const form_template dl_page[] = {T, T, T, T, T, END};
const form_template dp_page[] = {T, T, T, S2, S2, T, S2, S2, S2, END};
const form_template ds_page[] = {S2, S2, T, END};
const form_template tce_page[] = {T, T, T, T, T, T, T, T, T, T, TRIO, TRIO, TRIO, END};
const form_template tae_page[] = {T, S3, L, END};
const form_template output_page[] = {S3, T, T, T, END};

#undef TRIO

// One pointer a page; the number of pointers must equal the page count in account_forms, as
// nothing marks the end of these arrays.
const form_template *const ue[] = {ue_page};
const form_template *const uea[] = {uea_page};
const form_template *const uee[] = {uee_page};
const form_template *const uei[] = {uei_page};
const form_template *const uel[] = {uel_page};
const form_template *const uepw[] = {uepw_page};
const form_template *const uepv[] = {uepv_page};
const form_template *const uc[] = {uc_page0, uc_page1};
const form_template *const name1[] = {one_name};
const form_template *const name2[] = {two_names};
const form_template *const mkgrp[] = {mkgrp_page};
const form_template *const da[] = {da_page};
const form_template *const dl[] = {dl_page};
const form_template *const dp[] = {dp_page};
const form_template *const ds[] = {ds_page};
const form_template *const tce[] = {tce_page};
const form_template *const tae[] = {tae_page};
const form_template *const output[] = {output_page};

constexpr int CE = INITFORM_CONFIRM | INITFORM_ERROR;

} // namespace

// Stands outside the unnamed namespace because other code refers to it by name; it has no row in
// account_forms.
const form_template uc_exit_template[] = {T, S4, S2, END};

// Screens with the same layout share one template array, as the single-name screens do with name1.
// A zero mask means the screen has no auxiliary form.
const account_screen_forms account_forms[] = {
    {"UE", 1, ue, 0},         {"UEA", 1, uea, CE},
    {"UEE", 1, uee, CE},      {"UEI", 1, uei, CE},
    {"UEL", 1, uel, CE},      {"UEPw", 1, uepw, CE},
    {"UEPv", 1, uepv, CE},    {"UC", 2, uc, CE | INITFORM_EXIT},
    {"UR", 1, name1, CE},     {"mkgrp", 1, mkgrp, INITFORM_ERROR},
    {"DA", 1, da, CE},        {"DL", 1, dl, CE},
    {"DP", 1, dp, CE},        {"DS", 1, ds, CE},
    {"TC/E", 1, tce, CE},     {"TD", 1, name1, CE},
    {"TL", 1, name1, CE},     {"TU", 1, name1, CE},
    {"TAE", 1, tae, CE},      {"TAD", 1, name1, CE},
    {"output", 1, output, 0}, {"RPU", 1, name1, 0},
    {"R_G", 1, name1, 0},     {"R_T", 1, name2, 0},
    {"RLU", 1, name2, 0},
};
const int account_form_count = static_cast<int>(std::size(account_forms));

// The match is exact, including case and any slash: "TC/E" is found, "tc/e" gives null. `name`
// must not be null.
const account_screen_forms *account_screen(const char *name) {
    for (const auto &s : account_forms)
        if (std::strcmp(s.name, name) == 0)
            return &s;
    return nullptr;
}
