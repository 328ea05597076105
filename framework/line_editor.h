// The one-line editor (stand-in until the line editor lands: typing,
// backspace, left and right, and the default terminating keys only).
#pragma once

#include <curses.h>

struct el_state;

// An editor of `buffer` (`size` bytes with its NUL) in the one-row `win`,
// after `prompt`, starting from `initial` (null: empty) with the cursor at
// `cursor` (-1: the end); `scroll` lets the text grow past the window.
el_state *el_new(WINDOW *win, char *buffer, int size, const char *initial, const char *prompt, int cursor,
                 int scroll);
// Edits until a terminating key and returns it (354 for null).
int el_run(el_state *el);
void el_free(el_state *el);
