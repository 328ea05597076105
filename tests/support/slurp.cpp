// Whole-file reading for tests: binary, so what is compared is exactly what
// the program wrote.
#include "tests/support/slurp.h"

#include <fstream>
#include <sstream>

namespace testsupport {

std::string slurp(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

} // namespace testsupport
