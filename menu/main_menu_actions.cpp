// One row per menu action number: the task, fixed command, switch form or
// program that each item of the main menu's tree runs.
#include "menu/main_menu_actions.h"

#include "menu/app_menus.h"
#include "menu/dos_tasks.h"
#include "menu/file_tasks.h"
#include "menu/fixed_commands.h"
#include "menu/locale_tasks.h"
#include "menu/media_tasks.h"
#include "menu/switch_forms.h"
#include "menu/system_tasks.h"
#include "menu/task_launcher.h"

#include "shlib/menu_actions.h"

// The position in the array is the action number, so a row inserted or removed in the middle
// shifts the number of each row after it. Add rows just before the null entry and raise
// MAIN_MENU_ACTION_COUNT with them: rows 0 to 72 make 73, and the null entry brings the array to
// 74. A surplus row does not compile, but a missing one does, since the array is then filled up
// with null pointers at its end. The same function may stand in several rows: show_processes is 0
// and 41, install_software 8 and 28, write_archive 37 and 55.
menu_action main_menu_actions[MAIN_MENU_ACTION_COUNT + 1] = {
    show_processes,        // 0
    show_users,            // 1
    show_print_status,     // 2
    show_disk_space,       // 3
    show_network_status,   // 4
    run_network_utility,   // 5
    show_comms_queue,      // 6
    system_messages,       // 7
    install_software,      // 8
    security_profile,      // 9
    kernel_apps,           // 10
    set_idle_out,          // 11
    edit_account_defaults, // 12
    edit_motd,             // 13
    edit_checklist,        // 14
    edit_default_file,     // 15
    system_locale,         // 16
    user_locale,           // 17
    channel_map,           // 18
    keyboard_map,          // 19
    network_apps,          // 20
    set_date,              // 21
    edit_app_list,         // 22
    change_app_entry,      // 23
    insert_app_entry,      // 24
    remove_app_entry,      // 25
    other_apps,            // 26
    hardware_apps,         // 27
    install_software,      // 28
    start_audit,           // 29
    execute_apps,          // 30
    shut_down,             // 31
    start_backups,         // 32
    start_accounts,        // 33
    start_printers,        // 34
    list_archive,          // 35
    extract_archive,       // 36
    write_archive,         // 37
    format_medium,         // 38
    duplicate_volume,      // 39
    dump_tape,             // 40
    show_processes,        // 41
    kill_process,          // 42
    start_jobs,            // 43
    list_directory,        // 44
    view_files,            // 45
    copy_entry,            // 46
    edit_files,            // 47
    change_permissions,    // 48
    change_owner,          // 49
    change_group,          // 50
    move_entry,            // 51
    compress_files,        // 52
    translate_file,        // 53
    print_files,           // 54
    write_archive,         // 55
    compare_entries,       // 56
    remove_entries,        // 57
    dos_directory,         // 58
    dos_remove,            // 59
    dos_make_directory,    // 60
    dos_copy,              // 61
    dos_show_file,         // 62
    dos_format,            // 63
    check_file_systems,    // 64
    mount_file_system,     // 65
    unmount_file_system,   // 66
    add_file_system,       // 67
    add_floppy_drive,      // 68
    add_dos_partitions,    // 69
    user_apps,             // 70
    menu_leave,            // 71
    menu_back,             // 72
    nullptr,
};
