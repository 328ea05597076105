/*
 * Makes a small text file appear as the device it describes. show_device_placeholder first rules
 * out files by root, type, size and path, then has the text read and parsed. The stat result
 * changes only when the parse succeeds.
 */
#include "platform/device_placeholder.h"

#include "platform/sys_path.h"

#include <charconv>
#include <fcntl.h>
#include <string_view>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {
constexpr std::string_view magic = "#!platform-device ";

// Removes the digits it read from the front of s, so the caller can check what follows them. On
// failure, including a number too large for unsigned, s keeps its text.
bool parse_number(std::string_view &s, unsigned &out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    if (ec != std::errc() || p == s.data())
        return false;
    s.remove_prefix(static_cast<size_t>(p - s.data()));
    return true;
}

std::optional<device_placeholder> parse(std::string_view text) {
    size_t eol = text.find('\n');
    std::string_view first = text.substr(0, eol);
    if (first.substr(0, magic.size()) != magic)
        return std::nullopt;
    first.remove_prefix(magic.size());
    device_placeholder d;
    if (first.size() < 2 || (first[0] != 'c' && first[0] != 'b') || first[1] != ' ')
        return std::nullopt;
    d.block = first[0] == 'b';
    first.remove_prefix(2);
    if (!parse_number(first, d.major) || first.empty() || first[0] != ' ')
        return std::nullopt;
    first.remove_prefix(1);
    if (!parse_number(first, d.minor) || !first.empty())
        return std::nullopt;
    // Here at is the newline before the line to read: with at 10 and next 18, the line is the 7
    // characters 11 to 17. Unknown lines and malformed codes are passed over, and the last good
    // dtype wins.
    for (size_t at = eol; at != std::string_view::npos && at + 1 < text.size();) {
        size_t next = text.find('\n', at + 1);
        std::string_view line = text.substr(at + 1, next == std::string_view::npos ? next : next - at - 1);
        if (line.substr(0, 6) == "dtype=") {
            int code = 0;
            auto [p, ec] = std::from_chars(line.data() + 6, line.data() + line.size(), code);
            if (ec == std::errc() && p == line.data() + line.size())
                d.dtype = code;
        }
        at = next;
    }
    return d;
}
} // namespace

std::optional<device_placeholder> read_device_placeholder(const std::string &real_path) {
    // O_NONBLOCK keeps the open from waiting on a FIFO without a writer. The type and size are
    // then checked on the open descriptor, so they describe the very file that is read.
    int fd = open(real_path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    struct stat st {};
    std::string text;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= device_placeholder_max) {
        text.resize(static_cast<size_t>(device_placeholder_max));
        ssize_t n = read(fd, text.data(), text.size());
        // A failed read leaves the text empty, as a refused file does, and parse answers nullopt
        // for it.
        text.resize(n > 0 ? static_cast<size_t>(n) : 0);
    }
    close(fd);
    return parse(text);
}

void show_device_placeholder(const std::string &host_path, const std::string &real_path, struct stat &st) {
    if (sys_root().empty() || !S_ISREG(st.st_mode) || st.st_size > device_placeholder_max ||
        sys_normalise(host_path).rfind("/dev/", 0) != 0)
        return;
    auto d = read_device_placeholder(real_path);
    if (!d)
        return;
    // The mask 07777 also keeps the set-id and sticky bits; only the file type is replaced.
    st.st_mode = (st.st_mode & 07777) | (d->block ? S_IFBLK : S_IFCHR);
    st.st_rdev = makedev(d->major, d->minor);
    st.st_size = 0;
}
