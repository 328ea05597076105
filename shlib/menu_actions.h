// The menu actions every program's action table shares, and the exit key of
// a task program that the main menu started.
#pragma once

// The status with which a task program tells the main menu that its user
// asked to go back there.
inline constexpr int EXIT_TO_MAIN = 22;

// Constant actions: every action table ends with menu_leave, menu_back.
int menu_leave(int);
int menu_back(int);
int menu_stay(int);
// The "not yet available" screen; stays in the menu.
int menu_not_available(int);

// Key-slot handler of the exit key in a task program started with "-s":
// ends the process at once with EXIT_TO_MAIN, leaving the terminal to the
// main menu, which takes it back.
int exit_to_main();
