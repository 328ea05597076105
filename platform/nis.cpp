/*
 * Answers from the platform settings alone: the switch ignores both arguments, and a null name
 * matches nobody.
 */
#include "platform/nis.h"

#include "platform/settings.h"

#include <algorithm>

int _nis_control(int, int) {
    return 0;
}

bool pf_is_nis_user(const char *name) {
    if (name == nullptr)
        return false;
    const auto &users = platform_settings().nis_users;
    return std::find(users.begin(), users.end(), name) != users.end();
}
