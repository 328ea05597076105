// What a program built on the security layer supplies to its shared main,
// besides the framework's app_cleanup and handler_table.
#pragma once

// The text between the program directory's "/" and "error", "form", "help",
// "menu" or "menus" (".auth" for example).
const char *prog_file_prefix();
// The mode window's and the help screen's title, or null.
const char *prog_context(int subshell);
// The help file's default topic, also the least number of topics it needs.
int prog_help_minimum(int subshell, const char *help_path);
// With the screen up: checks the user's right to run the program and the
// program's own message file; returns only when the program may run.
void prog_startup(int subshell, const char *msg_path);
