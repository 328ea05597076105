// Commands as text: the words of an argument vector joined for a person to
// read (never for a shell), the information line's title, and the last
// component of a path.
#pragma once

#include <string>

// The words of the null-terminated `argv` joined by one blank each.
std::string command_string(const char *const *argv);
// command_string(argv) as the information line's title, redrawn at once.
void show_command(const char *const *argv);
// `text` as the information line's title, redrawn at once.
void show_status(const char *text);

// The last component of `path`: what follows its last '/', the whole path
// when it has none; a null or empty path gives "".
std::string base_name(const char *path);
