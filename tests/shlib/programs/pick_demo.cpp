// A task program for the screen tests of the pick lists: each menu item
// runs one field chooser on a field that holds "old" and writes on row 0 of
// the screen area the key the chooser returned and the field's text, and
// for the file lists the chosen names as a list, one "|" between names.
// The command pickers run DEMO_CMD with the column and line lists of
// DEMO_SHOW, DEMO_TAKE and DEMO_SKIP and the separator DEMO_SEP.
#include "shlib/archive_devices.h"
#include "shlib/field_choosers.h"
#include "shlib/menu_actions.h"
#include "shlib/pick_dialogs.h"
#include "shlib/status_line.h"
#include "shlib/std_windows.h"
#include "shlib/task_startup.h"
#include "tests/shlib/programs/demo_files.h"

#include "framework/form_engine.h"
#include "framework/menu_engine.h"

#include <curses.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void show_result(const std::string &text) {
    WINDOW *w = std_win.screen;
    wmove(w, 0, 0);
    wclrtoeol(w);
    waddstr(w, text.c_str());
    wrefresh(w);
}

int run_chooser(field_chooser chooser, bool show_list = false) {
    char text[FM_TEXT_BUF] = "old";
    int key = chooser(text, nullptr);
    std::string result = "key " + std::to_string(key) + " text [" + text + "]";
    if (show_list) {
        std::string names;
        for (const auto &n : last_choice())
            names += (names.empty() ? "" : "|") + n;
        result += " list [" + names + "]";
    }
    show_result(result);
    restart_clock();
    return MR_STAY;
}

int user(int) {
    return run_chooser(pick_user);
}
int many(int) {
    return run_chooser(pick_users);
}
int group(int) {
    return run_chooser(pick_group);
}
int disks(int) {
    return run_chooser(pick_filesys);
}
int entry(int) {
    return run_chooser(pick_entry);
}
int files(int) {
    return run_chooser(pick_files, true);
}
int archive(int) {
    return run_chooser(pick_archive_device);
}
int table(int) {
    return run_chooser(pick_trans_table);
}
const char *setting(const char *name) {
    const char *value = std::getenv(name);
    return value ? value : "";
}

using command_picker = std::string (*)(const char *, const char *, const char *, const char *, int &, char);

int run_command_picker(command_picker picker) {
    int status = -2;
    const char *sep = std::getenv("DEMO_SEP");
    std::string chosen = picker(setting("DEMO_CMD"), setting("DEMO_SHOW"), setting("DEMO_TAKE"),
                                setting("DEMO_SKIP"), status, sep && *sep ? sep[0] : ' ');
    show_result("chosen [" + chosen + "] status " + std::to_string(status));
    restart_clock();
    return MR_STAY;
}

int command(int) {
    return run_command_picker(pp_cmd);
}
int several(int) {
    return run_command_picker(pp_mscmd);
}

int demo_mode(int, char **) {
    return START_FULL;
}

} // namespace

menu_action handler_table[] = {user,  many,    group,   disks,      entry,     files,  archive,
                               table, command, several, menu_leave, menu_back, nullptr};

int main(int argc, char **argv) {
    if (const char *sep = std::getenv("DEMO_PICK_SEP"))
        set_pick_separator(sep);
    task_program_main(demo_task_program(demo_mode, ".pickmenu", ".pickmenu"), argc, argv);
}
