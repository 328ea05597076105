// A temporary directory for one test, removed with everything in it when the
// object goes out of scope.  Made with mkdtemp under $TMPDIR (or /tmp), so
// tests running in parallel never share one.
#pragma once

#include <string>

namespace testsupport {

class TempDir {
  public:
    explicit TempDir(const std::string &prefix = "tesvan-tmp");
    ~TempDir(); // removes the tree (set KEEP_SANDBOX=1 to keep it)
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    const std::string &path() const;
    std::string file(const std::string &name) const; // path() + "/" + name

    // Writes `text` to `name` (relative to path(); parent directories are
    // made), sets `mode` and returns the full path.
    std::string write(const std::string &name, const std::string &text, int mode = 0644) const;
    // The bytes of `name` (relative to path()), empty if it cannot be read.
    std::string read(const std::string &name) const;

  private:
    std::string path_;
};

} // namespace testsupport
