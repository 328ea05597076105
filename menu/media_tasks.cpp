// Archive, extract, list, format, duplicate and dump.  The device fields
// offer the archive device table and take its size and blocking factor as
// soon as the device changes, never over a value typed since.  The archive
// and duplicate tasks stack a second form on the first and close both
// levels themselves on every way out.
#include "menu/media_tasks.h"

#include "menu/command_words.h"
#include "menu/file_tasks.h"
#include "menu/form_command.h"
#include "menu/task_run.h"
#include "menu/task_texts.h"

#include "shlib/archive_devices.h"
#include "shlib/fatal_error.h"
#include "shlib/field_checks.h"
#include "shlib/field_choosers.h"
#include "shlib/file_checks.h"
#include "shlib/form_stack.h"
#include "shlib/press_return.h"
#include "shlib/program_dirs.h"
#include "shlib/run_command.h"
#include "shlib/run_screen.h"
#include "shlib/status_line.h"
#include "shlib/std_windows.h"
#include "shlib/temp_files.h"
#include "shlib/terminal_clear.h"

#include "framework/alarm.h"
#include "framework/form_engine.h"
#include "framework/keys.h"
#include "framework/menu_engine.h"
#include "framework/prompts.h"

#include <unistd.h>

#include <cstdio>

namespace {

// The lengths handed to fm_set_length for the device fields and for the file name fields.
constexpr int DEVICE_LENGTH = 80;
constexpr int NAME_LENGTH = 256;

// Either key means go ahead; with FK_CANCEL or another key the caller runs nothing.
bool accepted(int key) {
    return key == FK_RETURN || key == FK_COMMAND;
}

// Tapes and raw disks are character devices and floppies may be named by their block device, so
// both kinds pass.
bool is_any_device(const std::string &path) {
    return is_device(path.c_str(), "b") || is_device(path.c_str(), "c");
}

// A device field's checks: blank and not-a-device errors.
int check_device(const std::string &device, int blank_error, int not_device_error) {
    // The blank test comes first so that an empty field gets its own message instead of the one
    // for a bad device.
    if (blank(device))
        return refuse(blank_error);
    if (!is_any_device(device))
        return refuse(not_device_error);
    return 1;
}

// The blocking factor is optional, so blank passes; a typed one has to lie in the range 1 to 20,
// so 30 is refused with the caller's message number.
int check_blocking(const std::string &text, int error) {
    return blank(text) || in_range(text.c_str(), 1, 20) ? 1 : refuse(error);
}

// Turns a blank field into no value at all, which makes archive_argv leave out both the key letter
// and the word that belongs to it.
std::optional<std::string> given(const std::string &text) {
    if (blank(text))
        return std::nullopt;
    return text;
}

// Draws only when this form is the one on the current level, because the window used is that
// level's own.
void redraw(fm_form *form) {
    form_level level;
    if (current_form_level(&level) && level.form == form)
        fm_draw(form, level.win, 1);
}

// Callers use the result without testing it, so they rely on fatal_error not coming back.
fm_form *load_form(std::FILE *fp, const char *name, const char *loader) {
    fm_form *form = fm_try_load(fp, name, nullptr);
    if (!form)
        fatal_error(FATAL_FORM_MISSING, loader);
    return form;
}

// The caller owns the open file and closes it once its last form is loaded.
std::FILE *open_forms(const char *opener) {
    std::FILE *fp = form_file_open();
    if (!fp)
        fatal_error(FATAL_FILE_OPEN, opener);
    return fp;
}

// The device a form's field 0 last took its table values from, so that a
// value typed after it is kept.
std::string defaults_device;

// The call itself records the device, so asking twice about the same change gives true and then
// false. Tasks clear defaults_device before their form is shown, so that the first device entered
// counts as a change even if the previous task used the same one.
bool device_changed(const std::string &device) {
    if (device == defaults_device)
        return false;
    defaults_device = device;
    return true;
}

// The table's size and blocking factor into the fields that take them
// (-1: no such field).
void fill_from_table(fm_form *form, const std::string &device, int size_field, int blocking_field) {
    // A device that is not in the table leaves both fields as they are.
    archive_device row{};
    if (!devtab_find_path(device.c_str(), row))
        return;
    // The two fields differ when the row has no value: the size is blanked, so the size of the
    // previous device cannot stay behind, while the blocking factor keeps its text.
    if (size_field >= 0)
        fm_set_text(form, size_field, row.size > 0 ? std::to_string(row.size).c_str() : "");
    if (blocking_field >= 0 && row.blocking > 0)
        fm_set_text(form, blocking_field, std::to_string(row.blocking).c_str());
}

// Runs `argv` with the screen left to it, after the banner that names it.
int run_with_banner(const std::vector<std::string> &words) {
    // The joined line is only for show. The command gets the separate words, so a file name with a
    // blank in it stays one argument.
    std::string line;
    for (const std::string &word : words)
        line += (line.empty() ? "" : " ") + word;
    // Each line feed has its own carriage return, so the banner starts at the left edge even if
    // the terminal does not add one. The flush puts it ahead of the command's output.
    std::fprintf(stderr, "\n\r\n\r%s\n\r  %s\n\r\n\r", prompt_text(134), line.c_str());
    std::fflush(stderr);
    std::vector<const char *> argv = argv_of(words);
    return exec_wait(argv.data());
}

// The wait for a key comes first, as the redraw would wipe out the command's output before it
// could be read.
void after_run() {
    press_return(prompt_text(0));
    refresh_whole_screen();
    menu_draw();
}

// Write a tar archive

struct archive_request {
    std::string device, size, blocking, files;
    bool keep_files_whole = false;
    bool format_first = false;
};

// Checks one field and also adjusts the others: a new device fills in size and blocking factor,
// and the size field decides whether field 3 is shown. Returns 1 to accept the field, or 0 or the
// result of refuse to reject it.
int check_archive(int field) {
    fm_form *form = command_form();
    std::string text = field_text(field);
    switch (field) {
    case 0: {
        if (!check_device(text, 87, 88))
            return 0;
        // Kept in a variable because device_changed answers true just once for each change, and
        // the answer is needed twice below.
        bool changed = device_changed(text);
        if (changed)
            fill_from_table(form, text, 1, 2);
        // On the final pass with an unchanged device the fields already have their right state, so
        // hiding and drawing are skipped.
        if (changed || !form_final_pass()) {
            // For this device the size is blanked as well as hidden; a hidden leftover would still
            // be read by archive_display and add "k" to tar's key.
            if (text == "/dev/rmt0") {
                fm_set_text(form, 1, "");
                fm_hide_field(form, 1);
            } else {
                fm_show_field(form, 1);
            }
            redraw(form);
        }
        return 1;
    }
    case 1:
        // Without a volume size there is nothing to split files over, so the question in field 3
        // goes away with it; archive_key likewise ignores that answer when no size is given.
        if (blank(text)) {
            fm_hide_field(form, 3);
            return 1;
        }
        fm_show_field(form, 3);
        // A size of 100 is below the range and is refused with message 89.
        return in_range(text.c_str(), 250, 999999999) ? 1 : refuse(89);
    case 2:
        return check_blocking(text, 90);
    case 4:
        return blank(text) ? refuse(91) : 1;
    default:
        return 1;
    }
}

// Puts the form in its starting state. The chooser for field 0 offers archive devices, the one for
// field 4 files and directories.
void prepare_archive(fm_form *form) {
    defaults_device.clear();
    set_last_choice({});
    fm_set_check(form, check_archive);
    fm_set_chooser(form, 0, pick_archive_device);
    fm_set_length(form, 0, DEVICE_LENGTH);
    fm_set_chooser(form, 4, pick_entries);
    fm_set_length(form, 4, NAME_LENGTH);
    // Value 1 is the "no" answer, since archive_display takes 0 as the wish to keep files whole.
    // The field starts hidden because no size has been entered yet.
    fm_select_value(form, 3, 1);
    fm_hide_field(form, 3);
}

// The second form: whether to format the floppy first, or that the volume
// is in the drive.  Returns its key.
int confirm_archive(std::FILE *fp, const std::string &device, bool &format_first) {
    // A floppy gets the form with the format question, other devices get a plain confirmation.
    // Both have the device in field 0.
    bool floppy = is_floppy(device.c_str());
    fm_form *form = floppy ? load_form(fp, "((conf_fmt", " show_format_form() ")
                           : load_form(fp, "((conf_arch", " show_confirm_form() ");
    fm_set_text(form, 0, device.c_str());
    fm_hide_field(form, 0);
    // Formatting starts as declined: only the value 0 turns it on, so accepting the form unchanged
    // does not erase the floppy.
    if (floppy)
        fm_select_value(form, 1, 1);
    set_form_offset(1);
    int key = fill_in_form(form, prompt_text(floppy ? 131 : 132), -1, nullptr);
    // Has to be read before the form is freed. For a device that is not a floppy it is false
    // without looking at field 1, which is not set up here for that form.
    format_first = floppy && fm_get_choice_value(form, 1) == 0;
    fm_free(form);
    return key;
}

// The archive's forms; true with the request filled in when it is to run.
bool archive_display(archive_request &request) {
    // Shows the main form, then the confirmation on top of it, and repeats the pair until the user
    // accepts or leaves. The main form is loaded once outside the loop, so its entries survive a
    // return from the confirmation.
    std::FILE *fp = open_forms(" archive_display() ");
    fm_form *form = load_form(fp, "((archive", " show_main_form() ");
    prepare_archive(form);
    bool run = false;
    for (;;) {
        // Both settings are renewed on each pass: the first level has to stay open under the
        // second form, and confirm_archive has left the offset at 1.
        set_form_keep(1);
        set_form_offset(0);
        int key = fill_in_form(form, prompt_text(133), 4, check_archive);
        if (!accepted(key)) {
            close_form_levels(1);
            break;
        }
        request.device = text_of(form, 0);
        int second = confirm_archive(fp, request.device, request.format_first);
        close_form_levels(1);
        // Cancelling the confirmation goes back to the main form. Another key that does not accept
        // ends the loop with run still false, so nothing is written.
        if (second == FK_CANCEL)
            continue;
        run = accepted(second);
        break;
    }
    // The fields are copied out while the form still exists. This also happens when the task was
    // left, but the caller then does not use the request.
    request.size = text_of(form, 1);
    request.blocking = text_of(form, 2);
    request.keep_files_whole = fm_get_choice_value(form, 3) == 0;
    request.files = text_of(form, 4);
    fm_free(form);
    close_form_win();
    std::fclose(fp);
    return run;
}

// Runs after the forms are closed, as the commands need the whole screen.
void archive_action(const archive_request &request) {
    clear_terminal();
    refresh_whole_screen();
    // Format runs only if it was asked for. If it fails, the archive is not started and message
    // 135 is shown in its place.
    if (request.format_first && run_with_banner({"format", request.device}) != 0) {
        std::fprintf(stderr, "\n\r%s\n\r", prompt_text(135));
        after_run();
        return;
    }
    std::vector<std::string> names = list_names(request.files, false, true);
    run_with_banner(archive_argv(request.device, given(request.blocking), given(request.size),
                                 request.keep_files_whole, names));
    after_run();
}

// Extract and list

struct archive_reading {
    // What sets extracting and listing apart: tar's key and the message numbers for a blank
    // device, a name that is no device and a blank file list.
    const char *key;
    int device_blank, not_device, files_blank;
};

const archive_reading extracting{"xvf", 96, 97, 98};
const archive_reading listing{"tvf", 106, 107, 108};
// The check and the action are plain functions that get no task argument, so they learn through
// this pointer which of the two tasks is running.
const archive_reading *reading = nullptr;

// Reads the message numbers through the pointer, so run_reading must have set it first.
int check_reading(int field) {
    std::string text = field_text(field);
    if (field == 0)
        return check_device(text, reading->device_blank, reading->not_device);
    if (field == 1 && blank(text))
        return refuse(reading->files_blank);
    return 1;
}

void prepare_reading(fm_form *form) {
    fm_set_chooser(form, 0, pick_archive_device);
    fm_set_length(form, 0, DEVICE_LENGTH);
    fm_set_length(form, 1, NAME_LENGTH);
}

// The same pointer supplies the key here, which lets one action serve both "xvf" and "tvf".
void reading_action(fm_form *form) {
    run_words(read_archive_argv(reading->key, text_of(form, 0), text_of(form, 1)), RUN_FULL);
}

int run_reading(const archive_reading &how, const char *opener, int prompt, int last_checked) {
    // Set before the form runs, because its checks use it. Only the address is kept, so the
    // argument must outlive the call, as the two constants above do.
    reading = &how;
    form_command command{opener,       "((tar",       " show_main_form() ", prompt,
                         last_checked, check_reading, prepare_reading,      reading_action};
    return run_form_command(command);
}

// Format

int check_format(int field) {
    // Field 0 is read whichever field is being checked, since the answer in field 1 is judged
    // against the device.
    std::string device = field_text(0);
    if (field == 0) {
        if (!check_device(device, 99, 100))
            return 0;
        // Being a device is not enough here: it must also be one that can be formatted, or message
        // 101 follows.
        return is_format_device(device.c_str()) ? 1 : refuse(101);
    }
    // A choice other than 0 in field 1 is accepted for floppies only; format_action takes the
    // value 1 as a DOS format.
    if (field == 1 && fm_get_choice_value(command_form(), 1) != 0 && !is_floppy(device.c_str()))
        return refuse(102);
    return 1;
}

void prepare_format(fm_form *form) {
    fm_set_chooser(form, 0, pick_format_device);
    fm_set_length(form, 0, DEVICE_LENGTH);
}

void format_action(fm_form *form) {
    // The block device's name is worked out for the DOS format; the other formats use the device
    // as it was entered.
    std::string device = text_of(form, 0), block;
    raw_to_block(block, device.c_str());
    // The steps run in the order of the list, which matters for a mini-cartridge: its servo pass
    // comes before its format.
    for (const format_step &step :
         format_steps(device, fm_get_choice_value(form, 1) == 1, is_minicart(device.c_str(), 1), block)) {
        if (step.quiet) {
            std::vector<const char *> argv = argv_of(step.argv);
            exec_wait_to(argv.data(), "/dev/null");
        } else {
            // A null path leaves the program to be found along PATH by its first word.
            run_words(step.argv, RUN_FULL, nullptr, step.path.empty() ? nullptr : step.path.c_str());
        }
    }
}

const form_command format_command{
    " main_form_display() ", "((format",   " show_main_form() ", 125, 2, check_format,
    prepare_format,          format_action};

// Duplicate

int check_duplicate(int field) {
    // The form has no size field, so fill_from_table gets -1 for it and sets the blocking factor
    // alone.
    std::string text = field_text(field);
    if (field == 0) {
        if (!check_device(text, 92, 93))
            return 0;
        if (device_changed(text)) {
            fill_from_table(command_form(), text, -1, 1);
            redraw(command_form());
        }
        return 1;
    }
    if (field == 1)
        return check_blocking(text, 94);
    return 1;
}

// The copy from the volume into `temp`; false (error shown) when dd failed.
bool copy_volume_in(const std::string &device, const std::string &temp, const std::string &blocking) {
    // The output of dd is thrown away because the form is still on the screen. The prompt is
    // cleared before refuse is called, so that the error is not wiped out along with it.
    prompt_show(prompt_text(129));
    std::vector<std::string> words = copy_volume_argv(device, temp, blocking);
    std::vector<const char *> argv = argv_of(words);
    if (exec_wait_to(argv.data(), "/dev/null") != 0) {
        prompt_clear();
        refuse(95);
        return false;
    }
    prompt_clear();
    return true;
}

// Copies the source volume into a temporary file, asks for the target volume, then copies the file
// back to the same device. One drive is therefore enough for both volumes.
void dup_display() {
    std::FILE *fp = open_forms(" dup_display() ");
    fm_form *form = load_form(fp, "((duplicate", " show_main_form() ");
    defaults_device.clear();
    fm_set_check(form, check_duplicate);
    fm_set_chooser(form, 0, pick_archive_device);
    fm_set_length(form, 0, DEVICE_LENGTH);
    set_form_keep(1);
    set_form_offset(0);
    int key = fill_in_form(form, prompt_text(128), 2, check_duplicate);
    // Copied out before the form is freed, as both copies need the device and the blocking factor
    // later.
    std::string device = text_of(form, 0), blocking = text_of(form, 1), temp;
    fm_free(form);
    // The order counts: no temporary file is made unless the form was accepted, and dd does not
    // start without one.
    bool copied = accepted(key) && make_tempfile(temp) && copy_volume_in(device, temp, blocking);
    // Stands for the answer when the target form is never shown, so that the test below fails.
    int target_key = FK_CANCEL;
    if (copied) {
        fm_form *target = load_form(fp, "((target", " show_target_form() ");
        set_form_offset(1);
        target_key = fill_in_form(target, prompt_text(127), -1, nullptr);
        fm_free(target);
    }
    close_form_levels(1);
    close_form_win();
    std::fclose(fp);
    // The same command with its ends swapped: the temporary file is now the input and the device
    // the output.
    if (copied && accepted(target_key)) {
        prompt_show(prompt_text(130));
        run_words(copy_volume_argv(temp, device, blocking), RUN_STATUS);
        prompt_clear();
    }
    // Reached on each way through, also after a failed copy or a cancelled target form, so the
    // copy of the volume does not stay behind.
    if (!temp.empty())
        ::unlink(temp.c_str());
}

// Tape dump

tape_dump_options dump_options;

// A second form one level further in; true when it was accepted.
bool ask_dump_form(const char *name, const char *loader, int prompt, fm_form *&form) {
    // The form file is needed only for loading and is closed before the form is shown. The form is
    // handed back whatever key ended it, and the caller must free it.
    std::FILE *fp = open_forms(loader);
    form = load_form(fp, name, loader);
    std::fclose(fp);
    set_form_offset(1);
    return accepted(fill_in_form(form, prompt_text(prompt), -1, nullptr));
}

// The options change only if the form was accepted; otherwise they keep the values they had.
bool ask_dump_from() {
    fm_form *form = nullptr;
    bool ok = ask_dump_form("((dump_from", " show_dump_form() ", 148, form);
    if (ok) {
        dump_options.start = text_of(form, 0);
        dump_options.track = text_of(form, 1);
        dump_options.count = text_of(form, 2);
    }
    fm_free(form);
    return ok;
}

bool ask_dump_format() {
    // The choice value is the index into these tables. The entry for 0 is empty, which adds no
    // option to the command.
    static const char *const characters[] = {"", "-e", "-a"};
    static const char *const bytes[] = {"", "-o", "-h"};
    fm_form *form = nullptr;
    bool ok = ask_dump_form("((dump_fmt", " show_format_form() ", 149, form);
    if (ok) {
        int c = fm_get_choice_value(form, 0), b = fm_get_choice_value(form, 1);
        // The range test guards the table; a value outside 0 to 2 counts as no option.
        dump_options.characters = c >= 0 && c <= 2 ? characters[c] : "";
        dump_options.bytes = b >= 0 && b <= 2 ? bytes[b] : "";
    }
    fm_free(form);
    return ok;
}

int check_dump(int field) {
    fm_form *form = command_form();
    std::string text = field_text(field);
    switch (field) {
    case 0:
        if (!check_device(text, 109, 110))
            return 0;
        if (device_changed(text)) {
            fill_from_table(form, text, -1, 1);
            redraw(form);
        }
        return 1;
    case 1:
        return check_blocking(text, 111);
    case 2:
    case 3:
        // The second form opens only for choice 1 and only while the user moves through the
        // fields. On the final pass it would ask for the same answers again.
        if (fm_get_choice_value(form, field) != 1 || form_final_pass())
            return 1;
        // Leaving the second form without accepting gives false, so the choice in this field is
        // refused.
        return field == 2 ? ask_dump_from() : ask_dump_format();
    case 4:
        return blank(text) ? refuse(112) : 1;
    default:
        return 1;
    }
}

// The options live outside the form, so they are reset here; otherwise the answers of an earlier
// dump would apply to this one.
void prepare_dump(fm_form *form) {
    defaults_device.clear();
    dump_options = {};
    fm_set_chooser(form, 0, pick_tape);
    fm_set_length(form, 0, DEVICE_LENGTH);
    fm_set_length(form, 4, NAME_LENGTH);
}

// Joins the main form's fields with the options that the second forms have stored.
void dump_action(fm_form *form) {
    run_words(tape_dump_argv(dump_options, text_of(form, 1), text_of(form, 0), text_of(form, 4)), RUN_FULL);
}

const form_command dump_command{
    " tapedump_display() ", "((tapedump2", " show_main_form() ", 147, 4, check_dump,
    prepare_dump,           dump_action};

} // namespace

// With all three given the key is "cvfbke". The "b" must come before the "k", because tar takes
// the values that follow in the order of the letters.
std::string archive_key(bool blocking, bool size, bool keep_files_whole) {
    std::string key = "cvf";
    if (blocking)
        key += 'b';
    if (size)
        key += 'k';
    if (size && keep_files_whole)
        key += 'e';
    return key;
}

// For /dev/fd0 with factor 10, size 1440 and the file notes this gives tar cvfbk /dev/fd0 10 1440
// notes. Changing the order here means changing archive_key too.
std::vector<std::string> archive_argv(const std::string &device, const std::optional<std::string> &blocking,
                                      const std::optional<std::string> &size, bool keep_files_whole,
                                      const std::vector<std::string> &names) {
    std::vector<std::string> argv{
        "tar", archive_key(blocking.has_value(), size.has_value(), keep_files_whole), device};
    if (blocking)
        argv.push_back(*blocking);
    if (size)
        argv.push_back(*size);
    argv.insert(argv.end(), names.begin(), names.end());
    return argv;
}

std::vector<std::string> read_archive_argv(const char *key, const std::string &device,
                                           const std::string &files) {
    std::vector<std::string> argv{"tar", key, device};
    std::vector<std::string> words = split_words(files);
    // The word has to stand alone: "all" gives tar no names, which means the whole archive, while
    // "all notes" passes both words on as names. A blank text has no words and also selects
    // everything.
    if (!(words.size() == 1 && words[0] == "all"))
        argv.insert(argv.end(), words.begin(), words.end());
    return argv;
}

std::vector<std::string> copy_volume_argv(const std::string &from, const std::string &to,
                                          const std::string &blocking) {
    std::vector<std::string> argv{"dd", "if=" + from, "of=" + to};
    // The "b" makes dd count in blocks of 512 bytes, so a factor of 20 gives bs=20b, or 10240
    // bytes. Without a factor dd uses its own default.
    if (!blank(blocking))
        argv.push_back("bs=" + blocking + "b");
    return argv;
}

std::vector<format_step> format_steps(const std::string &device, bool dos, bool minicart_maintenance,
                                      const std::string &block_device) {
    // The DOS test comes first, so with that choice the mini-cartridge flag is not looked at.
    if (dos)
        return {{"", {"dosformat", block_device}, false}};
    if (minicart_maintenance)
        return {{"", {"tape", "servo", device}, true}, {"", {"tape", "format", device}, false}};
    // The program is named by its full path, while the command still sees plain "format" as its
    // first word.
    return {{"/bin/format", {"format", device}, false}};
}

std::vector<std::string> tape_dump_argv(const tape_dump_options &options, const std::string &blocking,
                                        const std::string &device, const std::string &output) {
    std::vector<std::string> argv{"tapedump"};
    for (const std::string &option : {options.characters, options.bytes})
        if (!option.empty())
            argv.push_back(option);
    // With untouched options and a blank factor the command is tapedump -b 1 -t 0 -s 0, then the
    // device and the output file.
    argv.insert(argv.end(),
                {"-b", blank(blocking) ? "1" : blocking, "-t", options.track, "-s", options.start});
    // Without "-n" the dump is not limited, so a count of "0" is left out and not passed as a
    // number.
    if (!blank(options.count) && options.count != "0")
        argv.insert(argv.end(), {"-n", options.count});
    argv.insert(argv.end(), {device, output});
    return argv;
}

// The clock's alarm is off while the forms and commands run, and restart_clock follows whether or
// not an archive was written.
int write_archive(int) {
    alarm_stop();
    archive_request request;
    if (archive_display(request))
        archive_action(request);
    set_last_choice({});
    restart_clock();
    return MR_STAY;
}

int extract_archive(int) {
    return run_reading(extracting, " extract_display() ", 123, 2);
}

int list_archive(int) {
    return run_reading(listing, " list_display() ", 124, 0);
}

int format_medium(int) {
    return run_form_command(format_command);
}

// Does not go through run_form_command, so it has to stop and restart the clock itself.
int duplicate_volume(int) {
    alarm_stop();
    dup_display();
    restart_clock();
    return MR_STAY;
}

int dump_tape(int) {
    return run_form_command(dump_command);
}
