// The screen steps around a command run that the argument-vector runner and
// the shell-line runners share.
#pragma once

// Erases prompt lines 1 and 2 (marked for the next update).
void clear_prompt_lines();
// The screen area's cursor to (row, 0), sent to the terminal, so that what a
// command writes starts there.
void screen_cursor_to(int row);
// Repaints every cell of the terminal from curses' own picture of the
// screen, wiping whatever a command left on it.
void refresh_whole_screen();
// The screen area's cursor home, the whole screen repainted and the
// information line with the status directory redrawn (clock re-armed).
void full_redraw();
// The full-screen start of a command: the terminal cleared behind curses'
// back and the banner of library message 14 and `command_line` printed.
void show_full_screen_banner(const char *command_line);
// Prompt line 2 showing `text` after two tabs.
void show_prompt2_heading(const char *text);
