// The main menu's application lists: the five shared lists and the user's
// own run as cascading menus, and the editing submenu in which one chosen
// list is changed and, on leaving, written back.  Each returns MR_STAY
// unless said otherwise.
#pragma once

// The list `name` (relative: in the definition directory) run as a menu;
// `shared` lists that cannot be read end the program.
int doextmenu(const char *name, bool shared);

int kernel_apps(int);
int network_apps(int);
int other_apps(int);
int hardware_apps(int);
int execute_apps(int);
int user_apps(int);

// The item that opens the editing submenu: with MA_ENTER the list is
// chosen and MR_ENTER opens the submenu; with MA_LEAVE the list is written
// back and 0 returned; any other key counts as handled (1).
int edit_app_list(int arg);
// The list choice itself: MR_ENTER with a list held for editing, else
// MR_STAY.
int confmenusel();

int change_app_entry(int);
int insert_app_entry(int);
int remove_app_entry(int);
