// The field choosers (F3) that the task programs give their form fields:
// each opens a pick list, puts the plain text of what was chosen into the
// field (or empties it when nothing was) and returns the key that ended the
// choice, 352 chosen or 354 cancelled.  A choice too long for the field is
// refused with a beep and leaves the field as it was.
#pragma once

#include "framework/form_file.h"

#include <curses.h>

#include <string>
#include <vector>

using field_chooser = fm_chooser;

// What every chooser does with its result: `value` into the field when the
// choice ended with 352, else an empty field; the key (354 for a value that
// does not fit).
int fill_field(char *text, int key, const std::string &value);

int pick_user(char *text, WINDOW *win);        // one account
int pick_users(char *text, WINDOW *win);       // several, joined by the pick separator
int pick_group(char *text, WINDOW *win);       // one group
int pick_filesys(char *text, WINDOW *win);     // one device of /etc/default/filesys
int pick_filesystems(char *text, WINDOW *win); // several, joined by blanks
int pick_tty(char *text, WINDOW *win);         // a terminal of /etc/ttys
int pptars(char *text, WINDOW *win);           // an archive device of /etc/default/tar

// Over the file browser.  pick_path, pick_devnode (starting in /dev/) and
// pick_trans_table (in the translation-table directory) give the chosen
// name's directory and name; pick_entry and pick_file (regular files only)
// give it relative to the working directory.
int pick_path(char *text, WINDOW *win);
int pick_devnode(char *text, WINDOW *win);
int pick_trans_table(char *text, WINDOW *win);
int pick_entry(char *text, WINDOW *win);
int pick_file(char *text, WINDOW *win);
// Several names, each relative to the working directory (pick_paths: after
// the chosen directory), joined by blanks for the field.  The names are kept
// as a list, the last choice, for the task that runs on them.
int pick_entries(char *text, WINDOW *win);
int pick_files(char *text, WINDOW *win); // regular files only
int pick_paths(char *text, WINDOW *win);

// The text pick_users puts between names; null puts back the default " ".
void set_pick_separator(const char *text);
std::string get_pick_separator();

// The names of the last multi-name choice, one list item a name.
void set_last_choice(std::vector<std::string> names);
const std::vector<std::string> &last_choice();
// The names a multi-name field stands for: the last choice while the field
// still holds the line that choice produced, else the blank-separated words
// of the field.  A name that holds a blank keeps it only through a choice.
std::vector<std::string> chosen_entries(const char *field_text);
