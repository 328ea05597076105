// One table row a name task: its form, prompts, error and how the utility
// is shown.  The copy and the format differ enough to have checks and
// actions of their own.
#include "menu/dos_tasks.h"

#include "menu/command_words.h"
#include "menu/form_command.h"
#include "menu/task_run.h"
#include "menu/task_texts.h"

#include "shlib/archive_devices.h"
#include "shlib/field_choosers.h"
#include "shlib/file_checks.h"
#include "shlib/run_command.h"

#include "framework/form_engine.h"
#include "framework/prompts.h"

namespace {

constexpr int NAME_LENGTH = 256;
constexpr int DEVICE_LENGTH = 80;

// Describes the tasks that take one field of names. The numbers are prompt and error texts; mode
// and title go to run_words unchanged.
struct dos_task {
    const char *opener;
    const char *form;
    int description_prompt;
    int blank_error;
    int status_prompt;
    const char *program;
    int mode;
    const char *title; // the scan window's, for the scan runs
};

const dos_task show_file{" doscat_display() ", "((dos_f", 87, 63, 88, "doscat", RUN_SCAN, "doscat(C)"};
const dos_task list_short{" dosdir_display() ", "((dos_d", 91, 65, 92, "dosdir", RUN_SCAN, "dosdir(C)"};
const dos_task list_long{" dosls_display() ", "((dos_d", 93, 66, 94, "dosls", RUN_SCAN, "dosls(C)"};
const dos_task make_directory{" dosmkdir_display() ", "((dos_d", 95, 67, 96, "dosmkdir", RUN_STATUS, nullptr};
const dos_task remove_files{" dosrm_display() ", "((dos_f", 97, 68, 98, "dosrm", RUN_STATUS, nullptr};
const dos_task remove_directory{
    " dosrmdir_display() ", "((dos_d", 99, 69, 100, "dosrmdir", RUN_STATUS, nullptr};
// The form callbacks receive a field or a form but no task, so they find their row here.
// run_dos_task sets it before the form is opened.
const dos_task *running_task = nullptr;

int check_names(int) {
    return blank(field_text(0)) ? refuse(running_task->blank_error) : 1;
}

void prepare_names(fm_form *form) {
    fm_set_length(form, 0, NAME_LENGTH);
}

void names_action(fm_form *form) {
    const dos_task &task = *running_task;
    std::string names = text_of(form, 0);
    show_prompt_with(task.status_prompt, {names});
    // The names are split into one argument each, so a DOS name with a blank in it arrives as two.
    run_words(dos_argv(task.program, names), task.mode, task.title);
}

int run_dos_task(const dos_task &task) {
    running_task = &task;
    // This command lives only for the call below, which is enough because the form is run to its
    // end inside it.
    form_command command{task.opener, task.form,   " show_main_form() ", task.description_prompt,
                         0,           check_names, prepare_names,        names_action};
    return run_form_command(command);
}

// Copy: a source and a destination, either of them DOS.

int check_copy(int field) {
    // Both fields share this test and its error; whether the source exists is not asked, as it may
    // be on a DOS volume.
    return blank(field_text(field)) ? refuse(64) : 1;
}

void prepare_copy(fm_form *form) {
    fm_set_length(form, 0, NAME_LENGTH);
    // Only the source has a chooser; the destination has to be typed.
    fm_set_chooser(form, 0, pick_file);
    fm_set_length(form, 1, NAME_LENGTH);
}

void copy_action(fm_form *form) {
    std::string from = text_of(form, 0), to = text_of(form, 1);
    show_prompt_with(90, {from, to});
    // Source and destination go over as one argument each, unsplit, unlike the names handled by
    // dos_argv.
    run_words({"doscp", from, to}, RUN_STATUS);
}

const form_command copy_command{" doscp_display() ", "((dos_cp",   " show_main_form() ", 89, 1,
                                check_copy,          prepare_copy, copy_action};

// Format a DOS floppy.

int check_format(int field) {
    if (field != 0)
        return 1;
    std::string device = field_text(0);
    // The tests go from general to particular, each with its own error: 103 for a blank field, 104
    // for something that is neither a block nor a character device, 105 for a device that is not a
    // floppy.
    if (blank(device))
        return refuse(103);
    if (!is_device(device.c_str(), "b") && !is_device(device.c_str(), "c"))
        return refuse(104);
    return is_floppy(device.c_str()) ? 1 : refuse(105);
}

void prepare_format(fm_form *form) {
    fm_set_length(form, 0, DEVICE_LENGTH);
    fm_set_chooser(form, 0, pick_floppy);
}

void format_action(fm_form *form) {
    std::string block;
    // The check lets a character device through as well, so the typed name is converted and the
    // command gets the result, not the field's text.
    raw_to_block(block, text_of(form, 0).c_str());
    run_words({"dosformat", "-f", block}, RUN_FULL);
}

const form_command format_command{
    " main_form_display() ", "((dosformat", " show_main_form() ", 126, 0, check_format,
    prepare_format,          format_action};

} // namespace

std::vector<std::string> dos_argv(const char *program, const std::string &names) {
    // Example: "dosrm" with "a:x a:y" gives dosrm, a:x, a:y. Blank names give the program alone;
    // check_names refuses them before an action gets that far.
    std::vector<std::string> argv{program};
    std::vector<std::string> words = split_words(names);
    argv.insert(argv.end(), words.begin(), words.end());
    return argv;
}

int dos_show_file(int) {
    return run_dos_task(show_file);
}

int dos_copy(int) {
    return run_form_command(copy_command);
}

int dos_list_short(int) {
    return run_dos_task(list_short);
}

int dos_list_long(int) {
    return run_dos_task(list_long);
}

int dos_make_directory(int) {
    return run_dos_task(make_directory);
}

int dos_remove_files(int) {
    return run_dos_task(remove_files);
}

int dos_remove_directory(int) {
    return run_dos_task(remove_directory);
}

int dos_format(int) {
    return run_form_command(format_command);
}
