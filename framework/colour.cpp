// Colour scheme.  A class takes the scheme's colours only when both its
// foreground and background were read; a bad line is reported and leaves the
// class as it was.  Message texts used as formats are checked before use.
#include "framework/colour.h"

#include "framework/app_start.h"
#include "framework/lib_path.h"
#include "framework/messages.h"
#include "platform/regular_open.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct class_entry {
    const char *name;
    short def_fg, def_bg;
    short fg, bg;           // in force
    short read_fg, read_bg; // from the file, -1 unread
};

const class_entry defaults[window_class_count] = {
    {"menu_window", 6, 0, 6, 0, -1, -1},    {"desc_window", 1, 0, 1, 0, -1, -1},
    {"context_window", 1, 0, 1, 0, -1, -1}, {"date_window", 6, 0, 6, 0, -1, -1},
    {"mode_window", 1, 0, 1, 0, -1, -1},    {"error_window", 5, 0, 5, 0, -1, -1},
    {"point_window", 3, 0, 3, 0, -1, -1},   {"form_window", 2, 0, 2, 0, -1, -1},
    {"prompt_window", 3, 0, 3, 0, -1, -1},  {"scan_window", 5, 0, 5, 0, -1, -1},
    {"edit_window", 7, 0, 7, 0, -1, -1},
};

class_entry classes[window_class_count] = {
    defaults[0], defaults[1], defaults[2], defaults[3], defaults[4],  defaults[5],
    defaults[6], defaults[7], defaults[8], defaults[9], defaults[10],
};

bool pairs_ready = false;
bool standout_drops_colour = false; // the terminal's ncv holds standout

constexpr int ncv_standout = 1;

constexpr std::size_t line_limit = 511;

// Writes message n of section 5 with the given texts, when the message has
// exactly that many string conversions; otherwise the text as it stands.
void report(int n, const std::string *args, int count) {
    const char *fmt = msg_get(n, 5);
    if (!fmt)
        return;
    if (!msg_format_matches(fmt, std::string(std::size_t(count), 's').c_str())) {
        std::fputs(fmt, stderr);
        std::fputs("\r\n", stderr);
        return;
    }
    if (count == 3)
        std::fprintf(stderr, fmt, args[0].c_str(), args[1].c_str(), args[2].c_str());
    else
        std::fprintf(stderr, fmt, args[0].c_str(), args[1].c_str(), args[2].c_str(), args[3].c_str());
}

// Reads one colour number at `p`; false (after the report) when there is
// none or it is not 0 to 7.
bool read_number(const char *&p, const char *owner, const std::string &cls, short &out) {
    while (*p == ' ' || *p == '\t')
        ++p;
    if (*p == '\0' || *p == '\n' || *p == '\r') {
        const std::string args[] = {owner, cls, "\r\n"};
        report(36, args, 3);
        return false;
    }
    const char *start = p;
    while (*p && !std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    std::string value(start, p);
    bool digits = value.find_first_not_of("0123456789") == std::string::npos;
    long v = digits && value.size() <= 3 ? std::strtol(value.c_str(), nullptr, 10) : -1;
    if (v < 0 || v > 7) {
        const std::string args[] = {value, owner, cls, "\r\n"};
        report(37, args, 4);
        return false;
    }
    out = short(v);
    return true;
}

void parse_line(const char *line, const char *owner) {
    if (line[0] == '#')
        return;
    const char *dot = std::strchr(line, '.');
    if (!dot || std::string(line, dot) != owner)
        return;
    const char *p = dot + 1;
    const char *name_start = p;
    while (*p && *p != ':' && !std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    std::string name(name_start, p);
    if (*p == ':')
        ++p;
    class_entry *entry = nullptr;
    for (auto &c : classes)
        if (name == c.name)
            entry = &c;
    if (!entry)
        return;
    short fg, bg;
    if (!read_number(p, owner, name, fg))
        return;
    if (!read_number(p, owner, name, bg))
        return;
    entry->read_fg = fg;
    entry->read_bg = bg;
}

} // namespace

void col_reset_scheme() {
    for (int i = 0; i < window_class_count; ++i)
        classes[i] = defaults[i];
}

void col_read_scheme(FILE *fp, const char *owner) {
    if (!fp || !owner)
        return;
    std::string line;
    int ch;
    bool more = true;
    while (more) {
        line.clear();
        while ((ch = std::fgetc(fp)) != EOF && ch != '\n')
            if (line.size() < line_limit)
                line += char(ch);
        more = ch != EOF;
        if (!line.empty())
            parse_line(line.c_str(), owner);
    }
    for (auto &c : classes) {
        if (c.read_fg >= 0 && c.read_bg >= 0) {
            c.fg = c.read_fg;
            c.bg = c.read_bg;
        }
        c.read_fg = c.read_bg = -1;
    }
}

void col_load_scheme(const char *owner, const char *name) {
    if (!owner || !name)
        return;
    FILE *fp = nullptr;
    if (!ap_user.home.empty())
        fp = fopen_regular((ap_user.home + "/." + name).c_str(), "r");
    if (!fp)
        fp = lib_open(name);
    if (fp) {
        col_read_scheme(fp, owner);
        std::fclose(fp);
    }
    for (int i = 0; i < window_class_count; ++i)
        init_pair(short(i + 1), classes[i].fg, classes[i].bg);
    pairs_ready = true;
    const int ncv = tigetnum("ncv");
    standout_drops_colour = ncv > 0 && (ncv & ncv_standout);
}

void set_window_colour(WINDOW *win, int cls) {
    if (!win || !ap_colour_flag || !pairs_ready || cls < 1 || cls > window_class_count)
        return;
    // One pair at a time: the pair bits of an earlier class would mix in.
    wattroff(win, A_COLOR);
    wattron(win, COLOR_PAIR(cls));
}

attr_t highlight_attr() {
    return ap_colour_flag && pairs_ready && standout_drops_colour ? A_REVERSE : A_STANDOUT;
}

bool col_class_colours(int cls, short *fg, short *bg) {
    if (cls < 1 || cls > window_class_count)
        return false;
    if (fg)
        *fg = classes[cls - 1].fg;
    if (bg)
        *bg = classes[cls - 1].bg;
    return true;
}
