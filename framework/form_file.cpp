// The form-file reader: finds a form by its header line and reads its field,
// layout and binding sections into an fm_form.  Every limit is checked before
// anything is stored; every fault ends the program through fm_fatal with the
// form's name and the line number counted from the line after the headers.
#include "framework/form_file.h"

#include "framework/app_start.h"
#include "framework/messages.h"

#include <cctype>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace {

// Section 3 holds the reader's fault texts: calls to fatal_message pass its lower numbers
// directly, while the MSG_ constants name the ones used elsewhere here.
constexpr int SECTION_FORMS = 3;
constexpr int SECTION_GENERAL = 5;
constexpr int MSG_DELIMITERS = 9; // section 5: the two area delimiters
constexpr int MSG_NOT_FOUND = 12;
constexpr int MSG_TOO_LONG = 13;
constexpr int MSG_HEADING = 14;

// The position of a name is its fm_type number, so the order must follow the enum. read_fields
// compares four characters, so a new name must differ from the others within its first four.
const char *const type_names[FM_TYPE_COUNT] = {
    "TEXT",   "SELECT", "VALUE",     "BOOLEAN", "MENU",   "DATE",    "TIME",     "USER",
    "HEXVAL", "FILE",   "DIRECTORY", "TTY",     "DEFINE", "VSELECT", "DISABLED", "LIST",
};

// What fm_fatal reports: the form being read and the lines read so far.
std::string g_reading_name;
// Raised by body_reader::next and set back to 0 by fm_try_read, so it belongs to the form being
// read and not to the whole file.
int g_line_no = 0;

// The area delimiters, taken once from the message strings.
bool g_have_delims = false;
char g_open = '[';
char g_close = ']';

void load_delimiters() {
    if (g_have_delims)
        return;
    // Set before the lookup, so a missing message is not asked for again. A string shorter than
    // two characters leaves both defaults in place.
    g_have_delims = true;
    const char *d = msg_get(MSG_DELIMITERS, SECTION_GENERAL);
    if (d && d[0] && d[1]) {
        g_open = d[0];
        g_close = d[1];
    }
}

std::string message(int n) {
    const char *m = msg_get(n, SECTION_FORMS);
    return m ? m : "";
}

// Reads one line without its line end ("\n" and a "\r" before it), cut to
// FM_MAX_LINE characters; false at the end of the file.
bool read_line(FILE *fp, std::string &line) {
    line.clear();
    int c;
    bool any = false;
    while ((c = std::getc(fp)) != EOF) {
        // Tells an empty line from the end of the file, and lets a last line without a newline
        // still be returned.
        any = true;
        if (c == '\n')
            break;
        line.push_back(static_cast<char>(c));
    }
    if (!any)
        return false;
    // The "\r" goes before the length is tested, so it does not use up one of the 255 characters.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    if (line.size() > static_cast<size_t>(FM_MAX_LINE))
        line.resize(FM_MAX_LINE);
    return true;
}

[[noreturn]] void fatal_message(int n) {
    fm_fatal(message(n).c_str());
}

// A name shown through a message that takes one text; a message that does
// not take exactly that is shown as plain text after the name.
[[noreturn]] void name_error(const char *name, int n) {
    std::string fmt = message(n);
    if (msg_format_matches(fmt.c_str(), "s"))
        fm_error(nullptr, fmt.c_str(), name);
    // The message goes in as an argument, so a percent sign in it is printed and not taken as a
    // conversion.
    fm_error(name, "%s", fmt.c_str());
}

// Finds the header line and passes over the header lines after it.  On
// success `pending` holds the first line of the body (there is none at the
// end of the file).
bool find_form(FILE *fp, const char *name, std::string &pending, bool &have_pending) {
    // The search starts at the top wherever earlier reads left the file, so forms can be read in
    // any order from one open file.
    std::rewind(fp);
    size_t len = std::strlen(name);
    std::string line;
    have_pending = false;
    while (read_line(fp, line)) {
        if (line.empty() || line[0] != '(')
            continue;
        if (line.compare(0, len, name) != 0)
            continue;
        // The name must end at a blank or at the line's end: "((main" matches "((main" and "((main
        // x" but not "((main2".
        if (line.size() > len && !std::isspace(static_cast<unsigned char>(line[len])))
            continue;
        // Header lines in a row share one body, so a form can be found under several names. The
        // first line that does not start with '(' has then already been read, which is why it is
        // handed on in `pending`.
        while (read_line(fp, line)) {
            if (!line.empty() && line[0] == '(')
                continue;
            pending = line;
            have_pending = true;
            break;
        }
        return true;
    }
    return false;
}

// The line reader of one form body: the first line is the one left over by
// the header search.  Every line read counts.
struct body_reader {
    FILE *fp;
    std::string pending;
    bool have_pending;

    bool next(std::string &line) {
        if (have_pending) {
            have_pending = false;
            line = pending;
        } else if (!read_line(fp, line)) {
            return false;
        }
        // The line left over by the header search is counted here too, so the first body line is
        // number 1.
        ++g_line_no;
        return true;
    }
};

// Gives 0 for a null item, for text without leading digits, for a negative number and for one
// above 32767, so callers can cast the result to int16_t. Text after the digits is ignored: "12x"
// gives 12.
int parse_number(const char *s) {
    if (!s)
        return 0;
    long v = std::strtol(s, nullptr, 10);
    if (v < 0 || v > INT16_MAX)
        return 0;
    return static_cast<int>(v);
}

bool is_letter(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) != 0;
}

// Drops the program's settings as well (check, choosers, actions, stop flags), so they must be set
// again after another form is read into the record. The fields are cleared before the areas they
// point into.
void reset_form(fm_form *form) {
    form->current = 0;
    form->nfields = 0;
    form->nrows = 0;
    form->stop_before = 0;
    form->stop_after = 0;
    form->rows.clear();
    form->check = nullptr;
    form->help = 0;
    for (fm_field &f : form->fields)
        f = fm_field{};
    form->areas.clear();
}

// A field's index is the place of its line, and the letter is not stored. read_bindings later
// turns a letter into an index, A being 0, so the lines must stand in letter order for the two to
// agree.
void read_fields(fm_form *form, body_reader &in) {
    std::string line;
    for (;;) {
        if (!in.next(line))
            fatal_message(3);
        if (line.empty())
            continue;
        if (line[0] == '#') {
            form->help = static_cast<int16_t>(parse_number(line.c_str() + 1));
            continue;
        }
        if (line[0] == '*')
            return;
        if (line.compare(0, 2, "))") == 0)
            fatal_message(0);

        // split_commas writes into the line and returns pointers into it, so it gets a writable
        // copy that lasts for this round of the loop.
        std::vector<char> buf(line.begin(), line.end());
        buf.push_back('\0');
        // Turning the first '=' into a comma lets one split do the work: "A=VALUE,Count,12" gives
        // A, VALUE, Count and 12.
        if (char *eq = std::strchr(buf.data(), '='))
            *eq = ',';
        char *items[FM_MAX_ITEMS];
        int n = split_commas(buf.data(), items, FM_MAX_ITEMS);
        if (n < 2 || !is_letter(items[0][0]))
            fatal_message(2);
        if (form->nfields >= FM_MAX_FIELDS)
            fatal_message(1);

        fm_field &f = form->fields[form->nfields];
        // A type that matches no name stays TEXT and is not a fault.
        f.type = FM_TEXT;
        for (int t = 0; t < FM_TYPE_COUNT; ++t) {
            // Four characters decide, in upper case: "SELE" is enough for SELECT. "TTY" is
            // shorter, so its end of string is compared too and "TTYX" does not match.
            if (std::strncmp(items[1], type_names[t], 4) == 0) {
                f.type = static_cast<int16_t>(t);
                break;
            }
        }
        if (f.type == FM_DISABLED)
            f.flags = FM_DISABLED_FLAG;
        if (f.type == FM_LIST)
            f.list.assign(FM_LIST_SLOTS, std::string());
        if (n > 2)
            f.desc = items[2];
        f.help = static_cast<int16_t>(parse_number(n > 3 ? items[3] : nullptr));
        ++form->nfields;
    }
}

void read_layout(fm_form *form, body_reader &in) {
    std::string line;
    for (;;) {
        if (!in.next(line))
            fatal_message(3);
        // The opening quote goes first, so columns are counted from the character after it and the
        // tests for the section's end see the line without it.
        if (!line.empty() && (line[0] == '\'' || line[0] == '"'))
            line.erase(0, 1);
        if (line.compare(0, 2, "))") == 0)
            fatal_message(0);
        if (!line.empty() && line[0] == '*')
            return;
        if (form->nrows >= FM_MAX_ROWS)
            fatal_message(5);

        size_t from = 0;
        for (;;) {
            size_t open = line.find(g_open, from);
            if (open == std::string::npos)
                break;
            size_t close = line.find(g_close, open + 1);
            if (close == std::string::npos) {
                std::string text = message(10);
                text += ' ';
                text += g_close;
                fm_fatal(text.c_str());
            }
            if (form->areas.size() >= static_cast<size_t>(FM_MAX_AREAS))
                fatal_message(4);
            auto a = std::make_unique<fm_area>();
            a->row = form->nrows;
            // In "Name: [    ]" the delimiters stand at columns 6 and 11, so first is 7, end is 11
            // and the width is 4. The text length is then raised to FM_MIN_TEXT, 10.
            a->first = static_cast<int16_t>(open + 1);
            a->end = static_cast<int16_t>(close);
            a->set_len(std::max(a->width(), FM_MIN_TEXT));
            form->areas.push_back(std::move(a));
            // The delimiters become blanks and are not removed, so the columns of the rest of the
            // row stay as they were measured.
            line[open] = ' ';
            line[close] = ' ';
            from = close + 1;
        }
        // Taking the closing quote off the end moves no column, so it can wait until the areas are
        // cut.
        if (!line.empty() && (line.back() == '\'' || line.back() == '"'))
            line.pop_back();
        form->rows.push_back(line);
        ++form->nrows;
    }
}

// Binding lines carry no area number: the first takes the first area in layout order, the second
// the next, and so on. Adding an area to the layout therefore shifts the bindings of those after
// it.
void read_bindings(fm_form *form, body_reader &in) {
    std::string line;
    size_t bound = 0;
    while (in.next(line)) {
        if (line.empty() || line[0] == '#')
            continue;
        if (line.compare(0, 2, "))") == 0) {
            // The form may not close while an area has no field.
            if (bound < form->areas.size())
                fatal_message(6);
            return;
        }
        std::vector<char> buf(line.begin(), line.end());
        buf.push_back('\0');
        char *items[FM_MAX_ITEMS];
        int n = split_commas(buf.data(), items, FM_MAX_ITEMS);
        if (n == 0)
            fatal_message(7);
        char letter = items[0][0];
        if (!is_letter(letter))
            fatal_message(8);
        // Either case works: 'c' and 'C' both give field 2.
        int fi = std::toupper(static_cast<unsigned char>(letter)) - 'A';
        if (fi < 0 || fi >= form->nfields)
            fatal_message(8);
        fm_field &f = form->fields[fi];
        if (f.nareas >= FM_MAX_FIELD_AREAS)
            fatal_message(9);
        if (bound >= form->areas.size())
            fatal_message(5);

        fm_area *a = form->areas[bound].get();
        // A LIST area gets room for 1024 characters, and a starting text in its binding line is
        // not used.
        if (f.type == FM_LIST) {
            a->set_len(FM_LIST_TEXT);
        } else if (n > 1) {
            // The starting text is cut to the text length, not to the drawn width: an area 4 wide
            // still takes 10 characters. strncpy adds no end of string when it cuts, so the next
            // line does.
            std::strncpy(a->str(), items[1], static_cast<size_t>(a->len));
            a->str()[a->len] = '\0';
        }
        // A missing hot key is a blank; an empty one ends the field's list.
        char hot = ' ';
        if (n > 2)
            hot = static_cast<char>(std::tolower(static_cast<unsigned char>(items[2][0])));
        // The hot key and the area share an index, so both are stored before nareas goes up.
        f.hotkeys[f.nareas] = hot;
        if (n > 3)
            a->desc = items[3];
        a->help = static_cast<int16_t>(parse_number(n > 4 ? items[4] : nullptr));
        // The form's areas vector owns the area. The pointer stays good while that vector grows
        // because it holds unique_ptrs and not the areas themselves.
        f.areas[f.nareas] = a;
        ++f.nareas;
        ++bound;
    }
}

} // namespace

// Added room is filled with NULs and a longer text is cut. The buffer may move, so a pointer taken
// from str() before the call must not be used after it.
void fm_area::set_len(int n) {
    if (n < 1)
        n = 1;
    len = static_cast<int16_t>(n);
    text.resize(static_cast<size_t>(n) + 1, '\0');
    text[static_cast<size_t>(n)] = '\0';
}

// The items point into `line`, which must outlive them. For a, 'b,c' ,d the result is three items:
// a, then b,c without its quotes, then d. An empty item between two commas counts, but a comma at
// the end adds none.
int split_commas(char *line, char **items, int n) {
    int count = 0;
    char *p = line;
    for (;;) {
        while (*p && std::isspace(static_cast<unsigned char>(*p)))
            ++p;
        if (!*p) {
            for (int i = count; i < n; ++i)
                items[i] = nullptr;
            return count;
        }
        char term = ',';
        bool quoted = false;
        if (*p == '\'' || *p == '"') {
            term = *p;
            quoted = true;
            ++p;
        }
        if (count >= n)
            return n;
        items[count++] = p;
        while (*p && *p != term)
            ++p;
        if (*p) {
            *p = '\0';
            ++p;
        }
        if (quoted) {
            // Whatever stands between the closing quote and the next comma is dropped.
            while (*p && *p != ',')
                ++p;
            if (*p)
                ++p;
        }
    }
}

int fm_try_read(fm_form *form, FILE *fp, const char *name) {
    if (!form || !fp || !name)
        return FM_NOT_FOUND;
    // The record is left as it is, with the values the user or program has put in it. Clearing the
    // name first would force a fresh read.
    if (std::strcmp(form->name, name) == 0)
        return FM_FOUND;
    if (std::strlen(name) > static_cast<size_t>(FM_MAX_NAME))
        return FM_NAME_TOO_LONG;
    body_reader in{fp, std::string(), false};
    if (!find_form(fp, name, in.pending, in.have_pending))
        return FM_NOT_FOUND;

    load_delimiters();
    // Reached once the header is found, so a failed lookup leaves the form already in the record
    // untouched.
    reset_form(form);
    form->name[0] = '\0';
    g_reading_name = name;
    g_line_no = 0;

    // The order follows the file, and the bindings need both the fields and the areas to be there.
    read_fields(form, in);
    read_layout(form, in);
    read_bindings(form, in);

    // The name is stored last, so a record carries it only once its three sections have been read.
    std::strncpy(form->name, name, FM_MAX_NAME);
    form->name[FM_MAX_NAME] = '\0';
    return FM_FOUND;
}

fm_form *fm_try_load(FILE *fp, const char *name, int *result) {
    if (!fp) {
        if (result)
            *result = FM_NOT_FOUND;
        return nullptr;
    }
    auto form = std::make_unique<fm_form>();
    int r = fm_try_read(form.get(), fp, name);
    if (result)
        *result = r;
    // On success the caller owns the record and gives it back through fm_free. Otherwise the
    // unique_ptr deletes it here.
    return r == FM_FOUND ? form.release() : nullptr;
}

// Returns only when the record holds the form. A null form, file or name counts as not found and
// so ends the program too.
void fm_read(fm_form *form, FILE *fp, const char *name) {
    int r = fm_try_read(form, fp, name);
    if (r == FM_NAME_TOO_LONG)
        name_error(name, MSG_TOO_LONG);
    if (r == FM_NOT_FOUND)
        name_error(name ? name : "", MSG_NOT_FOUND);
}

fm_form *fm_load(FILE *fp, const char *name) {
    if (!fp)
        return nullptr;
    load_delimiters();
    auto form = std::make_unique<fm_form>();
    fm_read(form.get(), fp, name);
    return form.release();
}

// Loads the delimiters itself, so it can be called before a form has been read.
char fm_open_delim() {
    load_delimiters();
    return g_open;
}

char fm_close_delim() {
    load_delimiters();
    return g_close;
}

void fm_free(fm_form *form) {
    delete form;
}

void fm_fatal(const char *text) {
    ap_end_clear();
    std::fputs(message(MSG_HEADING).c_str(), stderr);
    std::fprintf(stderr, "%s: %d: %s\n", g_reading_name.c_str(), g_line_no, text ? text : "");
    std::fflush(stderr);
    std::exit(1);
}

void fm_error(const char *name, const char *fmt, ...) {
    ap_end_clear();
    std::fputs(message(MSG_HEADING).c_str(), stderr);
    if (name)
        std::fprintf(stderr, "%s: ", name);
    std::string text;
    if (fmt) {
        va_list ap;
        va_start(ap, fmt);
        char *out = nullptr;
        // vasprintf allocates the text, which must be freed here. If it fails, the report still
        // goes out with the heading and the name.
        if (vasprintf(&out, fmt, ap) >= 0) {
            text = out;
            std::free(out);
        }
        va_end(ap);
    }
    // The report is a whole line even when the message text has no newline.
    if (text.empty() || text.back() != '\n')
        text.push_back('\n');
    std::fputs(text.c_str(), stderr);
    std::fflush(stderr);
    std::exit(1);
}
