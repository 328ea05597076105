// A fresh sandbox for one test: host root, home, definition directories and a
// PATH whose first directory holds recording commands.
//
// Nothing a test runs may touch the real /etc, /tcb or the user's home: the
// sandbox points PLATFORM_ROOT, HOME and the directory variables at
// temporary directories that are removed when it goes out of scope.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace testsupport {

class Sandbox {
  public:
    Sandbox();  // makes the directories and builds the sample host in root()
    ~Sandbox(); // removes everything (set KEEP_SANDBOX=1 to keep it)
    Sandbox(const Sandbox &) = delete;
    Sandbox &operator=(const Sandbox &) = delete;

    const std::string &base() const;                      // the temporary directory holding all below
    const std::string &root() const;                      // host root: PLATFORM_ROOT
    const std::string &home() const;                      // HOME: root() + home_host_path()
    const std::string &home_host_path() const;            // the invoker's home in the host's passwd
    const std::string &bin() const;                       // first PATH entry, recording commands
    std::string host(const std::string &host_path) const; // root() + host_path

    // Writes a file (relative paths are taken from base(); parent
    // directories are made) and returns its full path.
    std::string write_file(const std::string &path, const std::string &content, int mode = 0644);
    std::string read_file(const std::string &path) const;

    // A recording command `name` in bin(): each run appends one line to the
    // log: the arguments, each in single quotes, separated by one blank
    // (`'a' 'b c'`), then prints `output` to standard output and exits with
    // `status`.
    void add_command(const std::string &name, int status = 0, const std::string &output = "");
    // The logged runs of a recording command, one entry a run.
    std::vector<std::string> command_log(const std::string &name) const;

    // Adds a line to the host's etc/passwd or etc/group.
    void add_passwd_line(const std::string &line);
    void add_group_line(const std::string &line);

    // The environment for a program run in this sandbox: PATH (bin() first,
    // then the host's /usr/bin and /bin, then the system's), HOME, PLATFORM_ROOT, LANG=C, TERM, the sanitizer
    // options of the test's own environment, QVLIB pointing at the staged
    // framework directory and TESVAN at the staged definition directory, plus
    // `extra` (an empty value removes a variable).
    std::map<std::string, std::string> env(const std::map<std::string, std::string> &extra = {}) const;

  private:
    void build_host();
    TempDir dir_; // base(): made and removed by it
    std::string base_, root_, home_, bin_, log_;
};

} // namespace testsupport
