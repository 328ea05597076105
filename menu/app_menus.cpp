// One chosen list is held from the choice until its editing submenu is
// left and written back once then, so a change is never half saved.  The
// lists are machine paths (the definition directory and the user's home),
// never host paths: they are tested here, not through the host checks.
#include "menu/app_menus.h"

#include "menu/settings.h"
#include "menu/task_texts.h"

#include "shlib/app_list_screens.h"
#include "shlib/fatal_error.h"
#include "shlib/status_line.h"
#include "shlib/std_windows.h"

#include "framework/alarm.h"
#include "framework/menu_engine.h"
#include "framework/prompts.h"
#include "framework/select_list.h"
#include "framework/snapshot.h"
#include "framework/windows.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

constexpr int PROMPT_PICK_CHANGE = 163;
constexpr int PROMPT_PICK_INSERT = 164;
constexpr int PROMPT_PICK_REMOVE = 165;
constexpr int PROMPT_PICK_APP = 166;
constexpr int PROMPT_NO_OWN_LIST = 167;
constexpr int PROMPT_CHOOSE_LIST = 168;
constexpr int PROMPT_CANNOT_RUN = 169;
// The labels of the list choice follow one another from here: 170 for the user's own list, then
// 171 to 175 for shared_lists in its order.
constexpr int PROMPT_FIRST_LABEL = 170;

constexpr int ERR_NO_ACCESS = 137;
constexpr int ERR_NO_CREATE = 138;
constexpr int ERR_NOT_SAVED = 140;

constexpr int own_list = 0;
// The order is tied to the label prompts and to the fixed indexes in kernel_apps to execute_apps;
// moving an entry means changing those too.
const char *const shared_lists[] = {".menu-kernel", ".menu-network", ".menu-other", ".menu-hardware",
                                    ".menu-execute"};
constexpr int list_choices = 1 + std::size(shared_lists);

// The list is held from a successful confmenusel until edit_app_list gets MA_LEAVE. Outside that
// span it is null and the editing rows do nothing.
struct edit_state {
    apl_list *list = nullptr;
    std::string name; // as the choice table gives it
    int last = 0;     // the entry last worked on
    WINDOW *screen = nullptr;
};
edit_state editing;

// Choice 0 is the user's own list, and choice n is shared_lists[n - 1].
std::string list_name(int choice) {
    return choice == own_list ? main_settings().user_apps : shared_lists[choice - 1];
}

// Used for the access tests and the messages; apl_read and apl_write are given the name as it
// stands in the table.
std::string list_path(const std::string &name) {
    return name[0] == '/' ? name : main_settings().def_dir + "/" + name;
}

// lstat does not follow a final link, so a dangling link counts as existing and confmenusel does
// not try to create a list there.
bool exists(const std::string &path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// A regular file the user may read and write.
bool read_write(const std::string &path) {
    struct stat st;
    // AT_EACCESS asks with the effective user and group ids, where plain access would use the real
    // ones.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::faccessat(AT_FDCWD, path.c_str(), R_OK | W_OK, AT_EACCESS) == 0;
}

int choose_list() {
    // Filled on the first call and kept, so later choices reuse the texts.
    static std::vector<std::string> labels;
    if (labels.empty())
        for (int i = 0; i < list_choices; ++i)
            labels.emplace_back(prompt_text(PROMPT_FIRST_LABEL + i));
    std::vector<char *> items;
    // The items point into the strings of labels, so labels must not change while the list is in
    // use. The null added below ends the array.
    for (std::string &label : labels)
        items.push_back(label.data());
    items.push_back(nullptr);
    WINDOW *win = open_choice_win(prompt_text(PROMPT_CHOOSE_LIST), 10, 78, 50);
    list_state *ls = list_new(items.data(), 35, win);
    if (!ls)
        fatal_error(FATAL_MEMORY, " confmenusel() ");
    list_set_current(ls, 0);
    int chosen = list_select(ls);
    // The list was made on the window, so it goes before the window does.
    list_free(ls);
    pp_free(win);
    return chosen;
}

// The three editing rows: pick an entry, work on it, show the list again.
int edit_entry(int pick_prompt, int (*work)(apl_list *, int)) {
    alarm_stop();
    if (editing.list) {
        int index = apl_select(editing.list, prompt_text(pick_prompt), editing.last, APL_PICK_KEEP);
        if (index >= 0) {
            // Remembered before the work is done, so the next pick of any of the three rows starts
            // at this entry.
            editing.last = index;
            work(editing.list, index);
        }
        apl_select(editing.list, "", editing.last, APL_DRAW_ONLY);
    }
    restart_clock();
    return MR_STAY;
}

} // namespace

// Runs the list as a loop of pick and run until the pick is cancelled; the last entry run is
// offered first next time. An unreadable shared list is fatal, while a missing list of the user's
// own only gives a message and returns to the menu.
int doextmenu(const char *name, bool shared) {
    alarm_stop();
    apl_list *list = apl_read(name);
    if (!list) {
        if (shared)
            fatal_error(FATAL_APPLIST, " doextmenu() ");
        prompt_show(prompt_text(PROMPT_NO_OWN_LIST));
        await_key_and_redraw();
        restart_clock();
        return MR_STAY;
    }
    int last = 0;
    for (;;) {
        int index = apl_select(list, prompt_text(PROMPT_PICK_APP), last, APL_PICK);
        if (index < 0)
            break;
        last = index;
        if (apl_run(list, index) == -1) {
            const char *command = apl_command(list, index);
            // A missing or blank command has nothing to show, so a fixed text takes its place in
            // the message.
            show_prompt_with(PROMPT_CANNOT_RUN,
                             {command && !blank(command) ? command : "Invalid application choice"});
            await_key_and_redraw();
        }
    }
    prompt_clear();
    apl_dispose(list);
    restart_clock();
    return MR_STAY;
}

int kernel_apps(int) {
    return doextmenu(shared_lists[0], true);
}

int network_apps(int) {
    return doextmenu(shared_lists[1], true);
}

int other_apps(int) {
    return doextmenu(shared_lists[2], true);
}

int hardware_apps(int) {
    return doextmenu(shared_lists[3], true);
}

int execute_apps(int) {
    return doextmenu(shared_lists[4], true);
}

int user_apps(int) {
    return doextmenu(main_settings().user_apps.c_str(), false);
}

int confmenusel() {
    alarm_stop();
    int chosen = choose_list();
    if (chosen >= 0) {
        editing.last = 0;
        editing.name = list_name(chosen);
        std::string path = list_path(editing.name);
        // Only the user's own list is made when missing; a shared list never is. After a
        // successful creation the access test below still applies to the new file.
        if (chosen == own_list && !exists(path) && apl_create(path.c_str()) != 0) {
            refuse_with(ERR_NO_CREATE, path);
        } else if (!read_write(path)) {
            refuse_with(ERR_NO_ACCESS, path);
        } else {
            editing.list = apl_read(editing.name.c_str());
            if (!editing.list)
                fatal_error(FATAL_APPLIST, " confmenusel() ");
            apl_select(editing.list, "", 0, APL_DRAW_ONLY);
            restart_clock();
            return MR_ENTER;
        }
    }
    restart_clock();
    return MR_STAY;
}

int edit_app_list(int arg) {
    if (arg == MA_ENTER) {
        // Saved before the list choice draws anything. When no list is held the screen is put back
        // at once; otherwise it is kept until MA_LEAVE.
        editing.screen = scr_save();
        int result = confmenusel();
        if (result == MR_STAY) {
            scr_restore(editing.screen);
            editing.screen = nullptr;
        }
        return result;
    }
    if (arg != MA_LEAVE)
        return MR_STAY;
    // A failed write is reported, but the submenu is left all the same and the list is released,
    // so its changes are not kept for another try.
    if (editing.list && apl_write(editing.list, editing.name.c_str()) != 0)
        refuse_with(ERR_NOT_SAVED, list_path(editing.name));
    apl_dispose(editing.list);
    // Together with the null screen below this marks that no editing is under way, so the next
    // MA_ENTER starts afresh.
    editing.list = nullptr;
    prompt_clear();
    scr_restore(editing.screen);
    editing.screen = nullptr;
    return MR_LEAVE_ALL;
}

int change_app_entry(int) {
    return edit_entry(PROMPT_PICK_CHANGE, apl_modify);
}

int insert_app_entry(int) {
    return edit_entry(PROMPT_PICK_INSERT, apl_insert);
}

int remove_app_entry(int) {
    return edit_entry(PROMPT_PICK_REMOVE, apl_remove);
}
