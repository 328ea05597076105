// The numbers that control passwords and logins, shared by the user,
// System Defaults and terminal screens: their parsing, display and error
// texts and the consistency of the password times; the conversion between
// lists of kernel-privilege or authorisation names and the masks the
// security databases keep; and the primary authorisations an account holds
// through a group of the same name.
//
// Where a value takes the keyword (the "infinite" standard message), any
// beginning of it, or nothing at all, stands for 0.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <ctime>

struct plist;
struct user_rec;

// The module word of the keys these rules look up ("auth"; the terminal
// program uses "term").
void set_control_module(const char *module);
// The text of the key `message_routine` (as "title,terminal") with that
// module word, kept for the rest of the run.
const char *control_text(const char *message_routine);
const char *control_module_word();

bool matches_keyword(const char *text);

bool str_to_login_tries(const char *text, unsigned *out); // keyword or 1..99
char *login_tries_text(unsigned tries, char *buf, size_t len);
const char *check_login_tries(const char *text, char *buf, size_t len);

bool str_to_login_delay(const char *text, long *out); // 0..600
char *login_delay_text(long delay, char *buf, size_t len);
const char *check_login_delay(const char *text, char *buf, size_t len);

bool str_to_login_timeout(const char *text, unsigned short *out); // keyword or 0..600
char *login_timeout_text(unsigned short timeout, char *buf, size_t len);
const char *check_login_timeout(const char *text, char *buf, size_t len);

bool str_to_max_password_length(const char *text, int *out); // 5..80
char *max_password_length_text(int length, char *buf, size_t len);
const char *check_max_password_length(const char *text, char *buf, size_t len);

inline constexpr time_t SECONDS_A_DAY = 86400;
bool str_to_days(const char *text, time_t *out); // 0..365 days, in seconds
char *days_text(time_t seconds, char *buf, size_t len);
const char *check_days(const char *text, char *buf, size_t len);

bool str_to_limit_password_time(const char *text, time_t *out); // keyword or 1..365 days
char *limit_days_text(time_t seconds, char *buf, size_t len);
const char *check_limit_days(const char *text, char *buf, size_t len);

char *days_between_text(time_t first, time_t second, char *buf, size_t len);

// The three times in seconds, written only when all pass; else the first
// failing rule's text.
const char *check_password_times(const char *min_text, const char *expire_text, const char *lifetime_text,
                                 time_t *min, time_t *expire, time_t *lifetime, char *buf, size_t len);

// A list of names to a mask; *known the names found.  Unknown names (the
// first ten) are shown in a box and the empty text refuses the list.
const char *priv_names_to_mask(plist *names, char *buf, size_t len, uint32_t *mask, int *known);
const char *auth_names_to_mask(plist *names, char *buf, size_t len, uint32_t *mask, int *known);
// Sorted name lists of a mask's bits (the caller frees them); the kernel
// list never holds the unnamed privileges 4 and 5; auth_names is null when
// the authorisation table cannot be read.
plist *kernel_priv_names(uint32_t mask);
plist *auth_names(uint32_t mask);
void sort_unique_names(plist *names);

// Sets in the account's command-authorisation mask the primary
// authorisations whose same-named group is one of `groups`; the number
// newly set.
int grant_group_auths(user_rec *rec, plist *groups);
// Takes the account out of the groups of primary authorisations it does not
// hold; refused (with the text) when such a group is its primary group.
const char *drop_auth_groups(user_rec *rec, char *buf, size_t len);
