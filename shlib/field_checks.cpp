/*
 * Answers yes-or-no questions about field text, from its characters alone or by a lookup in the
 * user and group databases. Null is accepted throughout and gets a fixed answer from each test.
 */
#include "shlib/field_checks.h"

#include "platform/user_db.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

int is_whitespace(const char *text) {
    for (const char *p = text; p && *p; ++p)
        if (!std::isspace(static_cast<unsigned char>(*p)))
            return 0;
    return 1;
}

int in_range(const char *text, long low, long high) {
    if (!text)
        return 0;
    // strtol would also take leading blanks, a sign or trailing text, so "-5" and " 7" are refused
    // here first.
    for (const char *p = text; *p; ++p)
        if (!std::isdigit(static_cast<unsigned char>(*p)))
            return 0;
    // strtol sets errno on overflow but does not clear it on success.
    errno = 0;
    long n = std::strtol(text, nullptr, 10);
    if (errno == ERANGE)
        return 0;
    return low <= n && n <= high;
}

int user_exists(const char *name) {
    return name && pw_by_name(name).has_value();
}

int user_name_free(const char *name) {
    return !user_exists(name);
}

int group_name_free(const char *name) {
    return !(name && gr_by_name(name).has_value());
}

int is_remote_name(const char *text) {
    return text && std::strstr(text, ":/") != nullptr;
}
