// The print pipeline works on a copy that it removes itself: the file
// shown may be a temporary one that its runner removes as soon as the scan
// window closes, long before a background print has read it.
#include "shlib/scan_window.h"

#include "shlib/fatal_error.h"
#include "shlib/standard_forms.h"
#include "shlib/std_windows.h"
#include "shlib/syslibstrs.h"
#include "shlib/temp_files.h"

#include "framework/command.h"
#include "framework/keys.h"
#include "framework/pager.h"
#include "framework/windows.h"
#include "platform/exec_path.h"
#include "platform/file_replace.h"
#include "platform/regular_open.h"

#include <curses.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sstream>

namespace {

std::string print_command;
std::string print_formatter = "/bin/pr";

constexpr int block = 512;

// A directory can pass the X_OK test too, hence the regular-file check.
bool is_executable(const std::string &path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// The text test of one byte.
bool is_text_byte(unsigned char c) {
    // Escape (0x1b), NUL and DEL (0x7f) fail, so output with terminal escape sequences does not
    // count as text.
    return c >= 0x80 || (c >= 0x20 && c < 0x7f) || c == '\t' || c == '\n' || c == '\r' || c == '\f' ||
           c == '\b';
}

bool copy_file(const char *from, const std::string &to) {
    int in = open_regular(from, O_RDONLY);
    if (in < 0)
        return false;
    int err = replace_file_with(to, [in](int out) {
        char buf[8192];
        for (;;) {
            ssize_t n = read(in, buf, sizeof buf);
            if (n == 0)
                return true;
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return false;
            }
            if (!write_all(out, std::string_view(buf, static_cast<size_t>(n))))
                return false;
        }
    });
    close(in);
    return err == 0;
}

void print_failed() {
    if (WINDOW *w = std_win.prompt1) {
        werase(w);
        wrefresh(w);
    }
    show_syslibstr(18);
}

} // namespace

void set_print_command(const char *command) {
    print_command = command ? command : "";
}

void set_print_formatter(const char *path) {
    print_formatter = path ? path : "";
}

std::string print_scan_line(const std::string &formatter, const std::string &header, const std::string &path,
                            const std::string &print_cmd) {
    // With the print command `lp -d x` the formatter is piped into the three words lp, -d and x.
    // The split is at whitespace alone and each word is quoted afterwards, so shell characters and
    // quote marks in the command stay literal, and no argument can hold a blank.
    std::string line = shell_quote(formatter) + " -h " + shell_quote(header) + " " + shell_quote(path) + " |";
    std::istringstream words(print_cmd);
    for (std::string w; words >> w;)
        line += " " + shell_quote(w);
    // The `;` runs rm whether or not the pipeline succeeded, and only once it has finished reading
    // the copy.
    return line + " >/dev/null 2>&1; rm -f " + shell_quote(path);
}

void print_scan(const char *header, const char *path) {
    if (!print_confirmed())
        return;
    std::string formatter = exec_path(print_formatter);
    // Checked before the print command, so an unusable formatter is reported even when no print
    // command is set.
    if (!is_executable(formatter)) {
        print_failed();
        return;
    }
    if (print_command.find_first_not_of(" \t") == std::string::npos)
        return;
    std::string copy;
    // make_tempfile supplies the name and copy_file the contents; when the second step fails, the
    // file left by the first is removed here.
    if (!make_tempfile(copy) || !copy_file(path, copy)) {
        if (!copy.empty())
            unlink(copy.c_str());
        print_failed();
        return;
    }
    std::string line = print_scan_line(formatter, header ? header : "", copy, print_command);
    // The line did not start, so its closing rm did not run either and the copy must go here.
    if (run_cmd(line.c_str(), 0, 1) < 0) {
        unlink(copy.c_str());
        print_failed();
    }
}

void scan_results(const char *path, const char *title, const char *header) {
    WINDOW *win = std_win.scan;
    pp_redraw_border(win);
    pp_title(win, title, pp_centre);
    pp_refresh(win);
    // A missing window takes the same fatal path as a file the pager cannot open.
    int slot = win ? pg_open_file(path, win, 1) : -1;
    if (slot < 0)
        fatal_error(FATAL_SCAN_FILE, "scan_results()");
    pg_set_line_scroll(slot, 0);
    pg_key(slot, FK_HOME, 1);
    for (;;) {
        int key = get_wkey(win);
        if (key == FK_CANCEL)
            break;
        // Cancel and F7 are taken before the pager sees the key; a key for which pg_key returns
        // nonzero beeps.
        if (key == FK_F(7)) {
            print_scan(header, path);
            // The confirmation was drawn over the window.
            pp_touch(win);
            pp_refresh(win);
        } else if (pg_key(slot, key, 0) != 0) {
            beep();
        }
    }
    if (WINDOW *w = std_win.prompt1) {
        werase(w);
        wrefresh(w);
    }
    clear_win(win);
    pg_close(slot);
}

int is_output_file(const char *path) {
    struct stat st;
    if (!path || !*path || stat(path, &st) != 0)
        return 0;
    mode_t type = st.st_mode & S_IFMT;
    return type == S_IFREG || type == 0;
}

// The file is read in blocks until its end, a read error or the first byte that fails
// is_text_byte; the last two give 0. An empty file ends at the first read with `text` still 1.
int is_text_file(const char *path) {
    int fd = path ? open_regular(path, O_RDONLY) : -1;
    if (fd < 0)
        return 0;
    unsigned char buf[block];
    int text = 1;
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            text = 0;
        if (n <= 0)
            break;
        for (ssize_t i = 0; i < n && text; ++i)
            text = is_text_byte(buf[i]);
        if (!text)
            break;
    }
    close(fd);
    return text;
}

// For "abc" the file holds `abc@@` and below it `AAA`: one A for each byte of the text, not each
// character, so a two-byte UTF-8 letter gets two.
int write_standout_line(const char *path, const char *text) {
    std::string t = text ? text : "";
    std::string content = t + "@@\n" + std::string(t.size(), 'A') + "\n";
    return replace_file_contents(path ? path : "", content);
}
