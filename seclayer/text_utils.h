// Small text helpers of the security layer: the "/dev/" prefix of device
// names, path parts, case-insensitive word matching, blank tests, number
// parsing with range checks and the local date text.
#pragma once

#include <cstdint>
#include <ctime>

// Puts "/dev/" in front of a name that does not start with "/".  With a null
// buffer: a new malloc'd copy (at least `size` + 1 bytes).  With the name's
// own buffer of `size` bytes: in place, null when the result would not fit.
// With another buffer of `size` bytes: a copy there, null when it would not
// fit (nothing is written then).
char *dev_add_prefix(char *name, char *buffer, int size);
// Removes a leading "/dev/" (exactly those five characters) the same ways.
char *dev_strip_prefix(char *name, char *buffer, int size);

// The part after the last "/", or the whole path.
const char *path_tail(const char *path);
// The path up to its last "/" ("/" for a path in the root, "." for a path
// without any "/"): into the buffer (cut to size-1) or, for a null buffer, a
// new malloc'd text.
char *dir_name(const char *path, char *buffer, int size);

// 2 when `text` equals `word` ignoring case, 1 when it is a shorter
// beginning of it, 0 otherwise.
int prefix_match(const char *text, const char *word);

// The local time in the locale's date-and-time format; one static buffer.
const char *date_text(time_t when);

// 1 when the text holds nothing but white space (or is null).
int str_is_blank(const char *text);

// 1 when `text` is an optionally signed decimal number, with blanks around it
// and after the sign, that fits 31 bits and lies in min..max; only then is
// *value (when given) set.
int str_to_int_range(const char *text, int min, int max, int *value);
// The same without a sign, in base 10 or 8, for unsigned 32-bit numbers.
int str_to_uint_base(int base, const char *text, uint32_t min, uint32_t max, uint32_t *value);
int str_to_dec_range(const char *text, uint32_t min, uint32_t max, uint32_t *value);
int str_to_oct_range(const char *text, uint32_t min, uint32_t max, uint32_t *value);
