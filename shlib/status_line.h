// The current directory as the information line's title, the minute clock,
// and the change-directory key that moves both.
#pragma once

#include <string>

// The remembered current directory.
const std::string &status_dir();

// Remembers the current directory, makes it the information line's title
// and starts the minute alarm.  Every main calls it just before its menu.
void start_status_line();
// Redraws the information line now and re-arms the minute alarm: every menu
// action calls it before it returns.
void restart_clock();
// The remembered directory back into the information line; the alarm
// re-armed.
void redraw_status_line();

// Key-slot handler: asks for a directory in prompt line 1 and changes to it;
// the information line then shows where the program now is.  Returns 1.
int change_dir();
