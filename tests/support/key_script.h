// Sending a script of keys to a program in the terminal harness: "<Name>" is a
// named key of the harness (`<Return>`, `<F1>` ...), anything else is sent as
// it is.
#pragma once

#include <string>
#include <vector>

#include "tests/support/terminal.h"

namespace testsupport {

void send_script(Terminal &t, const std::vector<std::string> &keys);

} // namespace testsupport
