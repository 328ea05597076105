// The temporary directory of a unit test.  Removal goes through
// std::filesystem, never a shell, so a path with quotes or blanks is safe.
#include "tests/support/temp_dir.h"
#include "tests/support/slurp.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <vector>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace testsupport {

// Creates a uniquely named directory, puts files under it and reads them back, turning failures of
// mkdtemp, write and chmod into gtest failures. path_ is set only once mkdtemp has succeeded, and
// the destructor takes an empty path_ to mean there is nothing to remove. write() and read() both
// resolve names through file().
TempDir::TempDir(const std::string &prefix) {
    const char *tmp = std::getenv("TMPDIR");
    std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + prefix + ".XXXXXX";
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) {
        ADD_FAILURE() << "TempDir: mkdtemp " << templ << ": " << std::strerror(errno);
        return;
    }
    path_ = buf.data();
}

TempDir::~TempDir() {
    const char *keep = std::getenv("KEEP_SANDBOX");
    if (path_.empty())
        return;
    if (keep && std::string(keep) == "1") {
        std::fprintf(stderr, "Kept (KEEP_SANDBOX=1): %s\n", path_.c_str());
        return;
    }
    // The error_code overload keeps remove_all from throwing filesystem errors out of a
    // destructor; a tree that cannot be removed is left behind silently.
    std::error_code ec;
    fs::remove_all(path_, ec);
}

const std::string &TempDir::path() const {
    return path_;
}

std::string TempDir::file(const std::string &name) const {
    return path_ + "/" + name;
}

std::string TempDir::write(const std::string &name, const std::string &text, int mode) const {
    std::string p = file(name);
    std::error_code ec;
    fs::create_directories(fs::path(p).parent_path(), ec);
    {
        std::ofstream out(p, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out)
            ADD_FAILURE() << "TempDir: cannot write " << p;
    }
    // The stream creates the file under the process's umask, so the exact mode has to be set
    // afterwards.
    if (chmod(p.c_str(), static_cast<mode_t>(mode)) != 0)
        ADD_FAILURE() << "TempDir: chmod " << p << ": " << std::strerror(errno);
    return p;
}

std::string TempDir::read(const std::string &name) const {
    return slurp(file(name));
}

} // namespace testsupport
