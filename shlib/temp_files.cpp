#include "shlib/temp_files.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace {

constexpr int tries = 8;

} // namespace

int make_tempfile(std::string &name) {
    name.clear();
    // mkstemp itself tries many names; a few more rounds only cover a
    // directory that is briefly crowded or interrupted.
    for (int i = 0; i < tries; ++i) {
        std::string candidate = "/tmp/tesvanXXXXXX";
        int fd = mkstemp(candidate.data());
        if (fd >= 0) {
            close(fd);
            name = candidate;
            return 1;
        }
        if (errno != EEXIST && errno != EINTR)
            break;
    }
    return 0;
}
