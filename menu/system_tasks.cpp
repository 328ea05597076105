// One table entry a form command, one check and one action each.  The
// commands the host shadows on a sample root (idleout, shutdown, fsck,
// mount, umount, mkdev) are run by their bare names along PATH.
#include "menu/system_tasks.h"

#include "menu/command_words.h"
#include "menu/form_command.h"
#include "menu/task_run.h"
#include "menu/task_texts.h"

#include "shlib/field_checks.h"
#include "shlib/field_choosers.h"
#include "shlib/file_checks.h"
#include "shlib/pick_dialogs.h"
#include "shlib/run_command.h"
#include "shlib/standard_forms.h"
#include "shlib/system_lists.h"

#include "framework/command.h"
#include "framework/form_engine.h"
#include "framework/menu_engine.h"
#include "framework/prompts.h"

#include "platform/exec_path.h"
#include "platform/mount_table.h"
#include "platform/process_stop.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace {

// Used both as the length given to the form fields and as the limit in check_security.
constexpr int FIELD_LENGTH = 256;
constexpr int KILL_GRACE_MS = 2000;

// Idle-out

int check_idle(int) {
    // Blank is allowed and means that idleout is run without a value.
    std::string minutes = field_text(0);
    if (blank(minutes) || in_range(minutes.c_str(), 0, 10512000))
        return 1;
    return refuse(13);
}

void idle_action(fm_form *form) {
    std::string minutes = text_of(form, 0);
    // The message matches the command that follows: number 15 when no time is given, number 14
    // with the minutes filled in.
    if (blank(minutes))
        prompt_show(prompt_text(15));
    else
        show_prompt_with(14, {minutes});
    run_words(idleout_argv(minutes), RUN_STATUS);
}

// Kill: the user's check decides which processes field 1's chooser lists.

std::string kill_user; // empty: every process

// Lists every process, or those of the user accepted in field 0. The column that holds the process
// number differs: ps -ef prints the user first and the number second, while ps -u starts with the
// number. The user's name is quoted because it becomes part of a command line.
int pick_process(char *text, WINDOW *) {
    int status = 0;
    std::string line = kill_user.empty() ? "ps -ef" : "ps -u " + shell_quote(kill_user);
    std::string pid = pp_cmd(line.c_str(), "0", kill_user.empty() ? "2" : "1", "1", status, ' ');
    return fill_chosen(text, pid);
}

int check_kill(int field) {
    std::string text = field_text(field);
    if (field == 0) {
        // Blank counts as "all", and "all" is not looked up as a user. The accepted name is stored
        // for pick_process, with an empty string for every process.
        std::string user = blank(text) ? "all" : text;
        if (user != "all" && !user_exists(user.c_str()))
            return refuse(5);
        kill_user = user == "all" ? "" : user;
        return 1;
    }
    // The range starts at 2, so process 1, the parent of all others, cannot be chosen.
    if (field == 1 && !in_range(text.c_str(), 2, host_pid_max()))
        return refuse(6);
    return 1;
}

void prepare_kill(fm_form *form) {
    // The user of an earlier run would otherwise still limit the list while the form shows "all".
    kill_user.clear();
    fm_set_text(form, 0, "all");
    fm_set_chooser(form, 0, pick_user);
    fm_set_chooser(form, 1, pick_process);
}

void kill_action(fm_form *form) {
    // check_kill has already held the text to a number in range, so the conversion needs no error
    // test of its own.
    pid_t pid = static_cast<pid_t>(std::strtol(text_of(form, 1).c_str(), nullptr, 10));
    // The result is 0 or an errno value, and each has its message: 8 when the process was stopped,
    // 5 for no permission, 6 for no such process and 7 for the rest.
    switch (host_stop_process(pid, KILL_GRACE_MS)) {
    case 0:
        prompt_show(prompt_text(8));
        break;
    case EPERM:
        prompt_show(prompt_text(5));
        break;
    case ESRCH:
        prompt_show(prompt_text(6));
        break;
    default:
        prompt_show(prompt_text(7));
        break;
    }
    await_key_and_redraw();
}

// Shutdown: the confirmation is asked each time the field is checked.

int check_shutdown(int) {
    std::string minutes = field_text(0);
    // Blank is refused here, unlike in the idle-out form, because a shutdown needs a stated delay;
    // 0 is within the range.
    if (blank(minutes) || !in_range(minutes.c_str(), 0, SHUTDOWN_MINUTES_MAX))
        return refuse(85);
    // The answer to the confirmation is the result of the check, so saying no refuses the field
    // and nothing is shut down.
    return ask_confirm();
}

void shutdown_action(fm_form *form) {
    // The menu program ends as any other process does when shutdown signals
    // it; the framework's handlers come back if it is still running after.
    const int signals[] = {SIGINT, SIGHUP, SIGQUIT, SIGTERM};
    // Each old action is saved at the same index as its signal, so the second loop can put it
    // back.
    struct sigaction previous[4], plain{};
    plain.sa_handler = SIG_DFL;
    sigemptyset(&plain.sa_mask);
    for (int i = 0; i < 4; ++i)
        sigaction(signals[i], &plain, &previous[i]);
    run_words(shutdown_argv(std::strtol(text_of(form, 0).c_str(), nullptr, 10)), RUN_FULL);
    for (int i = 0; i < 4; ++i)
        sigaction(signals[i], &previous[i], nullptr);
}

// File systems: fsck, mount and umount choose from /etc/default/filesys.

void list_block_devices(bool with_root) {
    // These settings steer the file system choosers and outlast a single form, so each task sets
    // them before its form runs.
    set_fs_blockdev(1);
    set_fs_noroot(with_root ? 0 : 1);
}

void prepare_fsck(fm_form *form) {
    fm_set_chooser(form, 0, pick_filesystems);
    fm_set_length(form, 0, FIELD_LENGTH);
}

// Collects all the bad words so that one message names them together. A blank field has no words
// and passes; fsck then runs without operands.
int check_fsck(int) {
    std::string failed;
    for (const std::string &word : split_words(field_text(0)))
        if (!is_device(word.c_str(), "b"))
            failed += word + " ";
    return failed.empty() ? 1 : refuse_with(42, failed);
}

void fsck_action(fm_form *form) {
    run_words(fsck_argv(text_of(form, 0)), RUN_FULL);
}

void prepare_mount(fm_form *form) {
    fm_set_chooser(form, 0, pick_filesys);
    fm_set_length(form, 0, FIELD_LENGTH);
    // The unmount form uses this function too, so field 1 is set only where the form has one.
    if (form->nfields > 1)
        fm_set_length(form, 1, FIELD_LENGTH);
}

int check_mount(int field) {
    std::string text = field_text(field);
    if (field == 0) {
        if (blank(text))
            return refuse(43);
        // The root file system has its own message and is turned away before the device test,
        // which it might pass.
        if (text == "/dev/root")
            return refuse(45);
        // A remote name is accepted as it stands, since there is no local device to test; another
        // name must be a block device.
        if (is_remote_name(text.c_str()) || is_device(text.c_str(), "b"))
            return 1;
        return refuse_with(44, text);
    }
    if (field == 1) {
        if (blank(text))
            return refuse(46);
        // Refuses names of one character, such as "/" and ".", as the mount would cover the root
        // or the current directory. "./" means the same directory as "." and is caught next.
        if (text.size() == 1)
            return refuse_with(47, text);
        if (text == "./")
            return refuse(48);
        if (!is_dir(text.c_str(), ACCESS_EXISTS))
            return refuse_with(49, text);
    }
    return 1;
}

void mount_action(fm_form *form) {
    std::string device = text_of(form, 0);
    // The one choice decides both the message's wording and the "-r" option of the command.
    bool read_only = fm_get_choice_value(form, 2) != 0;
    show_prompt_with(69, {device, prompt_text(read_only ? 67 : 68)});
    run_words(mount_argv(device, text_of(form, 1), read_only), RUN_STATUS);
}

int check_umount(int) {
    std::string text = field_text(0);
    if (blank(text))
        return refuse(60);
    if (text == "/dev/root")
        return refuse(62);
    // Besides a device or a remote name, an existing directory is accepted, because umount also
    // takes the mount point.
    if (is_remote_name(text.c_str()) || is_device(text.c_str(), "b") || is_dir(text.c_str(), ACCESS_EXISTS))
        return 1;
    return refuse_with(61, text);
}

void umount_action(fm_form *form) {
    // Resolved before the message is shown, so the user sees the name that umount is given.
    std::string name = unmount_target(text_of(form, 0));
    show_prompt_with(86, {name});
    run_words({"umount", as_operand(name)}, RUN_STATUS);
}

// Security profile: the profiles are the names in /tcb/lib/relax.

int pick_profile(char *text, WINDOW *) {
    // With -rt the profiles are listed by time, oldest first. The directory is quoted because it
    // becomes part of a command line.
    int status = 0;
    std::string line = "/bin/ls -rt " + shell_quote(tool_arg("/tcb/lib/relax"));
    std::string name = pp_cmd(line.c_str(), "0", "0", "", status, ' ');
    return fill_chosen(text, name);
}

void prepare_security(fm_form *form) {
    fm_set_chooser(form, 0, pick_profile);
    fm_set_length(form, 0, FIELD_LENGTH);
}

int check_security(int) {
    std::string name = field_text(0);
    // A name of 255 characters is the longest accepted. The length is tested first, so a long run
    // of blanks gets message 130 and not 131.
    if (name.size() >= static_cast<size_t>(FIELD_LENGTH))
        return refuse(130);
    if (blank(name))
        return refuse(131);
    return 1;
}

void security_action(fm_form *form) {
    // The program is taken from /etc/relax, not found along PATH, while its first word stays
    // "relax".
    run_words({"relax", as_operand(text_of(form, 0))}, RUN_FULL, nullptr, "/etc/relax");
}

const form_command idle_command{
    " modidle_display() ", "((modidle", " show_main_form() ", 13, 0, check_idle, nullptr, idle_action};
const form_command kill_command{" killit_display() ", "((kill",   " show_killit_form() ", 4, 1, check_kill,
                                prepare_kill,         kill_action};
const form_command shutdown_command{" shutdown_display() ", "((shutdown", " show_main_form() ", 120, 0,
                                    check_shutdown,         nullptr,      shutdown_action};
const form_command fsck_command{" fsck_display() ", "((fsck",     " show_main_form() ", 65, 0,
                                check_fsck,         prepare_fsck, fsck_action};
const form_command mount_command{" mount_display() ", "((mount",     " show_main_form() ", 66, 2,
                                 check_mount,         prepare_mount, mount_action};
const form_command umount_command{" umount_display() ", "((umount",    " show_main_form() ", 85, 0,
                                  check_umount,         prepare_mount, umount_action};
// Run once: the action key does not check the profile again.
const form_command security_command{" security_display() ", "((security",     " show_main_form() ", 150, -1,
                                    check_security,         prepare_security, security_action};

// These rows have no form of their own; mkdev is started at once with the kind as its single
// argument.
int add_devices(const char *kind) {
    run_words({"mkdev", kind}, RUN_FULL);
    return MR_STAY;
}

} // namespace

// A blank text has no words, so the command is plain idleout; "30" gives idleout 30.
std::vector<std::string> idleout_argv(const std::string &minutes) {
    std::vector<std::string> argv{"idleout"};
    for (const std::string &word : split_words(minutes))
        argv.push_back(word);
    return argv;
}

std::vector<std::string> shutdown_argv(long minutes) {
    // The grace period is written as hours and minutes: 90 becomes -g1:30 and 5 becomes -g0:5.
    return {"shutdown", "-g" + std::to_string(minutes / 60) + ":" + std::to_string(minutes % 60), "-i0"};
}

std::vector<std::string> fsck_argv(const std::string &devices) {
    std::vector<std::string> argv{"fsck"};
    // The field may hold several devices, and each becomes an argument of its own.
    for (const std::string &device : as_operands(split_words(devices)))
        argv.push_back(device);
    return argv;
}

std::vector<std::string> mount_argv(const std::string &device, const std::string &dir, bool read_only) {
    std::vector<std::string> argv{"mount"};
    // A remote name needs its file system type spelled out. Mounted read-only it gives mount -f
    // NFS -r, then the name and the directory; a local device has just the optional -r. The
    // options must stay ahead of the two operands.
    if (is_remote_name(device.c_str())) {
        argv.push_back("-f");
        argv.push_back("NFS");
    }
    if (read_only)
        argv.push_back("-r");
    argv.push_back(as_operand(device));
    argv.push_back(as_operand(dir));
    return argv;
}

std::string unmount_target(const std::string &name) {
    // A local device or directory is used unchanged. A remote name is replaced by the place where
    // it is mounted, or kept if no mount point is found for it.
    if (!is_remote_name(name.c_str()))
        return name;
    return mount_point_of(name).value_or(name);
}

int set_idle_out(int) {
    return run_form_command(idle_command);
}

int kill_process(int) {
    return run_form_command(kill_command);
}

int shut_down(int) {
    return run_form_command(shutdown_command);
}

// Root is offered in this list, since it can be checked, whereas mounting and unmounting leave it
// out.
int check_file_systems(int) {
    list_block_devices(true);
    return run_form_command(fsck_command);
}

// Hiding root in the chooser does not stop it from being typed, so check_mount refuses /dev/root
// as well.
int mount_file_system(int) {
    list_block_devices(false);
    return run_form_command(mount_command);
}

// Needs the same list settings as mounting, because both forms are prepared by prepare_mount.
int unmount_file_system(int) {
    list_block_devices(false);
    return run_form_command(umount_command);
}

int security_profile(int) {
    return run_form_command(security_command);
}

int add_file_system(int) {
    return add_devices("fs");
}

int add_floppy_drive(int) {
    return add_devices("fd");
}

int add_dos_partitions(int) {
    return add_devices("dos");
}
