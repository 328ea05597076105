// Every dialog takes a snapshot of the screen first and puts it back at the
// end, so the form beneath comes back exactly as it was.
#include "shlib/pick_dialogs.h"

#include "shlib/fatal_error.h"
#include "shlib/file_checks.h"
#include "shlib/shell_lines.h"
#include "shlib/std_windows.h"
#include "shlib/syslibstrs.h"

#include "framework/errors.h"
#include "framework/file_chooser.h"
#include "framework/select_list.h"
#include "framework/snapshot.h"
#include "framework/windows.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include <unistd.h>

namespace {

constexpr int bottom_right = 30;

// Restores the screen when it goes out of scope. It has to be declared before the popup:
// destructors run in reverse order, so the window is freed first and the old screen is put back
// after it.
struct screen_snapshot {
    WINDOW *copy = scr_save();
    ~screen_snapshot() { scr_restore(copy); }
};

struct popup {
    WINDOW *win;
    ~popup() { pp_free(win); }
};

// An empty mask enables every item, so only an empty list fails then. Mask bytes beyond the last
// item are not looked at.
bool nothing_to_choose(const syslist &list, const std::string &mask) {
    if (list.items.empty())
        return true;
    return !mask.empty() &&
           std::none_of(mask.begin(), mask.begin() + std::min<size_t>(mask.size(), list.items.size()),
                        [](char c) { return c != 0; });
}

// The common core of the list pickers. `chosen` is cleared before anything can fail, so callers
// may take an empty vector to mean that nothing was selected, whatever key comes back.
int run_list(syslist &list, const std::string &mask, bool multi, std::vector<int> &chosen) {
    chosen.clear();
    if (nothing_to_choose(list, mask)) {
        err_show(get_syslibstr(2));
        return PICK_CANCELLED;
    }
    screen_snapshot snapshot;
    popup pop{open_choice_win(nullptr, list.count(), list.width, bottom_right)};
    // `items` is declared before `ls`, so the pointer array is still there when list_free runs;
    // the popup and the snapshot go after both.
    std::vector<char *> items = syslist_pointers(list);
    std::unique_ptr<list_state, void (*)(list_state *)> ls(list_new(items.data(), list.width, pop.win),
                                                           list_free);
    if (!ls)
        fatal_error(FATAL_MEMORY, "pick_one()");
    list_set_current(ls.get(), 0);
    if (!mask.empty()) {
        // The mask is copied because the list takes a writable buffer, and is brought to one byte
        // per item: two bytes for five items gain three bytes of 1, which leaves those items
        // selectable.
        std::string full = mask;
        full.resize(list.items.size(), '\1');
        list_set_enabled(ls.get(), full.data());
    }
    if (multi) {
        chosen = list_select_multi(ls.get());
        if (!chosen.empty())
            chosen.pop_back(); // the -1 that ends it
    } else if (int i = list_select(ls.get()); i >= 0) {
        // A negative index means no selection and leaves `chosen` empty.
        chosen.push_back(i);
    }
    return list_last_key();
}

// The browser in `win`; the chosen names (none on cancel) and their
// directory.
int run_browser(WINDOW *win, bool multi, std::vector<std::string> &names, std::string &dir,
                file_filter filter) {
    names.clear();
    char path[FSEL_PATH_MAX] = "";
    // The size test leaves room for the terminating null. A directory that does not fit is not cut
    // short; the browser then starts with an empty path.
    if (dir.size() < sizeof path)
        std::memcpy(path, dir.c_str(), dir.size() + 1);
    const char *prompt = get_syslibstr(15);
    if (multi) {
        if (char **chosen = fsel_choose_multi(prompt, FSEL_BOTH, path, win, std_win.prompt2, filter, ""))
            for (; *chosen; ++chosen)
                names.emplace_back(*chosen);
    } else if (char *chosen = fsel_choose(prompt, FSEL_BOTH, path, win, std_win.prompt2, filter, "")) {
        names.emplace_back(chosen);
    }
    // By now the names have been copied into strings, so nothing returned from here depends on the
    // browser's own storage once it is reset.
    int key = list_last_key();
    fsel_reset();
    // Without a name the answer is a cancel, whatever the last key was, and the caller's `dir` is
    // not touched.
    if (names.empty())
        return PICK_CANCELLED;
    dir = path;
    // The slash lets callers append a name directly: "/tmp" becomes "/tmp/", while "/" stays as it
    // is.
    if (dir.empty() || dir.back() != '/')
        dir += '/';
    return key;
}

// The key is computed before the locals are destroyed, so the popup closes and the screen returns
// only after the browser has finished.
int browse_in_popup(int rows, bool multi, std::vector<std::string> &names, std::string &dir,
                    file_filter filter) {
    screen_snapshot snapshot;
    popup pop{open_choice_win(nullptr, rows, 78, bottom_right)};
    return run_browser(pop.win, multi, names, dir, filter);
}

int single(int key, const std::vector<std::string> &names, std::string &name) {
    name = names.empty() ? "" : names.front();
    return key;
}

// The browser hands over real directories.  Taken relative to where the
// program stands, they are never mistaken for host paths by the checks.
std::string entry_path(const char *name, const char *dir) {
    // A null directory stands for the working directory. When relative_path has no answer, the
    // joined path is used as it is.
    std::string full = std::string(dir ? dir : ".") + "/" + (name ? name : "");
    return relative_path(full.c_str()).value_or(full);
}

// The command pickers' common part: the output read into `lines`, the
// chosen indexes; the key that ended the choice.
int pick_from_command(const char *line, const char *show, const char *skip, int &status, char sep, bool multi,
                      syslist &lines, syslist &shown, std::vector<int> &chosen) {
    // Cleared first, because a failing command returns before run_list would do it.
    chosen.clear();
    std::vector<int> show_columns = parse_columns(show, 19);
    std::vector<int> skip_lines = parse_columns(skip, 499);
    std::string output;
    status = run_to_temp(line, output);
    if (status != 0) {
        // A failed command may still have left an output file; it is removed here, as the success
        // path removes it after reading.
        if (!output.empty())
            unlink(output.c_str());
        err_show(get_syslibstr(2));
        return PICK_CANCELLED;
    }
    // `lines` keeps the whole output lines and `shown` the columns on display. The chosen indexes
    // refer to `shown`.
    file2array(output.c_str(), lines);
    unlink(output.c_str());
    array2select(lines, shown, show_columns, sep);
    // An empty output, or one of heading lines only, is nothing to choose
    // from; run_list says so.
    return run_list(shown, iarray2enable(skip_lines, shown.count()), multi, chosen);
}

} // namespace

// Shows some columns and returns others: the index chosen in `shown` is applied to `lines`, so
// both lists must hold the same lines in the same order. Any key but 352 gives an empty result.
std::string pp_cmd(const char *line, const char *show, const char *take, const char *skip, int &status,
                   char sep) {
    syslist lines, shown;
    std::vector<int> chosen;
    int key = pick_from_command(line, show, skip, status, sep, false, lines, shown, chosen);
    if (key != PICK_CHOSEN || chosen.empty())
        return "";
    return selectfield(lines.items[static_cast<size_t>(chosen.front())], parse_columns(take, 19), sep);
}

// Unlike pp_cmd, this takes its result from `shown`, so it returns the text as displayed and not
// columns cut from the whole line.
std::string pp_mscmd(const char *line, const char *show, const char *, const char *skip, int &status,
                     char sep) {
    syslist lines, shown;
    std::vector<int> chosen;
    int key = pick_from_command(line, show, skip, status, sep, true, lines, shown, chosen);
    if (key != PICK_CHOSEN || chosen.empty())
        return "";
    return shown.items[static_cast<size_t>(chosen.front())];
}

int pick_one(syslist &list, int &index, const std::string &mask) {
    std::vector<int> chosen;
    int key = run_list(list, mask, false, chosen);
    index = chosen.empty() ? -1 : chosen.front();
    return key;
}

int pick_many(syslist &list, std::vector<int> &indexes, const std::string &mask) {
    return run_list(list, mask, true, indexes);
}

int filter_dir(const char *name, const char *dir) {
    return is_dir(entry_path(name, dir).c_str(), ACCESS_READ);
}

int filter_file(const char *name, const char *dir) {
    return is_file(entry_path(name, dir).c_str(), ACCESS_EXISTS);
}

int filter_any(const char *, const char *) {
    return 1;
}

// `names` is passed to `single` by reference, so it is read only after the browser call, itself an
// argument, has filled it.
int choose_file(std::string &name, std::string &dir, file_filter filter) {
    std::vector<std::string> names;
    return single(browse_in_popup(8, false, names, dir, filter), names, name);
}

int choose_files(std::vector<std::string> &names, std::string &dir, file_filter filter) {
    return browse_in_popup(9, true, names, dir, filter);
}

// Runs in the standing file-list window, so no popup is opened or freed; only the screen is saved
// and put back.
int choose_in_flist(std::string &name, std::string &dir, file_filter filter) {
    screen_snapshot snapshot;
    std::vector<std::string> names;
    int key = run_browser(std_win.flist, false, names, dir, filter);
    return single(key, names, name);
}
