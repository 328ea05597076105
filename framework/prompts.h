// Numbered prompts from the program's prompt file (one prompt a line, counted
// from 0), shown on the one-line prompt window.  A flashed prompt is cleared
// by the key reader at the next key.
#pragma once

#include <curses.h>

#include <cstdio>

// The prompt window (colour class prompt_window); null: prompts are not shown.
void prompt_set_window(WINDOW *win);
WINDOW *prompt_window_get();

// Writes `text` at the start of the prompt line and clears the rest.
void prompt_show(const char *text);
void prompt_show_number(int n);
// Erases the prompt line.
void prompt_clear();
// Shows a prompt that the next key clears.
void prompt_flash(const char *text);
void prompt_flash_number(int n);

// Reads the opened prompt file whole and closes it: 1, or 0 when it is
// missing, empty, cannot be read whole or memory runs out.  A last line
// without a newline is not a prompt.
int prompts_load(FILE *fp);
// Prompt n for 0 <= n < count; otherwise n in decimal.
const char *prompt_text(int n);
// The number of prompts loaded.
int prompt_count();
