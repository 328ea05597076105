// Numbered error texts from the program's binary error file, shown in the
// error window, which waits for the user.  Error n is always asked for as -n.
#pragma once

#include <curses.h>

// Attaches the opened error file and the error window (colour class
// error_window); 0 when either is missing, else 1.
int err_attach(int fd, WINDOW *win);
// Replaces the file descriptor (-1: none).
void err_set_fd(int fd);

// The text of error -n (n > 0), at most 79 characters, in a buffer that the
// next call reuses; null for 0 or a positive number, without a file, or when
// the entry or its text cannot be read.  Remembers the error's help topic
// for the next showing.
const char *err_text(int n);

// Shows `text` in the error window in standout and waits for Return or
// cancel (1) or break (0).  When the text was read by err_text or
// err_show_number for this showing and the error has a help topic, the topic
// is on the help stack while the box waits.  0 at once when no window or
// file is attached.
int err_show(const char *text);
// err_show(err_text(n)); 0 shows the error window without a text.
int err_show_number(int n);

// The help topic remembered from the last err_text (0 none); the next
// err_show uses and clears it.
int err_pending_topic();
