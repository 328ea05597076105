// One-line messages in the three message windows, saving and restoring what
// a message window showed, window copies, and the warning box.
#pragma once

#include <curses.h>

struct mftab;

// show_message flags.
inline constexpr int MSG_WAIT = 1; // wait for a key, then erase
inline constexpr int MSG_BEEP = 2;
inline constexpr int MSG_PLAIN = 4;     // no standout, no trailing blanks
inline constexpr int MSG_NO_STATUS = 8; // leave the status line alone
inline constexpr int MSG_CENTRE = 0x20;
inline constexpr int MSG_TOP = 0x40;    // the top prompt line (else the error line)
inline constexpr int MSG_BOTTOM = 0x80; // the bottom prompt line

// The message window that `flags` choose (null before the windows exist).
WINDOW *message_window(int flags);

// Writes the formatted text (cut to 1023 characters) into the chosen
// message window; a null format only erases it.  Returns the result of the
// last refresh.
int show_message(int flags, const char *format, ...) __attribute__((format(printf, 2, 3)));
// Keeps what the chosen message window shows in `*slot` (made on first
// use), then shows the text.
int save_and_show_message(WINDOW **slot, int flags, const char *format, ...)
    __attribute__((format(printf, 3, 4)));
// Puts back what `*slot` kept (or erases the window when nothing was kept).
void restore_message(WINDOW **slot, int flags);

// Copies `src`'s contents onto `dst` (made like `src` when null) with both
// cursors at `src`'s; returns `dst`.
WINDOW *copy_window(WINDOW *dst, WINDOW *src);
// A new plain window of the same size and place.
WINDOW *window_like(WINDOW *win);

// A framed box of the formatted text and `lines` (null-ended, or null),
// titled `title` (else the standard warning title); waits for a key.  0, or
// -1 when the box cannot be made or stacked.
int warn_box(const char *const *lines, const char *title, int type, const char *format, ...)
    __attribute__((format(printf, 4, 5)));
// warn_box of the texts of at most 12 rows of a message table, with a last
// line saying when there are more.
int warn_box_table(mftab *rows, int count, const char *title, int type, const char *format, ...)
    __attribute__((format(printf, 5, 6)));
