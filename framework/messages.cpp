// Loading and looking up the framework message strings.  The whole file is
// one allocation (line pointers followed by the text), so a line array is
// freed in one step and no line can point outside it.
#include "framework/messages.h"

#include "framework/app_start.h"
#include "framework/fatal.h"
#include "framework/lib_path.h"
#include "platform/regular_open.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Finds the message file, loads it once and answers lookups by section and number. msg_lib_open
// settles the path and hands it to msg_load, which keeps the array built by msg_load_lines in the
// globals below. The globals are filled before the version check, because that check itself goes
// through msg_get. Pointers given out by the lookups point into the loaded block, so they last as
// long as it does.
char **msg_lines = nullptr;
int msg_lines_count = 0;
std::string msg_path; // the message file once found

constexpr std::size_t fatal_text_limit = 80;

[[noreturn]] void fatal_cut(std::string text) {
    if (text.size() > fatal_text_limit)
        text.resize(fatal_text_limit);
    fw_fatal(text.c_str());
}

// The size fstat reports fixes how much is read: a file that shrinks meanwhile ends the loop early
// and gives false, and bytes added later are ignored.
bool read_whole(const char *path, std::string &out) {
    int fd = open_regular(path, O_RDONLY);
    if (fd < 0)
        return false;
    struct stat st;
    if (::fstat(fd, &st) != 0 || st.st_size < 0) {
        ::close(fd);
        return false;
    }
    out.assign(std::size_t(st.st_size), '\0');
    std::size_t got = 0;
    while (got < out.size()) {
        ssize_t n = ::read(fd, out.data() + got, out.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += std::size_t(n);
    }
    // close may change errno, so the value left by the read loop is put back for the caller.
    int saved = errno;
    ::close(fd);
    errno = saved;
    return got == out.size();
}

// Refuses empty strings, signs and spaces, some of which strtol would accept, so a header number
// that passes can't be negative.
bool all_digits(const char *s) {
    if (!s || !*s)
        return false;
    for (; *s; ++s)
        if (*s < '0' || *s > '9')
            return false;
    return true;
}

} // namespace

char **msg_load_lines(const char *path, int *count) {
    std::string text;
    if (!path || !read_whole(path, text))
        return nullptr;
    std::size_t lines = 0;
    for (char c : text)
        if (c == '\n')
            ++lines;
    // The pointers come first because malloc aligns the start of the block for them; the extra
    // slot holds the null end. With 8-byte pointers, "a\nbc\n" takes 3 * 8 bytes of pointers, then
    // 5 of text and a NUL.
    std::size_t ptr_bytes = (lines + 1) * sizeof(char *);
    void *block = std::malloc(ptr_bytes + text.size() + 1);
    if (!block)
        return nullptr;
    char **ptrs = static_cast<char **>(block);
    char *buf = static_cast<char *>(block) + ptr_bytes;
    std::memcpy(buf, text.data(), text.size());
    buf[text.size()] = '\0';
    std::size_t line = 0;
    char *start = buf;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (buf[i] == '\n') {
            buf[i] = '\0';
            ptrs[line++] = start;
            start = buf + i + 1;
        }
    }
    ptrs[lines] = nullptr;
    if (count)
        *count = int(lines);
    return ptrs;
}

void msg_free_lines(char **lines) {
    // The pointer array heads the block, so this releases the text too.
    std::free(lines);
}

int msg_count() {
    return msg_lines_count;
}

const char *msg_get(int n, int section) {
    if (!msg_lines || n < 0 || section < 0 || msg_lines_count == 0)
        return nullptr;
    // The header has one line per section; section 0 starts right after it.
    if (!all_digits(msg_lines[0]))
        return nullptr;
    long sections = std::strtol(msg_lines[0], nullptr, 10);
    if (section >= sections || section >= msg_lines_count || !all_digits(msg_lines[section]))
        return nullptr;
    // A start past the file (however many digits it has) is refused before
    // the sum, which could otherwise overflow.
    long start = std::strtol(msg_lines[section], nullptr, 10);
    if (start >= msg_lines_count || n >= msg_lines_count - start)
        return nullptr;
    return msg_lines[start + n];
}

const char *msg_text(int n, int section) {
    const char *m = msg_get(n, section);
    return m ? m : "";
}

int msg_load(const char *path) {
    if (msg_lines)
        return 1;
    int count = 0;
    char **lines = msg_load_lines(path, &count);
    if (!lines)
        return 0;
    msg_lines = lines;
    msg_lines_count = count;
    const char *version = msg_get(35, 5);
    if (!version || std::strcmp(version, msg_version) != 0) {
        std::string text = std::string("Error: wrong version of ") + (path ? path : "") + "\nexpected\t" +
                           msg_version + "\n";
        // A version mismatch is no system error, so a leftover errno is cleared first.
        errno = 0;
        fw_fatal(text.c_str());
    }
    return 1;
}

void msg_lib_open() {
    std::string lib = lib_dir();
    std::string users = user_dirs();
    const char *lp = lang_path(users.c_str(), lib.c_str());
    // The path is kept, so a repeated call skips the search.
    if (msg_path.empty()) {
        std::string found;
        if (!path_find(lp, lib.c_str(), "libstrs", found))
            fatal_cut("Could not find <libstrs> in <" + users + "> or <" + lib + ">\n");
        msg_path = found;
    }
    if (!msg_load(msg_path.c_str()))
        fatal_cut("$QVLIB=" + lib + ", can't open \"" + msg_path + "\"");
}

bool msg_format_matches(const char *text, const char *conversions) {
    if (!text || !conversions)
        return false;
    // Each conversion must equal the letter `want` points at. "%-5s %d%%" matches "sd"; "%s" alone
    // leaves 'd' over and fails, and a surplus conversion meets the closing NUL and fails too.
    const char *want = conversions;
    for (const char *p = text; *p; ++p) {
        if (*p != '%')
            continue;
        ++p;
        if (*p == '%')
            continue;
        // strchr also finds the terminating NUL, so *p is tested first to keep the scan inside the
        // text.
        while (*p && std::strchr("-+ #0", *p))
            ++p;
        while (*p >= '0' && *p <= '9')
            ++p;
        if (*p == '.') {
            ++p;
            while (*p >= '0' && *p <= '9')
                ++p;
        }
        // '*', '$' and length modifiers would take arguments nobody passes.
        if (*p == '\0' || !std::strchr("sdcu", *p) || *want != *p)
            return false;
        ++want;
    }
    return *want == '\0';
}

int msg_user_open() {
    if (!ap_read_user())
        return 0;
    msg_lib_open();
    return 1;
}

void msg_quick_exit() {}
