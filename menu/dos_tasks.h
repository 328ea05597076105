// The main menu's tasks on DOS volumes through the DOS utilities: show a
// file, copy to or from DOS, list a directory short or long, make and
// remove directories, remove files and format a floppy.  The DOS names are
// the utilities' business and reach them as typed.  Each menu action
// returns MR_STAY.
#pragma once

#include <string>
#include <vector>

int dos_show_file(int);
int dos_copy(int);
int dos_list_short(int);
int dos_list_long(int);
int dos_make_directory(int);
int dos_remove_files(int);
int dos_remove_directory(int);
int dos_format(int);

// `program` followed by the blank-separated words of `names`.
std::vector<std::string> dos_argv(const char *program, const std::string &names);
