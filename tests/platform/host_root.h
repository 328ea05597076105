// A temporary host root for one test: PLATFORM_ROOT points at it while the
// object lives, and the platform reads the root again on each change.
#pragma once

#include <cstdlib>
#include <string>

#include "platform/sys_path.h"
#include "tests/support/temp_dir.h"

class HostRoot {
  public:
    HostRoot() : dir_("platform-test") {
        if (char *real = realpath(dir_.path().c_str(), nullptr)) {
            path_ = real;
            std::free(real);
        }
        setenv("PLATFORM_ROOT", path_.c_str(), 1);
        sys_root_reset();
    }
    ~HostRoot() {
        unsetenv("PLATFORM_ROOT");
        sys_root_reset();
    }
    HostRoot(const HostRoot &) = delete;
    HostRoot &operator=(const HostRoot &) = delete;

    // The root as the platform sees it (links resolved).
    const std::string &path() const { return path_; }
    // Writes a file at the host path `host_path` and returns its real path.
    std::string write(const std::string &host_path, const std::string &text, int mode = 0644) const {
        return dir_.write(host_path.substr(1), text, mode);
    }
    std::string read(const std::string &host_path) const { return dir_.read(host_path.substr(1)); }

  private:
    testsupport::TempDir dir_;
    std::string path_;
};
