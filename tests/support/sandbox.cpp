// A temporary host root, home and recording-command directory for one test.
// Recording commands are small /bin/sh scripts, so they work for any program
// that runs them (through exec or a shell) and need nothing built; each run
// appends one quoted line to the command's log.
#include "tests/support/sandbox.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace testsupport {
namespace {

// The invoker's home as the host's passwd gives it.
const std::string invoker_home = "/home/invoker";

// One shell word in single quotes: 'it'\''s'.
std::string sh_quote(const std::string &s) {
    std::string out = "'";
    for (char c : s) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

void write_whole(const std::string &path, const std::string &content, bool append) {
    std::ofstream f(path, std::ios::binary | (append ? std::ios::app : std::ios::trunc));
    f << content;
    f.close();
    if (!f)
        ADD_FAILURE() << "Sandbox: cannot write " << path << ": " << strerror(errno);
}

} // namespace

Sandbox::Sandbox() : dir_("tesvan-test") {
    if (dir_.path().empty())
        return; // the failure is already reported
    base_ = dir_.path();
    root_ = base_ + "/root";
    home_ = root_ + invoker_home;
    bin_ = base_ + "/bin";
    log_ = base_ + "/log";
    std::error_code ec;
    for (const auto &d : {root_, home_, bin_, log_})
        if (!fs::create_directories(d, ec) && ec)
            ADD_FAILURE() << "Sandbox: cannot make " << d << ": " << ec.message();

    build_host();
}

// The host is the sample host that tools/mkhost builds, so that tests see
// the same accounts, files and stand-in commands as the demo.  The invoker's
// home is a host path, as on the sample host; home() is where it lies.
void Sandbox::build_host() {
    std::string out = log_ + "/mkhost.out";
    std::vector<std::string> args = {"/bin/sh", TESVAN_MKHOST, "--root", root_,
                                     "--pfcmd", TESVAN_PFCMD,  "--home", invoker_home};
    std::vector<char *> argv;
    for (auto &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd >= 0) {
            dup2(fd, 1);
            dup2(fd, 2);
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        ADD_FAILURE() << "Sandbox: mkhost failed (status " << status << "):\n" << read_file(out);
}

// The tree goes with dir_.
Sandbox::~Sandbox() = default;

const std::string &Sandbox::base() const {
    return base_;
}
const std::string &Sandbox::root() const {
    return root_;
}
const std::string &Sandbox::home() const {
    return home_;
}
const std::string &Sandbox::home_host_path() const {
    return invoker_home;
}
const std::string &Sandbox::bin() const {
    return bin_;
}

std::string Sandbox::host(const std::string &host_path) const {
    if (host_path.empty() || host_path[0] != '/')
        return root_ + "/" + host_path;
    return root_ + host_path;
}

std::string Sandbox::write_file(const std::string &path, const std::string &content, int mode) {
    std::string full = !path.empty() && path[0] == '/' ? path : base_ + "/" + path;
    std::error_code ec;
    fs::path parent = fs::path(full).parent_path();
    if (!parent.empty())
        fs::create_directories(parent, ec);
    write_whole(full, content, false);
    if (chmod(full.c_str(), mode_t(mode)) < 0)
        ADD_FAILURE() << "Sandbox: chmod " << full << ": " << strerror(errno);
    return full;
}

std::string Sandbox::read_file(const std::string &path) const {
    std::string full = !path.empty() && path[0] == '/' ? path : base_ + "/" + path;
    std::ifstream f(full, std::ios::binary);
    if (!f) {
        ADD_FAILURE() << "Sandbox: cannot read " << full;
        return "";
    }
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

void Sandbox::add_command(const std::string &name, int status, const std::string &output) {
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") {
        ADD_FAILURE() << "Sandbox: bad command name \"" << name << "\"";
        return;
    }
    // Quoting is done by the shell's own parameter expansion, without a
    // process per argument, so the commands stay fast.
    std::string script = "#!/bin/sh\n"
                         "# recording command made by the test sandbox\n"
                         "q() { s=$1; r=; while :; do case $s in *\\'*) pre=${s%%\\'*}; r=$r$pre\"'\\\\''\"; "
                         "s=${s#*\\'};; *) r=$r$s; break;; esac; done; }\n"
                         "line=; sep=\n"
                         "for a do q \"$a\"; line=\"$line$sep'$r'\"; sep=' '; done\n"
                         "printf '%s\\n' \"$line\" >> " +
                         sh_quote(log_ + "/" + name + ".log") + "\n";
    if (!output.empty())
        script += "printf '%s' " + sh_quote(output) + "\n";
    script += "exit " + std::to_string(status) + "\n";
    write_file(bin_ + "/" + name, script, 0755);
}

std::vector<std::string> Sandbox::command_log(const std::string &name) const {
    std::vector<std::string> runs;
    std::ifstream f(log_ + "/" + name + ".log", std::ios::binary);
    if (!f)
        return runs; // never ran
    std::ostringstream s;
    s << f.rdbuf();
    // A newline inside an argument stays inside its quotes: split only on
    // newlines outside them.
    std::string text = s.str(), cur;
    bool quoted = false, escaped = false;
    for (char c : text) {
        if (escaped)
            escaped = false;
        else if (c == '\\' && !quoted)
            escaped = true;
        else if (c == '\'')
            quoted = !quoted;
        else if (c == '\n' && !quoted) {
            runs.push_back(cur);
            cur.clear();
            continue;
        }
        cur += c;
    }
    if (!cur.empty())
        runs.push_back(cur);
    return runs;
}

void Sandbox::add_passwd_line(const std::string &line) {
    write_whole(root_ + "/etc/passwd", line + "\n", true);
}

void Sandbox::add_group_line(const std::string &line) {
    write_whole(root_ + "/etc/group", line + "\n", true);
}

std::map<std::string, std::string> Sandbox::env(const std::map<std::string, std::string> &extra) const {
    std::map<std::string, std::string> e;
    // The host's own directories come right after the recording commands, so
    // a command the sample host shadows (shutdown, mount, tar …) never
    // reaches the machine's.
    e["PATH"] = bin_ + ":" + root_ + "/usr/bin:" + root_ +
                "/bin:/usr/local/bin:/usr/bin:/bin:/usr/local/sbin:/usr/sbin:/sbin";
    e["HOME"] = home_;
    e["PLATFORM_ROOT"] = root_;
    e["LANG"] = "C";
    e["TERM"] = "xterm";
    for (const char *var : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS", "TERMINFO"})
        if (const char *v = getenv(var))
            e[var] = v;
    e["QVLIB"] = TESVAN_FW_DIR;
    e["TESVAN"] = TESVAN_DEF_DIR;
    for (const auto &[k, v] : extra) {
        if (v.empty())
            e.erase(k);
        else
            e[k] = v;
    }
    return e;
}

} // namespace testsupport
