// The words of the commands the main menu builds: a setting or a typed
// file list split at blanks, and the typed patterns a task expands.  Every
// word reaches its command as one argument; nothing here goes to a shell.
#pragma once

#include <string>
#include <vector>

// The words of `text`, split at blanks and tabs.
std::vector<std::string> split_words(const std::string &text);

// Each word that holds '*', '?' or '[' replaced by the names it matches,
// sorted (a leading '.' only matched by a '.' in the pattern, as a shell
// does); a word that matches nothing stays as it is.  A matched name that
// begins with '-' or '+' is given as "./name", so that a file's name can
// never turn into an option of the command it is handed to.
std::vector<std::string> expand_patterns(const std::vector<std::string> &words);

// A null-terminated argument vector over `words`, valid while they live.
std::vector<const char *> argv_of(const std::vector<std::string> &words);
