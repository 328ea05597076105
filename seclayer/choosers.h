// The pick lists the fields of the security screens offer on the choices
// key: users, groups, terminals, devices, device assignments, home paths,
// shells, pagers, printers, user types, authorisations and privileges.
//
// A single-choice chooser is a form field chooser: it copies the value of
// the row picked into the field's text and returns the key that ended the
// pick (354 when nothing was picked or there was nothing to pick).  A
// multiple-choice chooser (the _many ones) appends a copy of the value of
// every row picked to a string list and returns the ending key.
#pragma once

#include <curses.h>

struct group_entry;
struct passwd_entry;
struct plist;
struct prtc_entry;

int ppcdev(char *text, WINDOW *win);
int ppcdev_many(plist *chosen);
int ppcpriv(char *text, WINDOW *win);
int ppcpriv_many(plist *chosen);
int ppdevasg(char *text, WINDOW *win);
int ppgroup(char *text, WINDOW *win);
int ppgroup_many(plist *chosen);
int pphome(char *text, WINDOW *win);
int pppager(char *text, WINDOW *win);
int ppprinter(char *text, WINDOW *win);
int ppshell(char *text, WINDOW *win);
int ppspriv(char *text, WINDOW *win);
int ppspriv_many(plist *chosen);
int ppterm(char *text, WINDOW *win);
int ppterm_locked(char *text, WINDOW *win);
int ppterm_unlocked(char *text, WINDOW *win);
int ppuser(char *text, WINDOW *win);
int ppuser_many(plist *chosen);
int ppuser_worker(char *text, WINDOW *win);
int ppuser_active(char *text, WINDOW *win);
int pputype(char *text, WINDOW *win);

// The sorted names of the groups the filter accepts (non-zero); null when
// out of memory.
using group_filter = int (*)(const group_entry &group);
plist *group_name_list(group_filter filter);
// The rows "<name padded to 8> <gecos>" of the accounts the filter accepts,
// sorted by name; names holding a blank are never listed.
using user_filter = int (*)(const passwd_entry &account);
plist *user_row_list(user_filter filter);
// Loads the terminal choosers' texts and returns the sorted device names of
// the valid terminals the filter accepts; terminal_list_done frees the list
// and releases the texts.
using terminal_filter = int (*)(const prtc_entry &terminal);
plist *terminal_list(terminal_filter filter);
void terminal_list_done(plist *list);

// One pick from a string list into `text` (a field's buffer), or several
// appended to `chosen`; the _user_ forms copy a row only up to its first
// blank.
int pick_one_string(char *text, plist *list, const char *title, const char *empty);
int pick_many_strings(plist *chosen, plist *list, const char *title, const char *empty);
int pick_user_row(char *text, plist *list, const char *title, const char *empty);
int pick_user_rows(plist *chosen, plist *list, const char *title, const char *empty);
