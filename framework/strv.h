// Null-terminated string vectors: arrays of pointers to separately allocated
// (malloc) strings, as the framework's callers pass them around.  Each vector
// made here is backed by a std::vector that knows its own capacity, so
// appending never guesses how much room an array has.
#pragma once

// The pieces of `text` between the characters of `delims` (empty pieces
// skipped; the whole text as one piece when `delims` is null or empty), each
// a new string.  A null text gives an empty vector.
char **strv_split(const char *text, const char *delims);

// Moves the strings of `more` onto the end of `vec` and returns the vector
// that now holds them all (it may have moved).  Either may be null: the other
// is returned.  `more`'s own array is released when it was made here; the
// strings now belong to the result.  A `vec` not made here is copied into a
// new vector; its old array stays the caller's.
char **strv_append(char **vec, char **more);

// strv_append(vec, strv_split(text, delims)).
char **strv_append_split(char **vec, const char *text, const char *delims);

// Frees every string and the vector (an array not made here: the strings
// only, the array stays the caller's).  Null does nothing.
void strv_free(char **vec);

// The number of strings before the null (0 for null).
int strv_count(char *const *vec);
