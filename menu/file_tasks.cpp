// One table entry a form command, one check and one action each.  A list
// field's names are worked out once by list_names, by its check and by its
// action alike, so that what is acted on is what was checked.  Paths the
// person types or picks are taken as a shell would take them.
#include "menu/file_tasks.h"

#include "menu/command_words.h"
#include "menu/form_command.h"
#include "menu/settings.h"
#include "menu/task_run.h"
#include "menu/task_texts.h"

#include "shlib/fatal_error.h"
#include "shlib/field_checks.h"
#include "shlib/field_choosers.h"
#include "shlib/file_checks.h"
#include "shlib/form_stack.h"
#include "shlib/pick_dialogs.h"
#include "shlib/press_return.h"
#include "shlib/program_dirs.h"
#include "shlib/run_command.h"
#include "shlib/run_screen.h"
#include "shlib/standard_forms.h"
#include "shlib/syslist.h"
#include "shlib/temp_files.h"

#include "framework/command.h"
#include "framework/file_chooser.h"
#include "framework/form_engine.h"
#include "framework/keys.h"
#include "framework/menu_engine.h"
#include "framework/prompts.h"

#include "platform/exec_path.h"
#include "platform/user_db.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr int FIELD_LENGTH = 256;

// True for the single word "all", with or without blanks around it; "all x" is an ordinary list of
// two names.
bool is_all(const std::string &text) {
    std::vector<std::string> words = split_words(text);
    return words.size() == 1 && words[0] == "all";
}

// lstat sees the link itself, so a dangling symbolic link counts as existing. Output names rely on
// this: such a name is refused as taken.
bool exists(const std::string &path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

bool file_or_dir(const std::string &path) {
    return is_file(path.c_str(), ACCESS_EXISTS) || is_dir(path.c_str(), ACCESS_EXISTS);
}

// Name fields: their length and chooser; a list field also forgets any
// choice made before this task.
void name_field(fm_form *form, int field, fm_chooser chooser) {
    // A field the form does not have is passed over, so a form with fewer fields does no harm
    // here.
    if (field >= form->nfields)
        return;
    fm_set_length(form, field, FIELD_LENGTH);
    if (chooser)
        fm_set_chooser(form, field, chooser);
}

void list_field(fm_form *form, int field, fm_chooser chooser) {
    // list_names prefers the last choice when the field's text matches it. A choice left from an
    // earlier task could otherwise be taken for this one's.
    set_last_choice({});
    name_field(form, field, chooser);
}

// The editor setting (a program and its leading words) on `files`.
void run_editor(const std::vector<std::string> &files) {
    // The setting may carry options: an editor of "vi -R" becomes the words vi and -R, followed by
    // the files. A blank setting runs nothing.
    std::vector<std::string> words = split_words(main_settings().editor);
    if (words.empty())
        return;
    words.insert(words.end(), files.begin(), files.end());
    run_words(words, RUN_FULL);
}

// Every list-field task ends by releasing the chosen names.
struct chosen_list_release {
    // Done in a destructor so that actions which return early release the names as well.
    ~chosen_list_release() { set_last_choice({}); }
};

// Compress

int check_compress(int field) {
    if (field == 1 && blank(field_text(1)))
        return refuse(70);
    return 1;
}

void prepare_compress(fm_form *form) {
    list_field(form, 1, pick_files);
}

void compress_action(fm_form *form) {
    chosen_list_release release;
    // Tested when the action runs, not in the field check, so the person learns of a missing
    // program after accepting the form.
    if (!is_file("/usr/bin/compress", ACCESS_EXECUTE)) {
        prompt_show(prompt_text(106));
        press_return(prompt_text(0));
        prompt_clear();
        return;
    }
    bool uncompress = fm_get_choice_value(form, 0) == 1;
    std::string files = text_of(form, 1);
    std::vector<std::string> words = uncompress ? std::vector<std::string>{"uncompress", "-d", "-v"}
                                                : std::vector<std::string>{"compress", "-F", "-v"};
    // "all" stands for the current directory's names here, but patterns are not expanded: a typed
    // "*.c" is taken as a file of that name. The prompt below shows "*" when "all" was given.
    for (const std::string &name : list_names(files, true, false))
        words.push_back(name);
    show_prompt_with(uncompress ? 105 : 104, {is_all(files) ? "*" : files});
    run_words(words, RUN_SCAN, "compress(C)");
}

// Copy and move: a source and where it goes.

int check_copy(int field) {
    std::string text = field_text(field);
    if (field == 0) {
        // Existence is tested before readability so that a missing source and an unreadable one
        // get different messages, 71 and 72.
        if (!file_or_dir(text))
            return refuse_with(71, text);
        if (!is_file(text.c_str(), ACCESS_READ) && !is_dir(text.c_str(), ACCESS_READ))
            return refuse_with(72, text);
    }
    if (field == 1 && blank(text))
        return refuse(73);
    return 1;
}

void prepare_copy(fm_form *form) {
    name_field(form, 0, pick_entry);
    name_field(form, 1, nullptr);
}

void copy_action(fm_form *form) {
    std::string from = text_of(form, 0), to = text_of(form, 1);
    prompt_show((format_with(prompt_text(108), {from}) + " " + format_with(prompt_text(109), {to})).c_str());
    // Each path stays a single argument, so a name with blanks is copied as one entry. That
    // differs from the list fields, where typed text is split.
    run_words({"copy", "-v", "-r", as_operand(from), as_operand(to)}, RUN_STATUS);
}

int check_move(int field) {
    std::string text = field_text(field);
    // Only existence is asked of the source; unlike a copy, a move does not require it to be
    // readable.
    if (field == 0 && !file_or_dir(text))
        return refuse_with(80, text);
    if (field == 1 && blank(text))
        return refuse(81);
    return 1;
}

void prepare_move(fm_form *form) {
    name_field(form, 0, pick_file);
    name_field(form, 1, nullptr);
}

void move_action(fm_form *form) {
    std::string from = text_of(form, 0), to = text_of(form, 1);
    show_prompt_with(114, {from, to});
    run_words({"mv", "-f", as_operand(from), as_operand(to)}, RUN_STATUS);
}

// Edit, view, remove and print: a list of files.

int check_edit(int) {
    return blank(field_text(0)) ? refuse(74) : 1;
}

void prepare_files(fm_form *form) {
    list_field(form, 0, pick_files);
}

void edit_action(fm_form *form) {
    chosen_list_release release;
    // The widest reading of a list field: both "all" and patterns are worked out.
    run_editor(list_names(text_of(form, 0), true, true));
}

int check_view(int) {
    return blank(field_text(0)) ? refuse(86) : 1;
}

void view_action(fm_form *form) {
    chosen_list_release release;
    std::string files = text_of(form, 0);
    std::vector<std::string> words{"cat"};
    // The narrowest reading: "all" is a file of that name and patterns stay as typed.
    for (const std::string &name : list_names(files, false, false))
        words.push_back(name);
    show_prompt_with(122, {files});
    run_words(words, RUN_SCAN, "cat(C)");
}

int check_remove(int) {
    if (blank(field_text(0)))
        return refuse(84);
    // The question is part of the field check, so a "no" keeps the form from being accepted. The
    // blank test comes first so that nobody is asked about an empty list.
    return ask_confirm();
}

void prepare_remove(fm_form *form) {
    list_field(form, 0, pick_entries);
}

void remove_action(fm_form *form) {
    chosen_list_release release;
    std::string list = text_of(form, 0);
    std::vector<std::string> words{"rm", "-rf"};
    // Patterns are expanded, but "all" has no special meaning: it names an entry called all, not
    // everything in the directory.
    for (const std::string &name : list_names(list, false, true))
        words.push_back(name);
    prompt_show((std::string(prompt_text(119)) + " " + list).c_str());
    run_words(words, RUN_STATUS);
}

int pick_printer(char *text, WINDOW *) {
    int status = 0;
    // This is a command line with a pipe, so the path of the awk program has to be quoted to
    // remain one word.
    std::string line = "lpstat -v -c | awk -f " + shell_quote(tool_arg("/usr/lib/tesvan/lp.awk"));
    std::string printer = pp_cmd(line.c_str(), "1", "1", "", status, ':');
    return fill_chosen(text, printer);
}

int check_print(int field) {
    if (field == 0 && blank(field_text(0)))
        return refuse(82);
    if (field == 1 && blank(field_text(1)))
        return refuse(83);
    return 1;
}

void prepare_print(fm_form *form) {
    list_field(form, 0, pick_files);
    name_field(form, 1, pick_printer);
}

void print_action(fm_form *form) {
    chosen_list_release release;
    std::string files = text_of(form, 0), printer = text_of(form, 1);
    // The print setting supplies the program and any options of its own; when it is blank nothing
    // is run.
    std::vector<std::string> words = split_words(main_settings().print);
    if (words.empty())
        return;
    // The printer is joined to its option as one argument: a printer named laser gives -dlaser.
    words.push_back("-d" + printer);
    for (const std::string &name : list_names(files, false, true))
        words.push_back(name);
    prompt_show(
        (std::string(prompt_text(116)) + " " + files + " " + prompt_text(117) + " " + printer).c_str());
    run_words(words, RUN_STATUS);
}

// A file of /etc/default

int pick_default_file(char *text, WINDOW *) {
    int status = 0;
    std::string line = "ls " + shell_quote(tool_arg("/etc/default"));
    std::string name = pp_cmd(line.c_str(), "0", "0", "", status, ' ');
    return fill_chosen(text, name);
}

int check_default_file(int) {
    std::string name = field_text(0);
    std::optional<std::string> path = default_file_path(name);
    // A name that default_file_path turns down has no path, so the message is built from the typed
    // text. A proper name shows the path that was tested.
    if (!path || !is_file(path->c_str(), ACCESS_EXISTS))
        return refuse_with(75, path.value_or("/etc/default/" + name));
    if (!is_file(path->c_str(), ACCESS_WRITE))
        return refuse_with(76, *path);
    return 1;
}

void prepare_default_file(fm_form *form) {
    name_field(form, 0, pick_default_file);
}

void default_file_action(fm_form *form) {
    // The path is worked out again from the field by the same function the check used, so a name
    // with a slash can't reach the editor from here either.
    if (std::optional<std::string> path = default_file_path(text_of(form, 0)))
        run_editor({tool_arg(*path)});
}

// Translate: the kind's index comes from its chooser; kinds that map
// through a table ask for it in a second form while the person edits.

int trans_kind = -1;
// Filled only when the table form is accepted. It outlives the form, so prepare_translate clears
// it before each task.
std::string trans_table;

int pick_translation(char *text, WINDOW *) {
    syslist kinds;
    // The eight prompts must stand in the order of translate_option's table, since the picked
    // index is used there: prompt 77 is kind 0, prompt 84 is kind 7.
    for (int n = 77; n <= 84; ++n) {
        kinds.items.emplace_back(prompt_text(n));
        kinds.width = std::max(kinds.width, static_cast<int>(kinds.items.back().size()) + 6);
    }
    int index = -1;
    int key = pick_one(kinds, index);
    // A cancelled pick also forgets the kind chosen before, so check_translate refuses the field
    // until a kind is picked again.
    trans_kind = key == PICK_CHOSEN ? index : -1;
    return fill_field(text, trans_kind < 0 ? PICK_CANCELLED : PICK_CHOSEN,
                      trans_kind < 0 ? "" : kinds.items[static_cast<size_t>(index)]);
}

// Set only while ask_table runs; check_table needs it to read the second form's field.
fm_form *table_form = nullptr;

int check_table(int) {
    return blank(text_of(table_form, 0)) ? refuse(56) : 1;
}

// The table form one level further in; true when it was accepted.
bool ask_table() {
    // Loads the second form, runs it and frees it before returning, so no pointer to it is left. A
    // forms file that can't be opened or a form that is missing ends the program.
    std::FILE *fp = form_file_open();
    if (!fp)
        fatal_error(FATAL_FILE_OPEN, " show_user_form() ");
    table_form = fm_try_load(fp, "((user_def", nullptr);
    std::fclose(fp);
    if (!table_form)
        fatal_error(FATAL_FORM_MISSING, " show_user_form() ");
    fm_set_check(table_form, check_table);
    fm_set_chooser(table_form, 0, pick_trans_table);
    fm_set_length(table_form, 0, FIELD_LENGTH);
    // Starts with the table given before, so going through the field again does not mean typing it
    // again.
    fm_set_text(table_form, 0, trans_table.c_str());
    int key;
    // FK_COMMAND leaves the form without a good field being assured, so the check is made here and
    // the form is shown again when it fails.
    do {
        set_form_offset(1);
        key = process_form(table_form, prompt_text(75));
    } while (key == FK_COMMAND && !check_table(0));
    // Any other key cancels and leaves trans_table as it was; check_translate then refuses the
    // field.
    bool accepted = key == FK_RETURN || key == FK_COMMAND;
    if (accepted)
        trans_table = text_of(table_form, 0);
    fm_free(table_form);
    table_form = nullptr;
    return accepted;
}

int check_translate(int field) {
    std::string text = field_text(field);
    if (field == 0) {
        if (blank(text))
            return refuse(56);
        if (!is_file(text.c_str(), ACCESS_READ))
            return refuse(55);
    } else if (field == 1) {
        // The kind is tested as well as the text, because typed text alone sets no kind; only the
        // chooser does.
        if (trans_kind < 0 || blank(text))
            return refuse(59);
        if (translate_needs_table(trans_kind)) {
            // While the person is editing, the table form is opened at this point. On the final
            // pass it is not opened again; only the table already given is tested.
            if (!form_final_pass())
                return ask_table() ? 1 : 0;
            // A kind that maps through a table is never run without one.
            if (blank(trans_table))
                return refuse(56);
        }
    } else if (field == 2) {
        if (blank(text))
            return refuse(56);
        // The output must be a new name, so a translation does not overwrite an existing entry,
        // not even a dangling link.
        if (exists(text))
            return refuse(57);
    }
    return 1;
}

void prepare_translate(fm_form *form) {
    // These values are shared by the callbacks and last beyond one form; a kind from an earlier
    // task must not pass for this one's.
    trans_kind = -1;
    trans_table.clear();
    name_field(form, 0, pick_file);
    fm_set_chooser(form, 1, pick_translation);
    name_field(form, 2, nullptr);
}

void translate_action(fm_form *form) {
    std::string in = text_of(form, 0), out = text_of(form, 2);
    show_prompt_with(76, {in});
    run_words(translate_argv(trans_kind, trans_table, in, out), RUN_STATUS);
}

// Permissions, owner and group: the long listing while the form is open.

struct long_listing {
    // Flags are switched for the object's lifetime, so it has to be made before the form is run
    // and kept until the form is done. The destructor sets 1, not a remembered value.
    long_listing() { fsel_set_flags(2); }
    ~long_listing() { fsel_set_flags(1); }
};

int check_chmod(int field) {
    if (field != 0)
        return 1;
    std::string list = field_text(0);
    if (blank(list))
        return refuse(29);
    // Accepted without testing names: the action takes them from the current directory.
    if (is_all(list))
        return 1;
    // Missing names are gathered so that one message lists them together.
    std::string failed;
    for (const std::string &name : list_names(list, false, true))
        if (!file_or_dir(name))
            failed += name + " ";
    return failed.empty() ? 1 : refuse_with(30, failed);
}

void prepare_list_of_entries(fm_form *form) {
    list_field(form, 0, pick_entries);
}

void chmod_action(fm_form *form) {
    chosen_list_release release;
    int choices[9];
    // Field 0 is the list, so the nine choices sit in fields 1 to 9 and become indexes 0 to 8, in
    // the order chmod_mode reads them.
    for (int i = 0; i < 9; ++i)
        choices[i] = fm_get_choice_value(form, i + 1);
    std::vector<std::string> words{"chmod", chmod_mode(choices)};
    for (const std::string &name : list_names(text_of(form, 0), true, true))
        words.push_back(name);
    prompt_show(prompt_text(54));
    run_words(words, RUN_STATUS);
}

// Change group and change owner differ only in these.
struct owner_change {
    bool group;
    fm_chooser chooser;
    // These four are errors for check_owner; the five below are prompts for owner_action.
    int list_blank, names_missing, id_blank, id_unknown;
    int not_permitted, read_only, failed, list_empty, all_changed;
};

const owner_change group_change{true, pick_group, 25, 26, 27, 28, 49, 50, 51, 52, 48};
const owner_change owner_change_of{false, pick_user, 31, 32, 33, 34, 57, 58, 59, 60, 56};
// Tells the shared callbacks whether group or owner is being changed. It has to be set before the
// form runs, since prepare_owner reads it.
const owner_change *changing = nullptr;

// Empty when the name is not in the database, and also when its entry has no usable id.
std::optional<id_t> new_id(const owner_change &change, const std::string &name) {
    if (change.group) {
        if (auto g = gr_by_name(name); g && g->gid.known)
            return g->gid.value;
    } else if (auto p = pw_by_name(name); p && p->uid.known) {
        return p->uid.value;
    }
    return std::nullopt;
}

int check_owner(int field) {
    const owner_change &change = *changing;
    std::string text = field_text(field);
    if (field == 0) {
        if (blank(text))
            return refuse(change.list_blank);
        if (is_all(text))
            return 1;
        std::string failed;
        // Patterns are not expanded, here or in owner_action, so "*.c" is looked for as an entry
        // of that very name.
        for (const std::string &name : list_names(text, false, false))
            if (!exists(name))
                failed += name + " ";
        return failed.empty() ? 1 : refuse_with(change.names_missing, failed);
    }
    if (field == 1) {
        if (blank(text))
            return refuse(change.id_blank);
        if (!new_id(change, text))
            return refuse_with(change.id_unknown, text);
    }
    return 1;
}

void prepare_owner(fm_form *form) {
    list_field(form, 0, pick_entries);
    fm_set_chooser(form, 1, changing->chooser);
}

void owner_action(fm_form *form) {
    chosen_list_release release;
    const owner_change &change = *changing;
    std::string who = text_of(form, 1);
    // Looked up again after the check. Should the name have gone meanwhile, the loop gives every
    // entry EINVAL and reports it as failed, and no chown is made.
    std::optional<id_t> id = new_id(change, who);
    std::vector<std::string> names = list_names(text_of(form, 0), true, false);
    bool any_failed = false;
    for (const std::string &name : names) {
        // chown sets both ids at once, so the present ones are read first and the id not being
        // changed is handed back as it is. stat and chown both follow a link, so they deal with
        // the same file.
        struct stat st;
        int err = 0;
        if (!id)
            err = EINVAL;
        else if (::stat(name.c_str(), &st) != 0)
            err = errno;
        else if (::chown(name.c_str(), change.group ? st.st_uid : static_cast<uid_t>(*id),
                         change.group ? static_cast<gid_t>(*id) : st.st_gid) != 0)
            err = errno;
        if (!err)
            continue;
        any_failed = true;
        // Lack of permission and a read-only file system have messages of their own; other errors
        // share the general one. The loop then carries on with the next name.
        int prompt = err == EPERM ? change.not_permitted : err == EROFS ? change.read_only : change.failed;
        show_prompt_with(prompt, {name});
        press_return(prompt_text(0));
    }
    if (names.empty())
        prompt_show(prompt_text(change.list_empty));
    else if (!any_failed)
        show_prompt_with(change.all_changed, {who});
    // Each failure has already waited for a key, so this wait is only for the two closing
    // messages: nothing to change, or everything changed.
    if (names.empty() || !any_failed)
        press_return(prompt_text(0));
    // No command ran to bring the screen back, so the action clears its prompt and redraws the
    // screen and the menu itself.
    prompt_clear();
    refresh_whole_screen();
    menu_draw();
}
// Compare files or directories.  An output file the person names is made
// here, new and not through a symbolic link, and written only through that
// descriptor: the command writes into a private temporary file.
struct comparison {
    const char *path; // run instead of the first word; null: along PATH
    const char *program;
    const char *title;
    bool directories;
    fm_chooser chooser;
    int blank_name, not_kind, out_blank, out_exists, status_prompt;
};

const comparison file_comparison{"/bin/diff", "diff", "diff(C)", false, pick_file, 35, 36, 35, 37, 62};
const comparison dir_comparison{nullptr, "dircmp", "dircmp(C)", true, pick_entry, 38, 39, 40, 41, 64};
// Set by run_comparison before the form is run; the check, prepare and action callbacks all read
// it.
const comparison *comparing = nullptr;

int check_compare(int field) {
    const comparison &cmp = *comparing;
    fm_form *form = command_form();
    std::string text = field_text(field);
    if (field <= 1) {
        if (blank(text))
            return refuse(cmp.blank_name);
        bool right_kind =
            cmp.directories ? is_dir(text.c_str(), ACCESS_EXISTS) : is_file(text.c_str(), ACCESS_EXISTS);
        return right_kind ? 1 : refuse_with(cmp.not_kind, text);
    }
    // Choice 0 only shows the result, 2 shows it and saves it, and another value only saves it.
    // The output name matters just for the saving ones.
    int choice = fm_get_choice_value(form, 2);
    if (field == 2) {
        // The output field follows the choice as the person leaves it, so it is on the form only
        // when a file will be written.
        if (choice == 0)
            fm_hide_field(form, 3);
        else
            fm_show_field(form, 3);
    } else if (field == 3 && choice != 0) {
        if (blank(text))
            return refuse(cmp.out_blank);
        if (exists(text))
            return refuse_with(cmp.out_exists, text);
    }
    return 1;
}

void prepare_compare(fm_form *form) {
    name_field(form, 0, comparing->chooser);
    name_field(form, 1, comparing->chooser);
    name_field(form, 3, nullptr);
    // The form may open with choice 0 preset, so the output field is hidden now and not only after
    // field 2 has been checked.
    if (fm_get_choice_value(form, 2) == 0)
        fm_hide_field(form, 3);
}

// Copies until read gives 0. A call interrupted by a signal is tried again; any other error ends
// the copy with false. The descriptor fd stays open and belongs to the caller.
bool copy_into(const std::string &from, int fd) {
    int in = ::open(from.c_str(), O_RDONLY);
    if (in < 0)
        return false;
    char buf[65536];
    ssize_t n;
    bool ok = true;
    while (ok && (n = ::read(in, buf, sizeof buf)) != 0) {
        if (n < 0) {
            ok = errno == EINTR;
            continue;
        }
        // write may take only part of the data, so it goes on from where it stopped: after 4096 of
        // 10000 bytes the next call starts at offset 4096.
        for (ssize_t done = 0; ok && done < n;) {
            ssize_t w = ::write(fd, buf + done, static_cast<size_t>(n - done));
            if (w < 0)
                ok = errno == EINTR;
            else
                done += w;
        }
    }
    ::close(in);
    return ok;
}

void compare_action(fm_form *form) {
    const comparison &cmp = *comparing;
    std::vector<std::string> words{cmp.program, as_operand(text_of(form, 0)), as_operand(text_of(form, 1))};
    int choice = fm_get_choice_value(form, 2);
    prompt_show(prompt_text(cmp.status_prompt));
    if (choice == 0) {
        run_words(words, RUN_SCAN, cmp.title, cmp.path);
        return;
    }
    std::string out = text_of(form, 3);
    // Made before the command runs, so a name that can't be created stops the task early. O_EXCL
    // also covers an entry that appeared since check_compare looked.
    int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        refuse_with(cmp.out_exists, out);
        prompt_clear();
        return;
    }
    std::string temp;
    if (make_tempfile(temp)) {
        if (choice == 2) {
            // Same scan as for choice 0, with the temporary file as the extra place for the
            // output.
            run_words(words, RUN_SCAN, cmp.title, cmp.path, temp.c_str());
        } else {
            std::vector<std::string> run = words;
            // run_words is given the program's path as a parameter, but exec_wait_to has only the
            // argument vector, so the path must take the place of the first word.
            if (cmp.path)
                run[0] = exec_path(cmp.path);
            // The pointers refer to the strings in run, which therefore has to stay in place until
            // the command has ended.
            std::vector<const char *> argv = argv_of(run);
            exec_wait_to(argv.data(), temp.c_str());
            prompt_clear();
        }
        copy_into(temp, fd);
        ::unlink(temp.c_str());
    }
    ::close(fd);
}

// In these tables the number after the prompt equals the highest field the callbacks use: 1 here,
// 2 for translate, 9 for chmod. A field added to a form's callbacks calls for a look at it.
const form_command compress_command{" compress_display() ", "((compress",     " show_main_form() ", 103, 1,
                                    check_compress,         prepare_compress, compress_action};
const form_command copy_command{" copy_display() ", "((copy",     " show_main_form() ", 107, 1,
                                check_copy,         prepare_copy, copy_action};
const form_command edit_command{" edit_display() ", "((edit",      " show_main_form() ", 110, 0,
                                check_edit,         prepare_files, edit_action};
const form_command view_command{" view_display() ", "((scan",      " show_main_form() ", 121, 0,
                                check_view,         prepare_files, view_action};
const form_command remove_command{" rm_display() ", "((remove",     " show_main_form() ", 118, 0,
                                  check_remove,     prepare_remove, remove_action};
const form_command print_command{" print_display() ", "((print",     " show_main_form() ", 115, 1,
                                 check_print,         prepare_print, print_action};
const form_command default_file_command{
    " edit_def_display() ", "((edit_def",         " show_main_form() ", 111, 0,
    check_default_file,     prepare_default_file, default_file_action};
const form_command move_command{" move_display() ", "((move",     " show_main_form() ", 113, 1,
                                check_move,         prepare_move, move_action};
const form_command translate_command{" translate_display() ", "((trans",         " show_main_form() ", 74, 2,
                                     check_translate,         prepare_translate, translate_action};
const form_command chmod_command{
    " chmod_display() ",     "((chmod",   " show_main_form() ", 53, 9, check_chmod,
    prepare_list_of_entries, chmod_action};

int run_owner_change(const owner_change &change, const char *opener, const char *form, int prompt,
                     const char *description = nullptr) {
    // Set before the form is run, as the callbacks have no other way to learn which change is
    // meant. The listing object below covers the whole run, including the choosers.
    changing = &change;
    long_listing listing;
    form_command command{opener,      form,          " show_main_form() ", prompt,     1,
                         check_owner, prepare_owner, owner_action,         description};
    return run_form_command(command);
}

int run_comparison(const comparison &cmp, const char *opener, const char *form, int prompt) {
    // As with changing above, the callbacks depend on this being set first.
    comparing = &cmp;
    form_command command{opener, form,          " show_main_form() ", prompt,
                         3,      check_compare, prepare_compare,      compare_action};
    return run_form_command(command);
}

} // namespace

// Gives files and directories alike, without names that begin with a dot. A directory that can't
// be opened gives an empty list, the same as an empty one.
std::vector<std::string> current_dir_names() {
    std::vector<std::string> names;
    if (DIR *dir = ::opendir(".")) {
        while (dirent *entry = ::readdir(dir))
            if (entry->d_name[0] != '.')
                names.emplace_back(entry->d_name);
        ::closedir(dir);
    }
    // readdir returns entries in no set order; sorting makes the list the same each time.
    std::sort(names.begin(), names.end());
    return as_operands(names);
}

std::vector<std::string> list_names(const std::string &field, bool all, bool expand) {
    // Three readings are tried in order: "all" when the task allows it, the names picked in the
    // chooser, and last the typed text split at blanks. Check and action must agree on the flags
    // that affect a name.
    if (all && is_all(field))
        return current_dir_names();
    // Picked names are used only while the field still spells exactly that choice. They then keep
    // any blanks inside them; once the person edits the text, it is split like typed text.
    const std::vector<std::string> &chosen = last_choice();
    if (!chosen.empty() && chosen_entries(field.c_str()) == chosen)
        return as_operands(chosen);
    std::vector<std::string> words = split_words(field);
    return as_operands(expand ? expand_patterns(words) : words);
}

// Three choices for each of owner, group and others, where 0 means granted; they count 4, 2 and 1.
// Example: 0,0,0, 0,1,0, 0,1,1 gives 7, 5, 4, so "754".
std::string chmod_mode(const int choices[9]) {
    std::string mode;
    for (int who = 0; who < 3; ++who) {
        int digit = 0;
        for (int bit = 0; bit < 3; ++bit)
            if (choices[who * 3 + bit] == 0)
                digit += 4 >> bit;
        mode += static_cast<char>('0' + digit);
    }
    return mode;
}

// The index is the kind set by pick_translation. A kind outside 0 to 7, such as -1 for none
// chosen, gives null.
const char *translate_option(int kind) {
    static const char *const options[] = {"-ea", "-ae", "-ef", "-fe", "-af", "-fa", "-bm", "-mb"};
    return kind >= 0 && kind < 8 ? options[kind] : nullptr;
}

// Kinds 2 to 5 are -ef, -fe, -af and -fa in the table above; a change of that order has to be made
// here too.
bool translate_needs_table(int kind) {
    return kind >= 2 && kind <= 5;
}

// The table stands between the option and the files, and only for kinds that need one: kind 2
// gives translate, -ef, table, in, out, while kind 0 gives translate, -ea, in, out.
std::vector<std::string> translate_argv(int kind, const std::string &table, const std::string &in,
                                        const std::string &out) {
    std::vector<std::string> argv{"translate", translate_option(kind) ? translate_option(kind) : ""};
    if (translate_needs_table(kind))
        argv.push_back(as_operand(table));
    argv.push_back(as_operand(in));
    argv.push_back(as_operand(out));
    return argv;
}

// Only a plain name is accepted, so the result stays directly inside the directory: "tz" gives
// /etc/default/tz, while "../x", "." and an empty name give nothing.
std::optional<std::string> default_file_path(const std::string &name) {
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
        return std::nullopt;
    return "/etc/default/" + name;
}

int compress_files(int) {
    return run_form_command(compress_command);
}

int copy_entry(int) {
    return run_form_command(copy_command);
}

int edit_files(int) {
    return run_form_command(edit_command);
}

int view_files(int) {
    return run_form_command(view_command);
}

int remove_entries(int) {
    return run_form_command(remove_command);
}

int print_files(int) {
    return run_form_command(print_command);
}

int edit_default_file(int) {
    return run_form_command(default_file_command);
}

int move_entry(int) {
    return run_form_command(move_command);
}

int translate_file(int) {
    return run_form_command(translate_command);
}

int change_permissions(int) {
    // A named local, so the long listing lasts until the form has been run.
    long_listing listing;
    return run_form_command(chmod_command);
}

int change_group(int) {
    return run_owner_change(group_change, " chgrp_display() ", "((chgrp", 47);
}

int change_owner(int) {
    // Gives its description as a text, with 0 where the other tasks have a prompt number.
    return run_owner_change(owner_change_of, " chown_display() ", "((chown", 0, "Change Ownership");
}

int compare_files(int) {
    return run_comparison(file_comparison, " diff_display() ", "((diff", 61);
}

int compare_directories(int) {
    return run_comparison(dir_comparison, " dircmp_display() ", "((dircmp", 63);
}
