// A program on the security layer's screens, for their screen tests: a
// screen of two pages whose execute step does what page 1's "Outcome" field
// says, a page with nothing to enter, a list field edited in place, pick
// dialogs for one row and for several, and a screen whose form names are too
// long.  What the steps do is
// appended to the file named by SCREEN_DEMO_LOG.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "framework/form_engine.h"
#include "framework/keys.h"
#include "framework/menu_engine.h"
#include "seclayer/list_field.h"
#include "seclayer/pick_dialog.h"
#include "seclayer/plist.h"
#include "seclayer/program_hooks.h"
#include "seclayer/screen.h"
#include "seclayer/startup.h"

namespace {

// Declared apart from the definition because GCC does not accept the attribute in this place on a
// definition. It makes the compiler check the arguments against the format.
void log_line(const char *format, ...) __attribute__((format(printf, 1, 2)));
void log_line(const char *format, ...) {
    // The file is opened for appending and closed again for every line, so each line is on disk as
    // soon as its step has run. Without the variable the steps work as usual and log nothing.
    const char *path = std::getenv("SCREEN_DEMO_LOG");
    std::FILE *fp = path ? std::fopen(path, "a") : nullptr;
    if (!fp)
        return;
    va_list ap;
    va_start(ap, format);
    std::vfprintf(fp, format, ap);
    va_end(ap);
    std::fputc('\n', fp);
    std::fclose(fp);
}

// ---- the two-page screen ----------------------------------------------------

const form_template one_text[] = {{FM_TEXT, 0}, {FT_END, 0}};
// Both pages use the same template of one text field, so field 0 is the name on the first page and
// the outcome on the second.
form_rec record_pages[] = {{"Demo record", one_text}, {"Demo outcome", one_text}};
std::string record_subject;

// Only the second page has a subject, made from what was entered on the first. The text lives in
// record_subject because the returned pointer must outlast this call; the next call overwrites it.
const char *record_subject_of(fm_form *form) {
    if (form == record_pages[0].form)
        return nullptr;
    record_subject = std::string("record ") + fm_get_text(record_pages[0].form, 0);
    return record_subject.c_str();
}

const char *record_execute(char *buf, int size) {
    std::string outcome = fm_get_text(record_pages[1].form, 0);
    // Blanks at the end are removed, or a padded field would not equal the words compared below.
    while (!outcome.empty() && outcome.back() == ' ')
        outcome.pop_back();
    log_line("execute name=%s outcome=%s", fm_get_text(record_pages[0].form, 0), outcome.c_str());
    if (outcome == "again")
        return "";
    if (outcome == "fail")
        return "The change was refused";
    if (outcome == "long") {
        // 5 + 190 + 3 = 198 characters, with END as a mark that shows whether the whole message
        // arrived. snprintf cuts it to fit if size is smaller.
        std::snprintf(buf, static_cast<size_t>(size), "BEGIN%sEND", std::string(190, '-').c_str());
        return buf;
    }
    return nullptr;
}

screen record_screen = {"TP", 2, record_pages, record_execute, record_subject_of, nullptr, {}};

// The forms are set up first, then the outcome of that is reported, and only then is the screen
// shown. Its result goes back to the menu. The other screen entries follow the same order.
int record_entry(int) {
    initform(&record_screen, INITFORM_CONFIRM | INITFORM_ERROR);
    initform_report(&record_screen);
    return present_form(&record_screen);
}

// ---- a page with nothing to enter -------------------------------------------

form_rec hidden_pages[] = {{"Hidden page", one_text}};
const char *never_subject(fm_form *) {
    return "nothing";
}
// The log line gives it away if this step is ever run. The screen with the long name uses it too.
const char *never_execute(char *, int) {
    log_line("execute hidden");
    return nullptr;
}
screen hidden_screen = {"HID", 1, hidden_pages, never_execute, never_subject, nullptr, {}};

int hidden_entry(int) {
    initform(&hidden_screen, 0);
    initform_report(&hidden_screen);
    // Must come after initform: the page table sets only the title and the template, not the form.
    fm_hide_field(hidden_pages[0].form, 0);
    return present_form(&hidden_screen);
}

// ---- a list field -----------------------------------------------------------

const form_template list_template[] = {{FM_DEFINE, 4}, {FM_TEXT, 0}, {FT_END, 0}};
form_rec list_pages[] = {{"Demo list", list_template}};
// Kept at file level because the chooser and the execute step get no argument through which a list
// could be passed.
plist *lines = nullptr;

// The choices key adds a line, as a chooser would.
int add_chosen(plist *list) {
    plist_append(list, "chosen");
    return FK_RETURN;
}

// Runs the list editor on the shared list, then writes the new count into the field: one line
// added to the first three gives "4 lines". The key that ended the editing is passed on to the
// form.
int edit_lines(char *text, WINDOW *) {
    int key = vfield(list_pages[0].form, 0, lines, 1, add_chosen, page_list_window(0));
    std::snprintf(text, FM_TEXT_BUF, "%d lines", plist_count(lines));
    return key;
}

const char *list_subject(fm_form *) {
    return "the list";
}

const char *list_execute(char *, int) {
    std::string joined;
    for (int i = 0; i < plist_count(lines); ++i)
        joined += (i ? "," : "") + std::string(plist_at(lines, i));
    log_line("list %s", joined.c_str());
    return nullptr;
}

screen list_screen = {"LST", 1, list_pages, list_execute, list_subject, nullptr, {}};

int list_entry(int) {
    initform(&list_screen, 0);
    initform_report(&list_screen);
    // Frees the list of an earlier visit, so every visit starts from the same three lines. On the
    // first visit the pointer is null, which plist_free accepts.
    plist_free(lines);
    lines = plist_new_strs(2, 2);
    for (const char *line : {"alpha", "beta", "gamma"})
        plist_append(lines, line);
    fm_set_chooser(list_pages[0].form, 0, edit_lines);
    // The text has to agree with the three lines added above, since edit_lines corrects it only
    // once the field has been edited.
    fm_set_text(list_pages[0].form, 0, "3 lines");
    return present_form(&list_screen);
}

// ---- pick dialogs -------------------------------------------------------------

int pick_entry(int) {
    // Arrays rather than literals, because the rows are passed as char * and a literal is const.
    char one[] = "one", two[] = "two (cannot be picked)", three[] = "three";
    char *rows[] = {one, two, three, nullptr};
    // One flag for each row, in the same order; the closing null of rows has none.
    const char pickable[] = {1, 0, 1};
    int index = 0;
    int key = ppname_one(rows, pickable, "Pick a row", nullptr, &index);
    log_line("pick key=%d index=%d", key, index);
    return MR_STAY;
}

int pick_many_entry(int) {
    char one[] = "one", two[] = "two (cannot be picked)", three[] = "three";
    char *rows[] = {one, two, three, nullptr};
    const char pickable[] = {1, 0, 1};
    // The list ends at -1. Only 0 is a row that can be picked: 1 is marked as not pickable, and 5
    // lies beyond the three rows.
    const int preselected[] = {0, 1, 5, -1};
    std::vector<int> chosen;
    int key = ppname_many(rows, pickable, preselected, "Pick rows", nullptr, &chosen);
    std::string shown;
    for (int i : chosen)
        shown += (shown.empty() ? "" : ",") + std::to_string(i);
    log_line("many key=%d chosen=%s", key, shown.c_str());
    return MR_STAY;
}

int pick_nothing_entry(int) {
    char only[] = "only row";
    char *rows[] = {only, nullptr};
    // The only row cannot be picked, so this is the case for the message given in place of the
    // null that pick_entry passes.
    const char pickable[] = {0};
    int index = 0;
    int key = ppname_one(rows, pickable, "Pick a row", "Nothing here can be picked", &index);
    log_line("pick key=%d index=%d", key, index);
    return MR_STAY;
}

// ---- forms named too long -----------------------------------------------------

form_rec long_pages[] = {{"Long", one_text}};
screen long_screen = {"LONGSCREENX", 1, long_pages, never_execute, never_subject, nullptr, {}};

int long_entry(int) {
    initform(&long_screen, 0);
    initform_report(&long_screen);
    return present_form(&long_screen);
}

// The pointer is cleared after the free, so nothing is left pointing at the old list.
int leave(int) {
    plist_free(lines);
    lines = nullptr;
    return MR_LEAVE_ALL;
}

} // namespace

menu_action handler_table[] = {leave,      record_entry,    hidden_entry,
                               list_entry, pick_entry,      pick_nothing_entry,
                               long_entry, pick_many_entry, nullptr};

void app_cleanup() {}

const char *prog_file_prefix() {
    return ".scrd";
}

const char *prog_context(int) {
    return "Screens";
}

int prog_help_minimum(int, const char *) {
    return 2;
}

void prog_startup(int, const char *msg_path) {
    // With a null file the version is looked up in the chain of loaded files. If it differs from
    // this text the run ends with status 3, so the text and the message source must be changed
    // together.
    mf_check_version(nullptr, msg_path, "SCRD", "version,*,scrd", "@(#) 1");
}
