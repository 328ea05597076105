// The lists behind the choosers are process-wide, one per source.  Most are
// read again for every choice, so a list never shows a host that has moved
// on; the terminals and the archive devices are read once.
#include "shlib/field_choosers.h"

#include "shlib/file_checks.h"
#include "shlib/pick_dialogs.h"
#include "shlib/syslibstrs.h"
#include "shlib/system_lists.h"

#include "framework/errors.h"
#include "framework/form_engine.h"

#include "platform/sys_path.h"

#include <cstring>
#include <sstream>

namespace {

syslist users, groups, filesystems, terminals, tar_lines;
bool terminals_read = false, tar_lines_read = false;
std::string pick_separator = " ";
std::vector<std::string> chosen_names;
// chosen_entries compares a field with this line to tell whether chosen_names still describes it.
std::string chosen_line; // what the last choice put into its field

const char *const trans_table_dir = "/usr/lib/mapchan/translate";

int pick_single(char *text, syslist &list, const std::string &mask = {}) {
    int index = -1;
    int key = pick_one(list, index, mask);
    // An index of -1 means nothing was picked and must not be used as a subscript.
    return fill_field(text, key, index >= 0 ? list.items[static_cast<size_t>(index)] : "");
}

int pick_several(char *text, syslist &list, const std::string &sep) {
    std::vector<int> indexes;
    int key = pick_many(list, indexes);
    return fill_field(text, key, array2line(list.items, indexes, sep));
}

// A chosen name's directory (a real path ending with "/") as the field
// shows it: the host's path, or relative to the working directory.
std::string host_dir(const std::string &dir) {
    // The name is appended straight after this, so a slash is added only when the host path lacks
    // one.
    std::string host = host_path_of(dir);
    return host.back() == '/' ? host : host + "/";
}

std::string relative_dir(const std::string &dir) {
    return relative_path(dir.c_str()).value_or(dir) + "/";
}

int pick_in(char *text, const std::string &start, file_filter filter,
            std::string (*prefix)(const std::string &)) {
    std::string name, dir = start;
    int key = choose_file(name, dir, filter);
    // `dir` goes in as the starting directory and is read again after the choice; the prefix is
    // worked out only when there is a name to put behind it.
    return fill_field(text, key, name.empty() ? "" : prefix(dir) + name);
}

int pick_list(char *text, file_filter filter, std::string (*prefix)(const std::string &)) {
    std::vector<std::string> names;
    std::string dir;
    int key = choose_files(names, dir, filter);
    std::vector<std::string> paths;
    if (!names.empty()) {
        std::string before = prefix(dir);
        for (const auto &n : names)
            paths.push_back(before + n);
    }
    // Joined in the same way as in set_last_choice, so the line kept there equals the field's
    // text.
    std::string line = make_one_line(paths, "");
    key = fill_field(text, key, line);
    // This tests the key fill_field returned, not the chooser's own: a line too long for the field
    // comes back as PICK_CANCELLED, and the previous choice is then kept.
    if (key == PICK_CHOSEN)
        set_last_choice(std::move(paths));
    return key;
}

} // namespace

int fill_field(char *text, int key, const std::string &value) {
    // A key other than PICK_CHOSEN empties the field, so a cancelled choice also removes what was
    // there before.
    if (key != PICK_CHOSEN) {
        text[0] = '\0';
        return key;
    }
    // The buffer must also hold the closing null, so FM_TEXT_BUF - 1 characters are the most that
    // fit. A longer value is not cut: the field keeps its old text and the caller sees a cancelled
    // choice.
    if (value.size() >= static_cast<size_t>(FM_TEXT_BUF)) {
        beep();
        return PICK_CANCELLED;
    }
    std::memcpy(text, value.c_str(), value.size() + 1);
    return key;
}

int pick_user(char *text, WINDOW *) {
    readusers(users);
    return pick_single(text, users);
}

int pick_users(char *text, WINDOW *) {
    readusers(users);
    // The separator is the one from set_pick_separator; pick_filesystems always uses a blank.
    return pick_several(text, users, pick_separator);
}

int pick_group(char *text, WINDOW *) {
    readgroups(groups);
    return pick_single(text, groups);
}

int pick_filesys(char *text, WINDOW *) {
    read_filesys(filesystems);
    return pick_single(text, filesystems);
}

int pick_filesystems(char *text, WINDOW *) {
    read_filesys(filesystems);
    return pick_several(text, filesystems, " ");
}

int pick_tty(char *text, WINDOW *) {
    if (!terminals_read) {
        readttys(terminals);
        terminals_read = true;
    }
    return pick_single(text, terminals);
}

int pptars(char *text, WINDOW *) {
    if (!tar_lines_read) {
        file2array(sys_path("/etc/default/tar").c_str(), tar_lines);
        tar_lines_read = true;
    }
    // The first two lines are the file's heading.
    std::string mask = iarray2enable({1, 2}, tar_lines.count());
    int index = -1;
    int key = pick_one(tar_lines, index, mask);
    std::string device;
    if (index >= 0)
        device = tar_archive_device(tar_lines.items[static_cast<size_t>(index)]).value_or("");
    // A line for which tar_archive_device finds no device gives empty text, though the key
    // returned is still the chooser's.
    return fill_field(text, key, device);
}

int pick_path(char *text, WINDOW *) {
    return pick_in(text, "", filter_any, host_dir);
}

int pick_devnode(char *text, WINDOW *) {
    return pick_in(text, sys_path("/dev/"), filter_any, host_dir);
}

int pick_trans_table(char *text, WINDOW *) {
    // Tested before the window opens, so an unreadable directory gives a message and the same
    // result as a cancelled choice.
    if (!is_dir(trans_table_dir, ACCESS_READ)) {
        err_show(get_syslibstr(2));
        text[0] = '\0';
        return PICK_CANCELLED;
    }
    return pick_in(text, sys_path(std::string(trans_table_dir) + "/"), filter_any, host_dir);
}

int pick_entry(char *text, WINDOW *) {
    return pick_in(text, "", filter_any, relative_dir);
}

int pick_file(char *text, WINDOW *) {
    return pick_in(text, "", filter_file, relative_dir);
}

int pick_entries(char *text, WINDOW *) {
    return pick_list(text, filter_any, relative_dir);
}

int pick_files(char *text, WINDOW *) {
    return pick_list(text, filter_file, relative_dir);
}

int pick_paths(char *text, WINDOW *) {
    return pick_list(text, filter_any, host_dir);
}

void set_pick_separator(const char *text) {
    // Null brings back the single blank the program starts with.
    pick_separator = text ? text : " ";
}

std::string get_pick_separator() {
    return pick_separator;
}

void set_last_choice(std::vector<std::string> names) {
    // The line has to be made before the names are moved away on the next step.
    chosen_line = make_one_line(names, "");
    chosen_names = std::move(names);
}

const std::vector<std::string> &last_choice() {
    // A reference to the shared list: the next set_last_choice changes what the caller sees
    // through it.
    return chosen_names;
}

std::vector<std::string> chosen_entries(const char *field_text) {
    std::string text = field_text ? field_text : "";
    // While the field still holds the last choice unedited, the names come back whole, even those
    // with blanks in them. Any other text is split at white space, so "a  b" gives two names and
    // an empty or null field gives none.
    if (!chosen_names.empty() && text == chosen_line)
        return chosen_names;
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}
