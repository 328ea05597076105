/*
 * Translates between error numbers and their <errno.h> names through one table, which both
 * functions search from the top. Text that matches no name is tried as a decimal number, and a
 * number without a name is written as digits, so a positive number written by errno_to_text reads
 * back as itself.
 */
#include "platform/errno_names.h"

#include <cerrno>
#include <charconv>
#include <utility>

namespace {
// The # operator takes its argument unexpanded, so NAMED(EIO) pairs the text "EIO" with the number
// the macro EIO stands for.
#define NAMED(e)                                                                                             \
    std::pair<std::string_view, int> {                                                                       \
#e, e                                                                                                \
    }
constexpr std::pair<std::string_view, int> names[] = {
    NAMED(EPERM),  NAMED(ENOENT), NAMED(ESRCH),   NAMED(EINTR),     NAMED(EIO),    NAMED(ENXIO),
    NAMED(E2BIG),  NAMED(EBADF),  NAMED(ECHILD),  NAMED(EAGAIN),    NAMED(ENOMEM), NAMED(EACCES),
    NAMED(EFAULT), NAMED(EBUSY),  NAMED(EEXIST),  NAMED(EXDEV),     NAMED(ENODEV), NAMED(ENOTDIR),
    NAMED(EISDIR), NAMED(EINVAL), NAMED(ENFILE),  NAMED(EMFILE),    NAMED(ENOTTY), NAMED(EFBIG),
    NAMED(ENOSPC), NAMED(ESPIPE), NAMED(EROFS),   NAMED(EMLINK),    NAMED(EPIPE),  NAMED(ERANGE),
    NAMED(ENOSYS), NAMED(ELOOP),  NAMED(ENOTSUP), NAMED(ETIMEDOUT),
};
#undef NAMED
} // namespace

std::optional<int> errno_from_text(std::string_view text) {
    for (const auto &[name, value] : names)
        if (name == text)
            return value;
    int n = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    // The whole text must be the number: "5x" stops before the end, "0" and "-5" fail n > 0, and
    // an overflow sets ec.
    if (!text.empty() && ec == std::errc() && p == text.data() + text.size() && n > 0)
        return n;
    return std::nullopt;
}

std::string errno_to_text(int e) {
    for (const auto &[name, value] : names)
        if (value == e)
            return std::string(name);
    return std::to_string(e);
}
