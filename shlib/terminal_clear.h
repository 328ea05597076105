// Clearing the terminal behind curses' back, for a command that is to start
// on an empty screen: curses keeps its picture of the program's screen, so a
// full refresh afterwards puts everything back.
#pragma once

// Sends the terminal's clear-screen string to standard output and flushes
// it; nothing on a terminal that has none.
void clear_terminal();
