/*
 * Edits device names and paths, matches words and turns text into range-checked numbers. Both
 * device functions decide only what to drop or put in front and leave the copying and the size
 * check to compose. The number parsers share read_digits, which refuses anything but digits and
 * trailing blanks, and they write the caller's value only after every check has passed. Results in
 * malloc'd memory belong to the caller.
 */
#include "seclayer/text_utils.h"

#include <langinfo.h>

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

constexpr char dev_prefix[] = "/dev/";
constexpr size_t dev_prefix_len = sizeof dev_prefix - 1;

// Writes `head` followed by `name` from `skip` on: in place when `buffer` is
// `name`, into another buffer of `size` bytes, or into a new one.  A result
// that does not fit a given buffer gives null and leaves it alone.
char *compose(char *name, char *buffer, int size, const char *head, size_t skip) {
    if (!name)
        return nullptr;
    size_t head_len = std::strlen(head), rest = std::strlen(name + skip);
    size_t needed = head_len + rest + 1;
    if (!buffer) {
        // The size is only a lower bound here: with 10 bytes needed, a size of 20 allocates 21
        // bytes and a size of 5 allocates 11.
        size_t room = size > 0 && static_cast<size_t>(size) > needed ? static_cast<size_t>(size) : needed;
        buffer = static_cast<char *>(std::malloc(room + 1));
        if (!buffer)
            return nullptr;
    } else if (size < 0 || needed > static_cast<size_t>(size)) {
        return nullptr;
    }
    // The tail moves before the head is written, since both may share one buffer. For tty1 in
    // place, five bytes (with the terminator) go to offset 5 and then /dev/ fills offsets 0 to 4;
    // the other order would overwrite the name. That result needs a size of at least 10.
    std::memmove(buffer + head_len, name + skip, rest + 1);
    std::memcpy(buffer, head, head_len);
    return buffer;
}

} // namespace

char *dev_add_prefix(char *name, char *buffer, int size) {
    bool absolute = name && name[0] == '/';
    if (absolute && buffer == name)
        return name;
    return compose(name, buffer, size, absolute ? "" : dev_prefix, 0);
}

char *dev_strip_prefix(char *name, char *buffer, int size) {
    bool prefixed = name && std::strncmp(name, dev_prefix, dev_prefix_len) == 0;
    if (!prefixed && buffer == name)
        return name;
    return compose(name, buffer, size, "", prefixed ? dev_prefix_len : 0);
}

const char *path_tail(const char *path) {
    const char *slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

char *dir_name(const char *path, char *buffer, int size) {
    const char *slash = std::strrchr(path, '/');
    const char *dir = slash ? path : ".";
    // The length to keep: 4 for /usr/lib (/usr), 1 for /etc (the root slash itself) and 1 for a
    // plain name (the dot).
    size_t len = !slash ? 1 : slash == path ? 1 : static_cast<size_t>(slash - path);
    if (!buffer)
        return strndup(dir, len);
    if (size <= 0)
        return nullptr;
    if (len > static_cast<size_t>(size) - 1)
        len = static_cast<size_t>(size) - 1;
    std::memcpy(buffer, dir, len);
    buffer[len] = '\0';
    return buffer;
}

// An empty text is a beginning of any longer word and gives 1; pa against PASSWD also gives 1, and
// passwd against PASSWD gives 2.
int prefix_match(const char *text, const char *word) {
    size_t len = std::strlen(text), word_len = std::strlen(word);
    if (len > word_len || strncasecmp(text, word, len) != 0)
        return 0;
    return len == word_len ? 2 : 1;
}

const char *date_text(time_t when) {
    static char buf[200];
    struct tm local {};
    // After a zero return from strftime the buffer's contents are unspecified, so it is made
    // empty.
    if (!localtime_r(&when, &local) || std::strftime(buf, sizeof buf, nl_langinfo(D_T_FMT), &local) == 0)
        buf[0] = '\0';
    return buf;
}

int str_is_blank(const char *text) {
    for (; text && *text; ++text)
        if (!std::isspace(static_cast<unsigned char>(*text)))
            return 0;
    return 1;
}

namespace {

const char *skip_blanks(const char *p) {
    while (std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    return p;
}

// Reads the digits at *p in `base` into *out; false without a digit, on a
// digit not below the base, on trailing characters other than blanks, or
// when the number passes `limit`.
bool read_digits(const char *p, int base, uint64_t limit, uint64_t *out) {
    uint64_t v = 0;
    const char *start = p;
    for (; std::isdigit(static_cast<unsigned char>(*p)); ++p) {
        int digit = *p - '0';
        if (digit >= base)
            return false;
        v = v * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
        // Tested after each digit, so the value never exceeds a 32-bit limit before the next
        // multiplication and the 64-bit sum cannot wrap.
        if (v > limit)
            return false;
    }
    if (p == start || *skip_blanks(p) != '\0')
        return false;
    *out = v;
    return true;
}

} // namespace

int str_to_int_range(const char *text, int min, int max, int *value) {
    if (!text)
        return 0;
    const char *p = skip_blanks(text);
    bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        p = skip_blanks(p + 1);
    uint64_t magnitude = 0;
    // The limit applies to the number without its sign, so -2147483648 is refused even when min
    // would allow it. A second sign fails too, because a digit must come next.
    if (!read_digits(p, 10, INT_MAX, &magnitude))
        return 0;
    long long v = negative ? -static_cast<long long>(magnitude) : static_cast<long long>(magnitude);
    if (v < min || v > max)
        return 0;
    if (value)
        *value = static_cast<int>(v);
    return 1;
}

int str_to_uint_base(int base, const char *text, uint32_t min, uint32_t max, uint32_t *value) {
    if (!text || (base != 10 && base != 8))
        return 0;
    uint64_t v = 0;
    // No sign is skipped, so even +5 is refused. In base 8, 755 gives 493 (7, then 61, then 493),
    // while 19 fails at the 9.
    if (!read_digits(skip_blanks(text), base, UINT32_MAX, &v) || v < min || v > max)
        return 0;
    if (value)
        *value = static_cast<uint32_t>(v);
    return 1;
}

int str_to_dec_range(const char *text, uint32_t min, uint32_t max, uint32_t *value) {
    return str_to_uint_base(10, text, min, max, value);
}

int str_to_oct_range(const char *text, uint32_t min, uint32_t max, uint32_t *value) {
    return str_to_uint_base(8, text, min, max, value);
}
