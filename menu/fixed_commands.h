// The main menu's fixed commands: the same command every time, no form.
// Each is a menu action that returns MR_STAY.
#pragma once

int show_processes(int);        // /bin/ps -ef in the scan window
int show_users(int);            // /bin/who -H in the scan window
int show_print_status(int);     // lpstat -t in the scan window, when installed
int show_disk_space(int);       // /bin/df -v in the scan window
int show_network_status(int);   // net stat in the scan window, when installed
int run_network_utility(int);   // /etc/netutil on the full screen, when installed
int show_comms_queue(int);      // uustat in the scan window, when installed
int install_software(int);      // /etc/custom, the screen left to it
int edit_account_defaults(int); // the editor on the account defaults and home paths
int edit_motd(int);             // the editor on /etc/motd
int edit_checklist(int);        // the editor on /etc/checklist
int set_date(int);              // asktime on the full screen

// The two sides of the switch forms of rows 7 and 44.
int read_root_mail(int);
int show_console_messages(int);
int list_directory_short(int);
int list_directory_long(int);
