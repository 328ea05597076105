// Predicates over what was typed into a field: blank text, numbers in a
// range, user and group names, remote names.  They answer 1 or 0 and show
// nothing; the caller reports the error.
#pragma once

// Empty, or only white space.
int is_whitespace(const char *text);
// Only decimal digits (the empty text counts as 0) and low <= number <= high.
// A number too large to represent is out of every range.
int in_range(const char *text, long low, long high);
// The host's password database has an entry of that name (user_exists) or
// has none (user_name_free); the group database has none (group_name_free).
int user_exists(const char *name);
int user_name_free(const char *name);
int group_name_free(const char *name);
// The text holds ':' directly followed by '/' (a host:/path name).
int is_remote_name(const char *text);
