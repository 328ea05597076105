// Reading a whole file into a string, for tests that check what a program
// wrote.
#pragma once

#include <string>

namespace testsupport {

// The bytes of the file at `path`; empty if it cannot be read.
std::string slurp(const std::string &path);

} // namespace testsupport
