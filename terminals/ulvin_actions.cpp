// The terminal program's menu actions, by the action numbers of its menu
// files: the accounts program's terminal and device-assignment screens, its
// own terminal defaults, and the two ways out.
#include "accounts/device_assignment_screens.h"
#include "accounts/terminal_screens.h"
#include "framework/menu_file.h"
#include "seclayer/menu_actions.h"
#include "terminals/terminal_defaults.h"

menu_action handler_table[] = {
    fnT_CorE_examine, // 0
    fnT_CorE_create,  // 1
    fnTD,             // 2
    fnTL,             // 3
    fnTU,             // 4
    fnTO,             // 5
    fnTAE_modify,     // 6
    fnTAE_create,     // 7
    fnTAD,            // 8
    menu_leave,       // 9
    menu_up,          // 10
    nullptr,
};
// The program's name for the table the menu engine runs.
menu_action *const terminal_menu_actions = handler_table;
