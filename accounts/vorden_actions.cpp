// The accounts program's menu actions, by the action numbers of its menu
// files.  Screens still to come run a stand-in that says so and stays in
// the menu.
#include "accounts/account_messages.h"
#include "accounts/device_assignment_screens.h"
#include "accounts/system_defaults_screens.h"
#include "accounts/terminal_screens.h"
#include "framework/menu_engine.h"
#include "framework/menu_file.h"
#include "seclayer/layer_messages.h"
#include "seclayer/menu_actions.h"

namespace {

int screen_pending(int) {
    show_message(MSG_WAIT | MSG_BEEP, "%s", auth_text("pending,*,auth"));
    return MR_STAY;
}

} // namespace

menu_action handler_table[] = {
    screen_pending,   // 0 examine or change a user
    screen_pending,   // 1 create a user
    screen_pending,   // 2 retire a user
    fnDA,             // 3 default privileges and authorisations
    fnDP,             // 4 default password controls
    fnDL,             // 5 default login controls
    fnDS,             // 6 default system settings
    fnT_CorE_examine, // 7 examine or modify a terminal
    fnT_CorE_create,  // 8 create a terminal
    fnTD,             // 9 delete a terminal
    fnTL,             // 10 lock a terminal
    fnTU,             // 11 unlock a terminal
    fnTAE_modify,     // 12 modify a device assignment
    fnTAE_create,     // 13 create a device assignment
    fnTAD,            // 14 delete a device assignment
    screen_pending,   // 15 password report, mode 3
    screen_pending,   // 16 password report, mode 1
    screen_pending,   // 17 password report, mode 2
    screen_pending,   // 18 password report for one user
    screen_pending,   // 19 password report for one group
    screen_pending,   // 20 password report, mode 6
    screen_pending,   // 21 terminal report
    screen_pending,   // 22 login report by user
    screen_pending,   // 23 login report by group
    screen_pending,   // 24 login report by terminal
    screen_pending,   // 25 check the authentication database
    screen_pending,   // 26 add users known only to the password file
    menu_leave,       // 27
    menu_up,          // 28
    nullptr,
};
// The program's name for the table the menu engine runs.
menu_action *const accounts_menu_actions = handler_table;
