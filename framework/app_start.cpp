// Framework life cycle: start-up order, the signal table and its handlers,
// suspension, shell and screen mode, and the orderly shut-down that always
// runs the program's app_cleanup first.
#include "framework/app_start.h"

#include "platform/user_db.h"

#include <unistd.h>

#include <cstdlib>

bool ap_debug_flag = false;
bool ap_colour_flag = true;
bool ap_mouse_wanted = false;
bool ap_mouse_active = false;
volatile sig_atomic_t ap_interrupt_flag = 0;
volatile sig_atomic_t ap_suspend_flag = 0;
bool ap_cursor_visible = true;
ap_user_data ap_user;

namespace {

std::string env_or(const char *name, const char *dflt) {
    const char *v = std::getenv(name);
    return v ? v : dflt;
}

} // namespace

bool ap_read_user() {
    auto pw = pw_by_uid(getuid());
    if (!pw)
        return false;
    ap_user.login = pw->name;
    // A home of exactly "/" is kept as "/./" so that "<home>/.<name>" never
    // turns into a "//" path.
    ap_user.home = pw->home == "/" ? "/./" : pw->home;
    ap_user.zublib = env_or("ZUBLIB", "/usr/lib/zub");
    ap_user.qvpath = env_or("QVPATH", env_or("HOME", "").c_str());
    ap_user.term = env_or("TERM", "");
    return true;
}
