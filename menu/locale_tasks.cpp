// System and user locales, channel maps and the keyboard map.  Every name
// that goes into a path or a written line is checked to be one plain name
// first.  A user's start-up file lives in a directory the user controls, so
// it is rewritten by a child running as the file's owner, never by this
// program's own ids; the system files are rebuilt beside themselves and
// swapped in whole.
#include "menu/locale_tasks.h"

#include "menu/form_command.h"
#include "menu/settings.h"
#include "menu/task_run.h"
#include "menu/task_texts.h"

#include "shlib/field_choosers.h"
#include "shlib/file_checks.h"
#include "shlib/form_stack.h"
#include "shlib/pick_dialogs.h"
#include "shlib/press_return.h"
#include "shlib/run_command.h"
#include "shlib/standard_forms.h"
#include "shlib/swap_file.h"
#include "shlib/syslist.h"

#include "framework/errors.h"
#include "framework/form_engine.h"
#include "framework/menu_engine.h"
#include "framework/prompts.h"

#include "platform/exec_path.h"
#include "platform/file_replace.h"
#include "platform/host_fs.h"
#include "platform/sys_path.h"
#include "platform/user_db.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <functional>

namespace {

const std::string lang_file = "/etc/default/lang";
// One directory level for each part of a locale, so de_DE.88591 is looked for as
// /usr/lib/lang/de/DE/88591.
const std::string lang_dir = "/usr/lib/lang";
const std::string mapchan_file = "/etc/default/mapchan";
const std::string mapchan_dir = "/usr/lib/mapchan";
const std::string keyboard_dir = "/usr/lib/keyboard";

// Decides where a LANG value in a start-up file ends: rewrite_startup steps over these characters,
// and begins_word takes one of them after a word as the sign of a longer name.
bool value_char(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_';
}

// A position at or past the end counts as an end too, so a last line without a newline is still
// matched.
bool ends_word(const std::string &line, size_t at) {
    return at >= line.size() || line[at] == '\n' || line[at] == ' ' || line[at] == '\t';
}

// `word` at `at` of `line`, and not the start of a longer name.
bool begins_word(const std::string &line, size_t at, const std::string &word) {
    // An empty word matches nowhere. rewrite_startup relies on this for csh, whose export line is
    // empty and would otherwise be found at every position.
    if (word.empty() || line.compare(at, word.size(), word) != 0)
        return false;
    size_t next = at + word.size();
    return next >= line.size() || !value_char(line[next]);
}

// Each line keeps its newline, so joining the lines gives the content back byte for byte. "a\nb"
// gives "a\n" and "b"; empty content gives no lines.
std::vector<std::string> lines_of(const std::string &content) {
    std::vector<std::string> lines;
    for (size_t start = 0; start < content.size();) {
        size_t end = content.find('\n', start);
        end = end == std::string::npos ? content.size() : end + 1;
        lines.push_back(content.substr(start, end - start));
        start = end;
    }
    return lines;
}

// The whole of a host file; nothing when it cannot be read.
std::optional<std::string> read_host_file(const std::string &host_path) {
    std::FILE *fp = host_fopen(host_path, "r");
    if (!fp)
        return std::nullopt;
    std::string content;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, fp)) > 0)
        content.append(buf, n);
    // The error flag has to be read before the stream is closed. After a read error the part
    // already read is dropped, so no caller rewrites a file from half its content.
    bool ok = !std::ferror(fp);
    std::fclose(fp);
    if (!ok)
        return std::nullopt;
    return content;
}

// `content` in place of the host file `host_path`: written beside it under
// a new name and swapped in.  False when any step failed, the old file
// then as it was.
bool replace_host_file(const std::string &host_path, const std::string &content) {
    // The slash stays on: "/etc/default/lang" gives "/etc/default/".
    std::string dir = host_path.substr(0, host_path.rfind('/') + 1);
    std::string temp = temp_name(dir.c_str());
    if (temp.empty())
        return false;
    // There is no O_CREAT, so the file has to exist under the temporary name already; O_NOFOLLOW
    // makes the open fail if that name is a symbolic link.
    int fd = host_open(temp, O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
    // The content is forced to disk before the swap, so the real name is not given to a file whose
    // data could still be lost.
    bool written = fd >= 0 && write_all(fd, content) && ::fsync(fd) == 0;
    // The close stands first in the expression so that it runs even after a failed write; its own
    // failure counts as a failed write.
    if (fd >= 0)
        written = ::close(fd) == 0 && written;
    if (written && swap_file(host_path.c_str(), temp.c_str()))
        return true;
    // Reached when the writing or the swap failed: the temporary file must not stay behind in the
    // directory.
    host_unlink(temp);
    return false;
}

// The names of a host directory but "." and "..", sorted, that `keep`
// keeps, offered in a pick list; the chosen one into the field.
int pick_name_in(char *text, const std::string &host_dir,
                 const std::function<bool(const std::string &)> &keep = nullptr) {
    // A directory that cannot be opened leaves the list empty; it is offered all the same.
    syslist names;
    if (DIR *dir = host_opendir(host_dir)) {
        while (dirent *entry = ::readdir(dir)) {
            std::string name = entry->d_name;
            if (one_component(name) && (!keep || keep(name)))
                names.items.push_back(name);
        }
        ::closedir(dir);
    }
    std::sort(names.items.begin(), names.items.end());
    for (const std::string &name : names.items)
        names.width = std::max(names.width, static_cast<int>(name.size()) + 6);
    int index = -1;
    int key = pick_one(names, index);
    // The index is used only with PICK_CHOSEN. After another key it may still be -1, which would
    // read outside the list.
    return fill_field(text, key, key == PICK_CHOSEN ? names.items[static_cast<size_t>(index)] : "");
}

void pause_for_key() {
    press_return(prompt_text(0));
    prompt_clear();
}

// Checks call this after they show, hide or fill fields. It draws only when the form is the one on
// the current level of the form stack, since the window to draw in comes from that level.
void redraw(fm_form *form) {
    form_level level;
    if (current_form_level(&level) && level.form == form)
        fm_draw(form, level.win, 1);
}

// The directories of a locale's language and territory.
std::string language_dir(const std::string &language) {
    return lang_dir + "/" + language;
}

std::string territory_dir(const std::string &language, const std::string &territory) {
    return language_dir(language) + "/" + territory;
}

// Each part is checked before it joins the path, so neither ".." nor a '/' can lead out of the
// language tree. A shorter list tests a higher level: {"de", "DE"} asks for /usr/lib/lang/de/DE.
bool locale_dir_ok(const std::vector<std::string> &parts) {
    std::string dir = lang_dir;
    for (const std::string &part : parts) {
        if (!locale_part_ok(part))
            return false;
        dir += "/" + part;
    }
    return is_dir(dir.c_str(), ACCESS_EXISTS);
}

// The language, territory and codeset fields from `first` on: blank,
// then each part's directory, checked in order.
int check_locale_field(fm_form *form, int first, int field, int blank_error, int language_error,
                       int territory_error, int codeset_error) {
    std::string language = text_of(form, first), territory = text_of(form, first + 1),
                codeset = text_of(form, first + 2);
    if (blank(text_of(form, field)))
        return refuse(blank_error);
    // Only the directories down to the field in hand are tested, so a language can be accepted
    // while the territory and codeset are still empty.
    if (field == first)
        return locale_dir_ok({language}) ? 1 : refuse(language_error);
    if (field == first + 1)
        return locale_dir_ok({language, territory}) ? 1 : refuse_with(territory_error, language);
    // This message names both the language and the territory, so it is formatted here; a missing
    // text for the number becomes an empty format instead of a null pointer.
    if (!locale_dir_ok({language, territory, codeset})) {
        const char *format = err_text(-codeset_error);
        err_show(format_with(format ? format : "", {language, territory}).c_str());
        return 0;
    }
    return 1;
}

// The locale of the fields from `first` on, when every part may be
// written; the action checks again what the field checks let through, as
// a field left with the arrow keys is never checked.
std::optional<std::string> locale_of(fm_form *form, int first) {
    std::string language = text_of(form, first), territory = text_of(form, first + 1),
                codeset = text_of(form, first + 2);
    if (!locale_part_ok(language) || !locale_part_ok(territory) || !locale_part_ok(codeset)) {
        // The first locale field tells the forms apart: it is 1 in the user's form, which reports
        // 124, and 2 in the system form, which reports 117.
        refuse(first == 1 ? 124 : 117);
        return std::nullopt;
    }
    return locale_name(language, territory, codeset);
}

int pick_language(char *text, WINDOW *) {
    return pick_name_in(text, lang_dir);
}

// The territory and codeset choosers take the parts already chosen from
// the fields before them.
int locale_first_field = 0;

int pick_territory(char *text, WINDOW *) {
    // A chooser gets only the text and a window, so the language comes from the running command's
    // form. Unless it is a valid part no directory is listed, as it would become part of the path.
    std::string language = text_of(command_form(), locale_first_field);
    return locale_part_ok(language) ? pick_name_in(text, language_dir(language)) : fill_chosen(text, "");
}

int pick_codeset(char *text, WINDOW *) {
    fm_form *form = command_form();
    std::string language = text_of(form, locale_first_field),
                territory = text_of(form, locale_first_field + 1);
    if (!locale_part_ok(language) || !locale_part_ok(territory))
        return fill_chosen(text, "");
    return pick_name_in(text, territory_dir(language, territory));
}

// The three fields must follow one another as language, territory and codeset. Each form's prepare
// step calls this, which also resets the shared first field; otherwise the choosers would read the
// fields of the form used before.
void locale_choosers(fm_form *form, int first) {
    locale_first_field = first;
    fm_set_chooser(form, first, pick_language);
    fm_set_chooser(form, first + 1, pick_territory);
    fm_set_chooser(form, first + 2, pick_codeset);
}

// System locale

enum { LOCALE_ADD = 0, LOCALE_DELETE = 1, LOCALE_CHANGE = 2 };

// Field 0 is the operation, 1 the existing entry and 2 to 4 the new locale. Adding needs no entry,
// deleting needs no new locale, and changing needs both.
bool shown_for(int op, int field) {
    if (field == 1)
        return op != LOCALE_ADD;
    if (field >= 2)
        return op != LOCALE_DELETE;
    return true;
}

void show_for(fm_form *form, int op) {
    for (int field = 1; field <= 4; ++field)
        if (shown_for(op, field))
            fm_show_field(form, field);
        else
            fm_hide_field(form, field);
}

int pick_entry_of_lang(char *text, WINDOW *) {
    syslist entries;
    if (std::optional<std::string> content = read_host_file(lang_file))
        for (std::string line : lines_of(*content)) {
            if (line.find("LANG") == std::string::npos || line.find('=') == std::string::npos)
                continue;
            // The value is what follows the first '=', less trailing blanks: "LANG=de_DE.88591 \n"
            // is offered as "de_DE.88591", the form in which rewrite_lang_file looks for it.
            line = line.substr(line.find('=') + 1);
            while (!line.empty() && (line.back() == '\n' || line.back() == ' ' || line.back() == '\t'))
                line.pop_back();
            entries.items.push_back(line);
            entries.width = std::max(entries.width, static_cast<int>(line.size()) + 6);
        }
    int index = -1;
    int key = pick_one(entries, index);
    return fill_field(text, key, key == PICK_CHOSEN ? entries.items[static_cast<size_t>(index)] : "");
}

int check_entry(fm_form *form, int op) {
    std::string entry = text_of(form, 1);
    if (blank(entry))
        return refuse(120);
    std::optional<std::string> content = read_host_file(lang_file);
    if (!content)
        return refuse_with(121, lang_file);
    // A trial run: the rewritten text is thrown away, and only whether some line holds the entry
    // matters.
    if (!rewrite_lang_file(*content, entry, std::nullopt))
        return refuse(116);
    // Deleting ends with this field, so the confirmation is asked here; the other operations ask
    // for it at field 4.
    if (op == LOCALE_DELETE)
        return ask_confirm();
    // Filled from the entry only while the person edits: the final pass
    // keeps what was typed over it since.
    if (op == LOCALE_CHANGE && !form_final_pass()) {
        // The old locale becomes the start value of the new one: "de_DE.88591" fills the fields
        // with "de", "DE" and "88591", each cut to 255 characters.
        locale_parts parts = split_locale(entry);
        fm_set_text(form, 2, parts.language.substr(0, 255).c_str());
        fm_set_text(form, 3, parts.territory.substr(0, 255).c_str());
        fm_set_text(form, 4, parts.codeset.substr(0, 255).c_str());
        redraw(form);
    }
    return 1;
}

int check_system_locale(int field) {
    fm_form *form = command_form();
    int op = fm_get_choice_value(form, 0);
    // The operation decides which fields are on the form, so accepting it shows and hides the
    // others at once.
    if (field == 0) {
        show_for(form, op);
        redraw(form);
        return 1;
    }
    // The action key's pass visits fields 0 to 4 whatever the operation is. A hidden field has to
    // pass, or a deletion would be refused for its blank locale fields.
    if (!shown_for(op, field))
        return 1;
    if (field == 1)
        return check_entry(form, op);
    if (!check_locale_field(form, 2, field, 120, 117, 118, 119))
        return 0;
    return field == 4 ? ask_confirm() : 1;
}

void prepare_system_locale(fm_form *form) {
    fm_set_chooser(form, 1, pick_entry_of_lang);
    locale_choosers(form, 2);
    // These fields stay hidden until field 0 is checked and show_for knows the operation.
    for (int field = 1; field <= 4; ++field)
        fm_hide_field(form, field);
}

void append_lang_line(const std::string &line) {
    // Signals are held from before the open until after the close, and each way out has to release
    // them.
    hold_signals();
    std::FILE *fp = host_fopen(lang_file, "a");
    if (!fp) {
        release_signals();
        refuse_with(121, lang_file);
        return;
    }
    bool ok = std::fputs(line.c_str(), fp) >= 0;
    // fputs may only fill the buffer, so a full disk can show up as late as fclose. The close
    // comes first in the expression to run in either case, and both results count.
    ok = std::fclose(fp) == 0 && ok;
    release_signals();
    if (!ok)
        refuse_with(122, lang_file);
}

void system_locale_action(fm_form *form) {
    int op = fm_get_choice_value(form, 0);
    std::string entry = text_of(form, 1);
    // A deletion reads no locale fields. It gets a present but unused value, so that the test
    // below ends the action only when locale_of has refused a part.
    std::optional<std::string> locale = op == LOCALE_DELETE ? std::string() : locale_of(form, 2);
    if (!locale)
        return;
    std::string line = "LANG=" + *locale + "\n";
    if (op == LOCALE_ADD) {
        append_lang_line(line);
    } else if (std::optional<std::string> content = read_host_file(lang_file); !content) {
        refuse_with(121, lang_file);
    } else {
        // The file is read and searched again, not kept from the check, so changes made to it
        // since then are carried over. Without a replacement the entry's line is left out.
        std::optional<std::string> rewritten = rewrite_lang_file(
            *content, entry, op == LOCALE_CHANGE ? std::optional<std::string>(line) : std::nullopt);
        // The entry may have gone since it was checked; then nothing is written.
        if (!rewritten)
            refuse(116);
        else if (!replace_host_file(lang_file, *rewritten))
            refuse_with(122, lang_file);
    }
    pause_for_key();
}

// User locale

int check_user_locale(int field) {
    // Field 0 is the user, who must have a password entry; fields 1 to 3 are the locale, checked
    // as in the system form but with message numbers of their own.
    fm_form *form = command_form();
    if (field == 0)
        return pw_by_name(text_of(form, 0)) ? 1 : refuse(123);
    return check_locale_field(form, 1, field, 127, 124, 125, 126);
}

void prepare_user_locale(fm_form *form) {
    fm_set_chooser(form, 0, pick_user);
    locale_choosers(form, 1);
}

// The start-up file rewritten by a child with the file owner's ids.
bool rewrite_as_owner(const std::string &host_path, const startup_style &style, const std::string &locale) {
    std::string path = sys_path(host_path);
    struct stat st;
    // lstat looks at the name itself, so a symbolic link is refused like anything else that is not
    // a regular file. A missing file is refused as well: no start-up file is created here.
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    hold_signals();
    pid_t pid = ::fork();
    if (pid < 0) {
        release_signals();
        return false;
    }
    // The groups change before the user id, because a process that has given up root may no longer
    // change them. The child leaves through _exit, so it neither flushes stdio buffers copied from
    // the parent nor runs the parent's exit handlers.
    if (pid == 0) {
        // Every switch checked: a child that could not become the owner
        // writes nothing.
        if (st.st_uid != ::geteuid() &&
            (::setgroups(1, &st.st_gid) != 0 || ::setgid(st.st_gid) != 0 || ::setuid(st.st_uid) != 0))
            ::_exit(1);
        // The old content is read inside the callback, after the ids were switched, so the read
        // too is made with the owner's rights. When it fails the callback returns false and
        // nothing is built from it.
        int err = replace_file_with(path, [&](int fd) {
            std::optional<std::string> old = read_host_file(host_path);
            return old && write_all(fd, rewrite_startup(*old, style, locale));
        });
        ::_exit(err == 0 ? 0 : 1);
    }
    int status = 0;
    pid_t waited;
    // A wait broken off by a signal is taken up again; otherwise the child would be left unreaped
    // and its result lost.
    while ((waited = ::waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
    }
    release_signals();
    // A child ended by a signal counts as a failure, just like an exit status other than 0.
    return waited == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void user_locale_action(fm_form *form) {
    std::optional<passwd_entry> user = pw_by_name(text_of(form, 0));
    if (!user)
        return;
    std::optional<std::string> locale = locale_of(form, 1);
    if (!locale)
        return;
    // "/bin/csh" gives "csh". Without a slash rfind returns npos, which plus 1 wraps to 0, so the
    // whole text is kept.
    std::string shell = user->shell.substr(user->shell.rfind('/') + 1);
    // For this shell neither .profile nor .login is touched: mgen from the definition directory is
    // run on the user's .apps instead.
    if (shell == "psh") {
        std::string mgen = main_settings().def_dir + "/mgen";
        run_words({"mgen", "-a", sys_path(user->home + "/.apps")}, RUN_STATUS, nullptr, mgen.c_str());
        return;
    }
    // Only csh gets .login and setenv. Any other shell, an empty shell field included, is handled
    // as sh with .profile.
    bool csh = shell == "csh";
    // Prompt 141 appears only on failure, but the wait for a key follows either way.
    if (!rewrite_as_owner(user->home + (csh ? "/.login" : "/.profile"), csh ? csh_style : sh_style, *locale))
        prompt_show(prompt_text(141));
    pause_for_key();
}

// Channel map

int pick_line(char *text, WINDOW *) {
    // The names only need to contain "tty" or "lp" somewhere; whether one is a usable device is
    // left to check_channel_map.
    return pick_name_in(text, "/dev", [](const std::string &name) {
        return name.find("tty") != std::string::npos || name.find("lp") != std::string::npos;
    });
}

int pick_mapchan_table(char *text, WINDOW *) {
    return pick_name_in(text, mapchan_dir);
}

int check_channel_map(int field) {
    std::string text = field_text(field);
    // Letters and digits alone keep the path directly below /dev, and the name must belong to a
    // character device.
    if (field == 0)
        return line_name_ok(text) && is_device(("/dev/" + text).c_str(), "c") ? 1 : refuse(114);
    // "null" needs no table file: rewrite_mapchan writes a blank for it.
    if (field == 1 && text != "null" &&
        !(one_component(text) && is_file((mapchan_dir + "/" + text).c_str(), ACCESS_EXISTS)))
        return refuse(113);
    return 1;
}

void prepare_channel_map(fm_form *form) {
    fm_set_chooser(form, 0, pick_line);
    fm_set_length(form, 0, 80);
    fm_set_chooser(form, 1, pick_mapchan_table);
}

void channel_map_action(fm_form *form) {
    std::optional<std::string> content = read_host_file(mapchan_file);
    // An unreadable file is a failure and not an empty start, since writing then would lose the
    // lines of all other devices.
    if (!content ||
        !replace_host_file(mapchan_file, rewrite_mapchan(*content, text_of(form, 0), text_of(form, 1))))
        refuse_with(122, mapchan_file);
    pause_for_key();
}

// Keyboard map

int pick_keyboard(char *text, WINDOW *) {
    return pick_name_in(text, keyboard_dir);
}

int check_keyboard(int field) {
    std::string name = field_text(0);
    // Only field 0 is tested; field 1, which the action key's pass also visits, is accepted as it
    // is.
    if (field == 0 && !(one_component(name) && is_file((keyboard_dir + "/" + name).c_str(), ACCESS_EXISTS)))
        return refuse(115);
    return 1;
}

void prepare_keyboard(fm_form *form) {
    fm_set_chooser(form, 0, pick_keyboard);
    fm_set_length(form, 0, 80);
}

void keyboard_action(fm_form *form) {
    // Tested again because the name goes into the source path of the copy; a '/' or ".." would
    // take it out of the keyboard directory.
    if (!one_component(text_of(form, 0))) {
        refuse(115);
        return;
    }
    // The chosen map is copied over the file "keys" in the same directory. Status 0 selects prompt
    // 102, any other status 138.
    int status =
        run_words({"cp", tool_arg(keyboard_dir + "/" + text_of(form, 0)), tool_arg(keyboard_dir + "/keys")},
                  RUN_STATUS);
    // The result stays until a key: the menu's redraw would take it away
    // before it could be read.
    prompt_show(prompt_text(status == 0 ? 102 : 138));
    pause_for_key();
}

// The 4 makes the action key check the operation, the entry and all three locale parts again; it
// has to follow the form's last field number.
const form_command system_locale_command{
    " display_main_form() ", "((locale",          " show_main_form() ", 143, 4, check_system_locale,
    prepare_system_locale,   system_locale_action};
const form_command user_locale_command{
    " display_main_form() ", "((add_u_loc",       " display_main_form() ", 139, 3,
    check_user_locale,       prepare_user_locale, user_locale_action};
const form_command channel_map_command{" open_sys_form() ", "((character",       " open_form() ",   136, 1,
                                       check_channel_map,   prepare_channel_map, channel_map_action};
const form_command keyboard_command{" open_sys_form() ", "((keyboard",     " open_form() ", 137, 1,
                                    check_keyboard,      prepare_keyboard, keyboard_action};

// A task that needs a file or directory first: its prompt and a key wait
// when it is not there.
int run_if(bool present, int missing_prompt, const form_command &command) {
    // The test comes before the form is opened, so nobody fills in a form whose choosers and
    // checks would have nothing to read.
    if (present)
        return run_form_command(command);
    prompt_show(prompt_text(missing_prompt));
    pause_for_key();
    return MR_STAY;
}

} // namespace

// The assignment text ends right where the value begins, so the blank after "setenv LANG" belongs
// to it. setenv also exports the variable, and the empty export line switches off every export
// step in rewrite_startup.
const startup_style sh_style{"LANG=", "export LANG"};
const startup_style csh_style{"setenv LANG ", ""};

bool locale_part_ok(const std::string &part) {
    if (!one_component(part))
        return false;
    // The name is written without quotes into files that a shell reads, so blanks, ';', '$' and
    // quotes must not pass. Widening this set means looking at those files first.
    return std::all_of(part.begin(), part.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || std::strchr("@+_.-", c) != nullptr;
    });
}

bool one_component(const std::string &name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

bool line_name_ok(const std::string &name) {
    // The test for an empty name is needed because all_of is true for an empty range.
    return !name.empty() && std::all_of(name.begin(), name.end(),
                                        [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

std::string locale_name(const std::string &language, const std::string &territory,
                        const std::string &codeset) {
    return language + "_" + territory + "." + codeset;
}

locale_parts split_locale(const std::string &entry) {
    locale_parts parts;
    size_t underscore = entry.find('_');
    // Without a '_' the whole entry is the language and the other parts stay empty: "C" gives the
    // language "C".
    parts.language = entry.substr(0, underscore);
    if (underscore == std::string::npos)
        return parts;
    std::string rest = entry.substr(underscore + 1);
    size_t dot = rest.find('.');
    parts.territory = rest.substr(0, dot);
    // For "de_DE.88591 x" the rest is "DE.88591 x", with the dot at 2 and the blank at 8, so 8 - 2
    // - 1 = 5 characters give "88591". Without a blank the count is huge and substr stops at the
    // end of the text.
    if (dot != std::string::npos)
        parts.codeset = rest.substr(dot + 1, rest.find(' ', dot + 1) - dot - 1);
    return parts;
}

std::optional<std::string> rewrite_lang_file(const std::string &content, const std::string &entry,
                                             const std::optional<std::string> &replacement) {
    std::string wanted = "LANG=" + entry, out;
    bool found = false;
    for (const std::string &line : lines_of(content)) {
        // The word must end after the entry, so "de_DE" does not match a line "LANG=de_DE.88591".
        // Once one line has matched, later lines with the same entry are copied unchanged.
        if (!found && line.compare(0, wanted.size(), wanted) == 0 && ends_word(line, wanted.size())) {
            found = true;
            if (replacement)
                out += *replacement;
            continue;
        }
        out += line;
    }
    // Kept apart from an empty result, which is valid: it is what remains when the only line is
    // deleted.
    if (!found)
        return std::nullopt;
    return out;
}

std::string rewrite_startup(const std::string &content, const startup_style &style,
                            const std::string &locale) {
    const std::string assignment = style.assignment + locale, prefix = style.assignment,
                      export_line = style.export_line;
    // These two flags last for the whole file: whether the new assignment is in the output yet,
    // and whether an export line has come after the latest one. The flags inside the loop belong
    // to a single line.
    bool written = false, export_seen = false;
    std::string out;
    for (const std::string &line : lines_of(content)) {
        std::string rewritten;
        bool assigns = false, starts_x = false;
        size_t copied = 0;
        for (size_t p = 0; p < line.size(); ++p) {
            // A word starts only at the beginning of the line or after a blank, a tab or ';', so
            // "MYLANG=C" is not taken for an assignment.
            if (p > 0 && !std::strchr(" \t;", line[p - 1]))
                continue;
            if (line.compare(p, prefix.size(), prefix) == 0) {
                size_t end = p + prefix.size();
                while (end < line.size() && value_char(line[end]))
                    ++end;
                // With no value character after the prefix the text is copied as it stands and
                // does not count as an assignment.
                if (end > p + prefix.size()) {
                    // Copies what lies between the last replacement and this one, then the new
                    // assignment. In "LANG=C; export LANG" the value ends at 6, so "; export LANG"
                    // is still to be copied and the scan goes on from there.
                    rewritten += line.substr(copied, p - copied) + assignment;
                    copied = end;
                    assigns = true;
                    // An export line counts only when it follows the assignment, so one seen
                    // earlier is forgotten.
                    export_seen = false;
                    p = end - 1;
                    continue;
                }
            }
            if ((written || assigns) && begins_word(line, p, export_line))
                export_seen = true;
            // The scan stops here: what follows on the line runs only after X has ended, so it is
            // copied unchanged, even an assignment.
            if (line.compare(p, 6, "startx") == 0) {
                starts_x = true;
                break;
            }
        }
        if (assigns) {
            written = true;
            out += rewritten;
            // The export has to take effect before X starts, so it goes straight behind the new
            // value: "LANG=C; startx" becomes "LANG=de_DE.88591; export LANG; startx".
            if (starts_x && !export_line.empty() && !export_seen) {
                out += "; " + export_line;
                export_seen = true;
            }
            out += line.substr(copied);
            continue;
        }
        if (starts_x) {
            // The line starts X but sets nothing itself, so whatever is still missing goes on
            // lines of its own before it. A file holding only "startx" becomes the assignment,
            // "export LANG" and "startx", in that order.
            if (!written) {
                out += assignment + "\n";
                written = true;
            }
            if (!export_line.empty() && !export_seen) {
                out += export_line + "\n";
                export_seen = true;
            }
        }
        out += line;
    }
    // Ends an unfinished last line, or the lines added below would run into it. Empty content
    // stays empty here and then receives just the added lines.
    if (!out.empty() && out.back() != '\n')
        out += '\n';
    if (!written)
        out += assignment + "\n";
    // Also reached when the file had an assignment but no export line after it.
    if (!export_line.empty() && !export_seen)
        out += export_line + "\n";
    return out;
}

std::string rewrite_mapchan(const std::string &content, const std::string &line, const std::string &table) {
    // For line "tty1a" and table "null" this is "tty1a", a tab, a blank and a newline.
    std::string new_line = line + "\t" + (table == "null" ? " " : table) + "\n", out;
    bool matched = false;
    for (const std::string &old : lines_of(content)) {
        size_t end = 0;
        while (end < old.size() && std::isalnum(static_cast<unsigned char>(old[end])))
            ++end;
        // The leading letters and digits must be the whole name, so "tty1" leaves the line of
        // "tty1a" alone, and a comment, which has none, is copied. Every line with the name is
        // replaced in full, not just the first.
        if (end > 0 && ends_word(old, end) && old.compare(0, end, line) == 0 && end == line.size()) {
            out += new_line;
            matched = true;
            continue;
        }
        out += old;
    }
    if (!matched) {
        if (!out.empty() && out.back() != '\n')
            out += '\n';
        out += new_line;
    }
    return out;
}

int system_locale(int) {
    return run_if(is_file(lang_file.c_str(), ACCESS_EXISTS), 146, system_locale_command);
}

int user_locale(int) {
    return run_if(is_dir(lang_dir.c_str(), ACCESS_EXISTS), 142, user_locale_command);
}

int channel_map(int) {
    // No file is tested beforehand; a channel map file that cannot be read is reported by the
    // action, with message 122.
    return run_form_command(channel_map_command);
}

int keyboard_map(int) {
    return run_form_command(keyboard_command);
}
