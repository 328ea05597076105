// Every dialog puts the screen back as it found it.  Placeholders carry the
// hidden bit, so the run menus never offer a menu's new-entry item.
#include "shlib/app_list_screens.h"

#include "shlib/fatal_error.h"
#include "shlib/form_stack.h"
#include "shlib/program_dirs.h"
#include "shlib/run_command.h"
#include "shlib/std_windows.h"
#include "shlib/syslibstrs.h"

#include "framework/errors.h"
#include "framework/form_engine.h"
#include "framework/help.h"
#include "framework/keys.h"
#include "framework/menu_engine.h"
#include "framework/prompts.h"
#include "framework/select_list.h"
#include "framework/snapshot.h"
#include "framework/windows.h"

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int MSG_BACK = 22;
constexpr int MSG_NEW_ENTRY = 23;
constexpr int MSG_BLANK = 24;
constexpr int MSG_UNWRITABLE = 25;
constexpr int MSG_TITLE_CHANGE = 26;
constexpr int MSG_TITLE_ADD = 27;
constexpr int MSG_TITLE_REMOVE = 28;
constexpr int MSG_MODE_CHANGE = 29;
constexpr int MSG_MODE_ADD = 30;
constexpr int MSG_MODE_REMOVE = 31;
constexpr int MSG_ONLY_ENTRY = 32;
constexpr int MSG_LINK = 33;
constexpr int MSG_PLACEHOLDER = 34;

// Kept apart from -1, which `start` and `parent` use for none, so that searching the rows for -1
// finds nothing.
constexpr int back_item = -2;
constexpr int item_width = 35;
constexpr int command_length = 256;

// These are field numbers of the form, and the order matters: the checks compare with <= and >,
// treating the first two as required texts.
enum edit_field { F_NAME = 0, F_DESC = 1, F_COMMAND = 2, F_TYPE = 3 };

fm_form *editing = nullptr; // the form apl_field_check looks at

struct mode_text {
    std::string saved;
    explicit mode_text(const char *text) {
        const char *old = menu_show_mode(text);
        saved = old ? old : "";
    }
    ~mode_text() { menu_show_mode(saved.c_str()); }
};

// The form file and one of the editor's forms, held for a dialog.
struct apl_form {
    std::FILE *fp = nullptr;
    fm_form *form = nullptr;
    // As a member initialiser this runs before the constructor body, so the screen is saved before
    // the form is opened.
    WINDOW *snapshot = scr_save();
    apl_form(const char *name, const char *routine) {
        fp = form_file_open();
        if (!fp)
            fatal_error(FATAL_FILE_OPEN, routine);
        form = fm_try_load(fp, name, nullptr);
        if (!form)
            fatal_error(FATAL_FORM_MISSING, routine);
    }
    ~apl_form() {
        close_form_win();
        std::fclose(fp);
        fm_free(form);
        scr_restore(snapshot);
    }
};

bool accepted(int key) {
    return key == FK_RETURN || key == FK_COMMAND;
}

// The cascade over the menus of the list in `win`.
int cascade(apl_list *list, int start, int mode, WINDOW *win) {
    bool all = mode != APL_PICK;
    int current = APL_TOP_MENU;
    if (start < list->count()) {
        const apl_entry &s = list->entries[start];
        // Starting on a link opens the menu behind it, not the one it stands in. An empty list
        // begins in the top menu.
        current = s.type == APL_TYPE_LINK ? s.submenu : s.menu;
    }
    for (;;) {
        // Row n of `items` stands for entry shown[n]; both are rebuilt for each menu. The item
        // pointers borrow the labels, so the list must not change while the selection runs.
        std::vector<int> shown;
        std::vector<char *> items;
        int parent = -1;
        for (int i = 0; i < list->count(); ++i) {
            const apl_entry &e = list->entries[i];
            if (current != APL_TOP_MENU && parent < 0 && e.submenu == current && e.type == APL_TYPE_LINK)
                parent = i;
            if (e.menu != current || (!all && apl_is_hidden(e)))
                continue;
            shown.push_back(i);
            items.push_back(const_cast<char *>(apl_is_placeholder(e) ? get_syslibstr(MSG_NEW_ENTRY)
                                                                     : list->labels[i].c_str()));
        }
        if (current != APL_TOP_MENU) {
            shown.push_back(back_item);
            items.push_back(const_cast<char *>(get_syslibstr(MSG_BACK)));
        }
        items.push_back(nullptr);
        std::string title = parent >= 0 ? " " + list->entries[parent].name + " " : " ";
        werase(win);
        pp_title(win, title.c_str(), pp_centre);
        list_state *ls = list_new(items.data(), item_width, win);
        if (!ls)
            fatal_error(FATAL_MEMORY, " apl_select() ");
        auto at = std::find(shown.begin(), shown.end(), start);
        if (at != shown.end())
            list_set_current(ls, static_cast<int>(at - shown.begin()));
        if (mode == APL_DRAW_ONLY) {
            list_show(ls);
            pp_refresh(win);
            list_free(ls);
            return 0;
        }
        int chosen = list_select(ls);
        list_free(ls);
        if (chosen < 0)
            return -1;
        int index = shown[chosen];
        if (index == back_item) {
            // Going back makes the link just left the current row: from menu 2, opened by entry 3
            // standing in menu 1, the top menu is shown with entry 3 marked.
            current = parent >= 0 ? list->entries[parent].menu : APL_TOP_MENU;
            start = parent;
        } else if (list->entries[index].type == APL_TYPE_LINK) {
            current = list->entries[index].submenu;
            start = -1;
        } else {
            return index;
        }
    }
}

// Fills the form from the entry, runs it until its fields pass, and stores
// it back; the key that ended the form.
int edit_entry(apl_list *list, int index, int title, int mode) {
    mode_text shown(get_syslibstr(mode));
    apl_form dialog("((apledit", " apl_doeditform() ");
    fm_form *form = dialog.form;
    fm_set_check(form, apl_field_check);
    fm_set_length(form, F_COMMAND, command_length);
    {
        const apl_entry &e = list->entries[index];
        // A placeholder has nothing to show, so its form keeps the values it was loaded with.
        if (!apl_is_placeholder(e)) {
            fm_set_text(form, F_NAME, e.name.c_str());
            fm_set_text(form, F_DESC, e.description.c_str());
            if (e.type == APL_TYPE_LINK) {
                fm_select_value(form, F_TYPE, APL_TYPE_LINK);
            } else {
                fm_set_text(form, F_COMMAND, e.command.c_str());
                // The hidden bit is taken off for the choice field: 17 selects 1, and apl_store
                // puts the bit back.
                fm_select_value(form, F_TYPE, e.type & ~APL_HIDDEN);
            }
        }
    }
    // The check is called with a field number alone and finds the form here; it lets everything
    // pass while this is null.
    editing = form;
    int key, start = F_NAME;
    for (;;) {
        fm_set_current(form, start);
        key = process_form(form, get_syslibstr(title));
        if (!accepted(key))
            break;
        // Return may accept before every field was visited.
        start = -1;
        // The first field that fails becomes the start of the next round, and -1 after the loop
        // means all passed.
        for (int f = F_NAME; f <= F_TYPE && start < 0; ++f)
            if (!apl_field_check(f))
                start = f;
        if (start < 0)
            break;
    }
    editing = nullptr;
    if (!accepted(key))
        return key;

    int type = std::clamp(fm_get_choice_value(form, F_TYPE), 1, APL_TYPE_LINK);
    apl_store(list, index, fm_get_text(form, F_NAME), fm_get_text(form, F_DESC), fm_get_text(form, F_COMMAND),
              type);
    // FK_COMMAND is reported as FK_RETURN too, so callers test for one key only.
    return FK_RETURN;
}

bool in_range(const apl_list *list, int index) {
    return list && index >= 0 && index < list->count();
}

int refuse(int message) {
    err_show(get_syslibstr(message));
    // A refusal looks like a cancelled dialog to the caller.
    return FK_CANCEL;
}

} // namespace

int apl_field_check(int field) {
    if (!editing || field > F_COMMAND)
        return 1;
    std::string text = fm_get_text(editing, field);
    // The command may stay empty, as a link has none; name and description need a visible
    // character.
    if (field <= F_DESC && text.find_first_not_of(" \t") == std::string::npos) {
        err_show(get_syslibstr(MSG_BLANK));
        return 0;
    }
    // Caught at the field because one such text would make apl_write refuse the whole list.
    if (!apl_text_writable(text)) {
        err_show(get_syslibstr(MSG_UNWRITABLE));
        return 0;
    }
    return 1;
}

int apl_select(apl_list *list, const char *prompt, int start, int mode) {
    if (!list)
        return -1;
    if (start < 0 || start >= list->count())
        start = 0;
    prompt_show(prompt ? prompt : "");
    bool snapshot = mode == APL_PICK || mode == APL_PICK_ALL;
    WINDOW *saved = snapshot ? scr_save() : nullptr;
    WINDOW *win = open_choice_win(nullptr, 10, 78, 50);
    int chosen = cascade(list, start, mode, win);
    pp_free(win);
    if (snapshot)
        scr_restore(saved);
    return chosen;
}

int apl_run(apl_list *list, int index) {
    if (!in_range(list, index))
        return -1;
    const apl_entry &e = list->entries[index];
    std::vector<std::string> words = shcmdtovec(e.command.c_str());
    if (words.empty())
        return -1;
    // The full path is what is run, while argv[0] gets the bare name: /usr/bin/ls -l passes ls and
    // -l.
    std::string path = words[0];
    if (size_t slash = path.rfind('/'); slash != std::string::npos)
        words[0] = path.substr(slash + 1);
    std::vector<const char *> argv;
    for (const std::string &w : words)
        argv.push_back(w.c_str());
    argv.push_back(nullptr);
    int mode;
    // The hidden bit is masked, so a hidden command of type 18 runs as type 2.
    switch (e.type & ~APL_HIDDEN) {
    case 1:
        mode = RUN_STATUS;
        break;
    case 2:
        mode = RUN_PLAIN;
        break;
    case 3:
        mode = RUN_SCAN;
        break;
    default:
        mode = RUN_FULL;
    }
    // -1 marks that no topic was pushed, so the help depth is reset only after a push.
    int depth = e.help != 0 ? hp_push_topic(e.help) : -1;
    int status;
    {
        mode_text shown(e.name.c_str());
        status =
            run_argv(path.c_str(), argv.data(), nullptr, nullptr, nullptr, nullptr, e.name.c_str(), mode);
    }
    if (depth >= 0)
        hp_set_depth(depth);
    if (mode == RUN_FULL)
        menu_draw();
    // A failed start, death by a signal and status 127, the shell's code for a command not found,
    // all become -1; other results are the exit status itself.
    if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) == 127)
        return -1;
    return WEXITSTATUS(status);
}

int apl_modify(apl_list *list, int index) {
    if (!in_range(list, index))
        return FK_CANCEL;
    int added = -1;
    if (apl_is_placeholder(list->entries[index])) {
        // Filling a placeholder uses it up, so the menu gets a fresh one behind it first. `e` is
        // not used after the insertion, which may move the entries.
        const apl_entry &e = list->entries[index];
        added = apl_newentry(list, index + 1, e.menu, e.submenu);
    }
    int key = edit_entry(list, index, MSG_TITLE_CHANGE, MSG_MODE_CHANGE);
    // `added` is still right here because apl_store, which may insert a submenu's item at the same
    // place, runs only for an accepted edit.
    if (key != FK_RETURN && added >= 0)
        apl_removeentry(list, added);
    return key;
}

int apl_insert(apl_list *list, int index) {
    if (!in_range(list, index))
        return FK_CANCEL;
    // The new entry stands in the chosen entry's menu; it opens no submenu
    // of its own until it is made one, so a link is never doubled.
    int added = apl_newentry(list, index, list->entries[index].menu, 0);
    // The chosen entry has moved to index + 1. The new one is still a placeholder, so the form
    // opens without old texts.
    int key = edit_entry(list, added, MSG_TITLE_ADD, MSG_MODE_ADD);
    if (key != FK_RETURN)
        apl_removeentry(list, added);
    return key;
}

int apl_remove(apl_list *list, int index) {
    if (!in_range(list, index))
        return FK_CANCEL;
    const apl_entry &e = list->entries[index];
    if (list->count() == 1)
        return refuse(MSG_ONLY_ENTRY);
    // A link is removed by apl_drop_entry along with the last item of its menu; removed alone it
    // would leave that menu's items unreachable.
    if (e.type == APL_TYPE_LINK)
        return refuse(MSG_LINK);
    bool only = apl_only_item(list, index);
    // The new-entry item can be removed only when nothing else real stands in its menu; for a
    // submenu the link then goes with it.
    if (apl_is_placeholder(e) && !only)
        return refuse(MSG_PLACEHOLDER);
    int key;
    {
        mode_text shown(get_syslibstr(MSG_MODE_REMOVE));
        // The block ends the dialog and restores the screen before the list is changed. `only`
        // picks another form, since removing the last item affects the menu too.
        apl_form dialog(only ? "((aplremlist" : "((aplrem", " apl_remove() ");
        fm_set_text(dialog.form, 0, list->labels[index].c_str());
        key = process_form(dialog.form, get_syslibstr(MSG_TITLE_REMOVE));
    }
    if (!accepted(key))
        return key;
    apl_drop_entry(list, index);
    return FK_RETURN;
}
