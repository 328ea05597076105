// Characters of the editors' texts.  The texts stay bytes (lengths, limits
// and files count bytes); these helpers say where characters begin and end
// and how wide they are drawn, so that a move, a deletion or a cut never
// splits one.  Under a UTF-8 locale a character is one whole UTF-8 sequence
// (a byte that starts none stands alone and is drawn as "?"); under a
// single-byte locale every byte is a character one column wide.
#pragma once

#include <curses.h>

// Whether characters may take several bytes (the locale is multibyte).
bool tc_multibyte();

// Bytes of the character that starts at s[i], i below len: at least 1.
int tc_char_len(const char *s, int len, int i);
// The same, with the character's wide value in *wc: 0 when the bytes start
// no character (it then stands alone, one byte long).
int tc_decode(const char *s, int len, int i, wchar_t *wc);
// The start of the character after (before) the one at i; len (0) at the end
// (start).
int tc_next(const char *s, int len, int i);
int tc_prev(const char *s, int len, int i);
// The start of the character that holds byte i (i itself when it starts
// one, len for i at or past len).
int tc_start(const char *s, int len, int i);
// The first character start at or after byte i.
int tc_start_after(const char *s, int len, int i);
// The bytes a typed character that begins with `lead` takes: 1 for a
// single-byte character, 0 for a byte that begins none.
int tc_lead_len(int lead);

// Columns the bytes [from, to) take on the screen.
int tc_columns(const char *s, int from, int to);
// The bytes from `from` of the whole characters that fit in `cols` columns
// (at most `len` - `from`); from the start, where the character drawn at
// column `cols` begins.
int tc_fit(const char *s, int len, int from, int cols);

// A word character: a letter or digit of the locale, "'" or "_".
bool tc_is_word(const char *s, int len, int i);

// Draws the character at s[i] (multibyte locale) with `attr`; returns its
// length in bytes.
int tc_draw_char(WINDOW *win, const char *s, int len, int i, attr_t attr);
