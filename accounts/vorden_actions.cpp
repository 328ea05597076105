// The accounts program's menu actions, by the action numbers of its menu
// files.
#include "accounts/device_assignment_screens.h"
#include "accounts/report_screens.h"
#include "accounts/system_defaults_screens.h"
#include "accounts/terminal_screens.h"
#include "accounts/user_screens.h"
#include "framework/menu_engine.h"
#include "framework/menu_file.h"
#include "seclayer/menu_actions.h"

menu_action handler_table[] = {
    fnUE,             // 0 examine or change a user
    fnUC,             // 1 create a user
    fnUR,             // 2 retire a user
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
    rep_expire_3,     // 15 password report, mode 3
    rep_expire_1,     // 16 password report, mode 1
    rep_expire_2,     // 17 password report, mode 2
    fnRPU,            // 18 password report for one user
    fnR_G,            // 19 password report for one group
    rep_expire_6,     // 20 password report, mode 6
    fnR_T,            // 21 terminal report
    fnRLU,            // 22 login report by user
    fnR_G_login,      // 23 login report by group
    fnR_T_login,      // 24 login report by terminal
    run_authck,       // 25 check the authentication database
    run_addxusers,    // 26 add users known only to the password file
    menu_leave,       // 27
    menu_up,          // 28
    nullptr,
};
// The program's name for the table the menu engine runs.
menu_action *const accounts_menu_actions = handler_table;
