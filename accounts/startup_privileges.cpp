/*
 * Stops start-up unless the process was started with effective user 0 or holds the two kernel
 * privileges it needs. check_kernel_privileges reads the privilege mask, warns once for each
 * missing privilege and then fails with one message that carries the count and the name of the
 * invoking user.
 */
#include "accounts/vorden_startup.h"

#include <cerrno>
#include <cstdint>
#include <string>

#include "accounts/account_messages.h"
#include "platform/kernel_privileges.h"
#include "platform/process_ids.h"
#include "platform/user_db.h"
#include "seclayer/diagnostics.h"

namespace {

std::string invoker_name() {
    uid_t uid = starting_ruid();
    if (const char *name = pw_idtoname(uid))
        return std::string(name).substr(0, 8);
    return "UID " + std::to_string(uid);
}

// The sys_priv name of a privilege number.
const char *priv_name(int number) {
    for (const auto &p : sys_priv)
        if (p.number == number)
            return p.name;
    return "?";
}

// The text of a start-up message of `module`.
const char *startup_text(const char *message, const char *module) {
    return auth_text((std::string(message) + ",startup," + module).c_str());
}

} // namespace

void check_kernel_privileges(const char *module) {
    if (starting_euid() == 0)
        return;
    std::string user = invoker_name();
    uint32_t mask = 0;
    int result = getpriv(1, &mask, 1);
    if (result < 1 || result > 4)
        diag_fatal_errno(errno, "%s: %s", startup_text("getprivs", module), user.c_str());
    int missing = 0;
    // Each privilege number is a bit position: with a mask of 0x08, 3 is held and 7 is not, so
    // missing ends at 1.
    for (int number : {7, 3})
        if (!(mask >> number & 1)) {
            diag_warn("%s: %s", startup_text("misspriv", module), priv_name(number));
            ++missing;
        }
    if (missing)
        diag_fatal("%s",
                   format_message(startup_text("priv-fmt", module), "ds", missing, user.c_str()).c_str());
}
