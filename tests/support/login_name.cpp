// The test user's login name, read from the real password database the way
// the sandbox names the user in its own.
#include "tests/support/login_name.h"

#include <pwd.h>
#include <unistd.h>

namespace testsupport {

std::string login_name() {
    if (getuid() == 0)
        return "root";
    const passwd *pw = getpwuid(getuid());
    return pw && pw->pw_name ? pw->pw_name : "tester";
}

} // namespace testsupport
