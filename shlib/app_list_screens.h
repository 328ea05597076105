// The application list on the screen: the cascading pick window, the
// running of an entry's command and the change, insert and remove dialogs.
#pragma once

#include "shlib/app_list.h"

// How apl_select shows the list.
enum apl_select_mode {
    APL_PICK = 0,      // hidden items left out; the screen put back after
    APL_PICK_ALL = 1,  // hidden items shown; the screen put back after
    APL_PICK_KEEP = 2, // hidden items shown; the window stays on the screen
    APL_DRAW_ONLY = 3, // drawn at `start` without reading keys; returns 0
};

// Shows `prompt` in the prompt line and the list as a cascade of menus in a
// centred window, starting in the menu of entry `start` (out of range: 0);
// the chosen entry's index, or -1 when cancelled.
int apl_select(apl_list *list, const char *prompt, int start, int mode);

// Runs the entry's command without a shell, in the manner its type gives;
// its exit code, or -1 when there is none, it cannot be run (exit 127) or a
// signal ended it.
int apl_run(apl_list *list, int index);

// The editing dialogs: the key that ended them, 352 done, 354 refused or
// cancelled.
int apl_modify(apl_list *list, int index);
int apl_insert(apl_list *list, int index);
int apl_remove(apl_list *list, int index);

// The field check of the edit form: a blank name or description, or a text
// the list file cannot hold, is refused with its message.
int apl_field_check(int field);
