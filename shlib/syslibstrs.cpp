// The library messages live in one buffer whose newlines have become NULs,
// with the start of every line in a table beside it.
#include "shlib/syslibstrs.h"

#include "shlib/std_windows.h"

#include <curses.h>
#include <sys/stat.h>

#include <cstddef>
#include <new>
#include <vector>

namespace {

std::vector<char> text;
std::vector<std::size_t> starts;

const char bad_number[] = " Oops: bad prompt define";

// The whole file, or false when its size cannot be learnt or it cannot be
// read that far.
bool read_whole(std::FILE *fp, std::vector<char> &out) {
    struct stat st;
    if (fstat(fileno(fp), &st) != 0 || st.st_size <= 0)
        return false;
    out.resize(static_cast<std::size_t>(st.st_size));
    return std::fread(out.data(), 1, out.size(), fp) == out.size();
}

} // namespace

int read_syslibstrs(std::FILE *fp) {
    if (!fp)
        return 0;
    std::vector<char> buf;
    std::vector<std::size_t> lines;
    bool ok = false;
    try {
        if (read_whole(fp, buf)) {
            std::size_t begin = 0;
            for (std::size_t i = 0; i < buf.size(); ++i) {
                if (buf[i] == '\n') {
                    buf[i] = '\0';
                    lines.push_back(begin);
                    begin = i + 1;
                }
            }
            // A file without a single newline holds no message at all: it
            // is not a message file.
            ok = !lines.empty();
            // The tail after the last newline is no message, but it needs
            // an end so no text runs past the buffer.
            buf.push_back('\0');
        }
    } catch (const std::bad_alloc &) {
        ok = false;
    }
    std::fclose(fp);
    if (!ok)
        return 0;
    text.swap(buf);
    starts.swap(lines);
    return 1;
}

const char *find_syslibstr(int n) {
    if (n < 0 || static_cast<std::size_t>(n) >= starts.size())
        return nullptr;
    return text.data() + starts[static_cast<std::size_t>(n)];
}

const char *get_syslibstr(int n) {
    if (const char *s = find_syslibstr(n))
        return s;
    beep();
    return bad_number;
}

int syslibstr_count() {
    return static_cast<int>(starts.size());
}

void show_prompt1(const char *text) {
    WINDOW *win = std_win.prompt1;
    if (!win)
        return;
    wmove(win, 0, 0);
    waddstr(win, text ? text : "");
    wrefresh(win);
}

void show_syslibstr(int n) {
    show_prompt1(get_syslibstr(n));
}
