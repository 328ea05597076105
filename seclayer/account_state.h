// What the screens ask of an account's protected entry and of a terminal's
// entry: the user type and its text, the lock state, the form of the
// encrypted password, and the authorisations and kernel privileges it holds.
// A value the entry does not set is taken from the System Defaults beside it.
#pragma once

#include <cstdint>

#include "platform/protected_password.h"
#include "platform/terminal_control.h"

// user_type_bits
inline constexpr int UT_ROOT = 0;
inline constexpr int UT_OPER = 1;
inline constexpr int UT_SSO = 2;
inline constexpr int UT_ADMIN = 3;
inline constexpr int UT_PSEUDO = 4;
inline constexpr int UT_GENERAL = 5;
inline constexpr int UT_RETIRED = 6;
inline constexpr int UT_COUNT = 7;

// The text of a type bit 0..6, else the unknown text; texts are fetched
// once and kept.
const char *utype_text(int bit);
const char *utype_unknown_text();
// The first type bit (0..6) set in a mask, or -1; and its text.
int utype_of_mask(uint32_t mask);
const char *utype_text_of_mask(uint32_t mask);
// The type whose text equals `text` ignoring case, else the only type whose
// text begins with it; -1 when none does, or when two begin with it before
// an exact match is met.
int utype_by_name(const char *text);

// account_lock_state bits
inline constexpr int LOCK_ADMIN = 1;
inline constexpr int LOCK_TRIES = 2;
inline constexpr int LOCK_EXPIRED = 4;
int account_lock_state(const prpw_entry *entry);
// LOCK_ADMIN and LOCK_TRIES of a terminal.
int terminal_lock_state(const prtc_entry *entry);

// password_field_state
inline constexpr int PWF_NONE = 0;
inline constexpr int PWF_EMPTY = 1;
inline constexpr int PWF_MALFORMED = 2;
inline constexpr int PWF_GOOD = 3;
int password_field_state(const prpw_entry *entry);

// 1 when the account's command-authorisation mask (else the default one)
// holds the authorisation `name` of the platform's table.
int user_has_auth(const prpw_entry *entry, const char *name);
// 1 when the account's kernel privilege mask (else the default one) holds
// the privilege `name`, or the bit 0..7.
int kernel_priv_by_name(const prpw_entry *entry, const char *name);
int kernel_priv_bit(const prpw_entry *entry, int bit);
