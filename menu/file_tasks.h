// The main menu's tasks on files and directories: compress, copy, edit,
// view, remove, print, edit a file of /etc/default, move, translate,
// permissions, owner and group, and comparing files or directories.  Each
// menu action returns MR_STAY; the builders below are what they run.
#pragma once

#include <optional>
#include <string>
#include <vector>

int compress_files(int);
int copy_entry(int);
int edit_files(int);
int view_files(int);
int remove_entries(int);
int print_files(int);
int edit_default_file(int);
int move_entry(int);
int translate_file(int);
int change_permissions(int);
int change_group(int);
int change_owner(int);
int compare_files(int);
int compare_directories(int);

// The names a list field stands for: "all" (where `all` allows it) is every
// name of the working directory that does not begin with '.', sorted; a
// list the chooser made is its names exactly; typed text is its words, with
// patterns expanded when `expand` says so.  Every name that begins with '-'
// or '+' comes back as "./name".
std::vector<std::string> list_names(const std::string &field, bool all, bool expand);
// The names of the working directory that do not begin with '.', sorted.
std::vector<std::string> current_dir_names();

// The mode chmod is given for the nine choices owner r w x, group r w x,
// others r w x, where a choice of 0 grants: "755".
std::string chmod_mode(const int choices[9]);

// The option translate is given for a kind of translation (0 to 7), and
// whether that kind needs a translation table.
const char *translate_option(int kind);
bool translate_needs_table(int kind);
std::vector<std::string> translate_argv(int kind, const std::string &table, const std::string &in,
                                        const std::string &out);

// /etc/default/<name> for a name of one path component; nothing for a name
// with '/', ".", ".." or an empty name.
std::optional<std::string> default_file_path(const std::string &name);
