// The login name of the user the tests run as, as the sandbox's password file
// gives it: for lists of allowed users that must name the test's own user.
#pragma once

#include <string>

namespace testsupport {

// "root" for uid 0, else the name from the password database ("tester" when
// there is none).
std::string login_name();

} // namespace testsupport
