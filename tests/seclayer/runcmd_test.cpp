// The child-process runner with real processes: the status of every kind of
// end and its text, the ids, umask, signals and environment a child gets,
// and a pipe reader that stops early without waiting for ever.
#include "seclayer/runcmd.h"

#include <gtest/gtest.h>

#include "tests/support/fresh_process.h"

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "seclayer/child_settings.h"
#include "seclayer/diagnostics.h"
#include "seclayer/msgfile.h"

namespace {

// The tests start real commands through runcmd, which gives back one status number, or through
// cmd_open and cmd_close, which give a pipe to read and a close result. output_of wraps the pipe
// pair and text wraps runcmd_text, so that expectations compare plain strings. Tests of texts load
// the message file first. Umask, environment, signal dispositions and current directory belong to
// the whole process, so a test that changes them affects what later children get unless it runs in
// a fresh process or puts them back.
void load_layer_messages() {
    static msgfile *loaded = nullptr;
    if (!loaded)
        loaded = mf_load(TESVAN_DEF_DIR "/.wemmsgs", 0);
    ASSERT_NE(loaded, nullptr) << mf_error();
}

struct argv_list {
    std::vector<std::string> words;
    std::vector<char *> ptrs;
    // The pointers refer to the strings in words, so they are taken only once that vector is
    // complete. A copied argv_list would still point into its source; pass it by reference.
    argv_list(std::initializer_list<std::string> w) : words(w) {
        for (auto &s : words)
            ptrs.push_back(s.data());
        // The argument array of an exec call ends with a null pointer, as it carries no count.
        ptrs.push_back(nullptr);
    }
    char *const *get() const { return ptrs.data(); }
};

// Runs a command through cmd_open and gives back its whole output and what
// cmd_close said.
std::string output_of(int flags, const argv_list &args, char *const *envp = nullptr, int *closed = nullptr) {
    pid_t pid = -1;
    std::FILE *in = cmd_open(flags, nullptr, args.words[0].c_str(), args.get(), envp, &pid);
    // This leaves *closed untouched, so a caller that preset it can tell that no pipe was opened.
    if (!in)
        return "<no pipe>";
    std::string out;
    char buf[512];
    // Reading by count keeps NUL bytes, which the output of "env -0" contains.
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, in)) > 0;)
        out.append(buf, n);
    // The pipe is read to its end first; closing earlier could end the child with SIGPIPE and
    // change the result.
    int c = cmd_close(in, pid);
    if (closed)
        *closed = c;
    return out;
}

// The size is only what runcmd_text is told; it must not exceed the 200 bytes of buf. A null
// result, as for status 0, becomes "<null>" because a std::string cannot be built from a null
// pointer.
std::string text(int status, size_t size = 200) {
    char buf[200];
    const char *t = runcmd_text(status, buf, size);
    return t ? t : "<null>";
}

} // namespace

TEST(ChildRunner, StatusOfEachKindOfEndAndItsText) {
    load_layer_messages();
    // An exit code is the status itself, while signal 9 gives 0x2009. The close result does not
    // tell exit codes apart: 3 and 4 both give 0, and only the end by a signal gives -1.
    struct {
        argv_list args;
        int status;
        std::string text;
        int close_result;
    } cases[] = {
        {{"sh", "-c", "exit 0"}, 0, "<null>", 0},
        {{"sh", "-c", "exit 3"}, 3, "The program reported a failure", 0},
        {{"sh", "-c", "kill -9 $$"}, 0x2009, "The program was stopped by a signal", -1},
        {{"/no/such/program"}, 4, "The program reported a failure", 0},
    };
    for (auto &c : cases) {
        int status = runcmd(0, c.args.words[0].c_str(), c.args.get(), nullptr, nullptr);
        EXPECT_EQ(status, c.status) << c.args.words.back();
        EXPECT_EQ(text(status), c.text) << c.args.words.back();
        int closed = 99;
        output_of(0, c.args, nullptr, &closed);
        EXPECT_EQ(closed, c.close_result) << c.args.words.back();
    }
    EXPECT_EQ(runcmd(RC_NO_WAIT, "true", argv_list{"true"}.get(), nullptr, nullptr), RC_STATUS_NOT_WAITED);
    // The first wait collects the child. The second finds none, and its errno is added to the base
    // of the failed step.
    EXPECT_EQ(runcmd_wait(runcmd_pid()), 0);
    EXPECT_EQ(runcmd_wait(runcmd_pid()), RC_STATUS_WAIT_FAILED + ECHILD); // reaped already
}

TEST(ChildRunner, FailureTextsNameTheStepAndTheSystemError) {
    load_layer_messages();
    // The low byte is the errno and the part above it picks the sentence: 0x110B holds 0x0B, error
    // 11.
    EXPECT_EQ(text(0x110B), "Cannot start the program - Resource temporarily unavailable (error 11)");
    EXPECT_EQ(text(0x120A), "Cannot wait for the program - No child processes (error 10)");
    EXPECT_EQ(text(0x1302), "The program could not be run - No such file or directory (error 2)");
    EXPECT_EQ(text(RC_STATUS_NOT_WAITED), "The program was stopped by a signal");
    EXPECT_STREQ(errno_text(0), "Unknown system error 0");
    EXPECT_STREQ(errno_text(100000), "Unknown system error 100000");
    // The size includes the terminator: 1 leaves room for no text, and 12 leaves the 11 characters
    // of "The program".
    EXPECT_EQ(text(3, 1), "");
    EXPECT_EQ(text(3, 12), "The program");
}

TEST(ChildRunner, ChildrenGetTheInheritedDispositionsOfTheTerminatingSignals) {
    // SigIgn's bit for SIGINT (2) is 0x2.
    auto child_ignores_int = [] {
        // /proc/self is grep itself here, so the mask shown is that of the started child.
        std::string status = output_of(0, {"grep", "^SigIgn", "/proc/self/status"});
        unsigned long mask = std::stoul(status.substr(status.find(':') + 1), nullptr, 16);
        return (mask & 0x2) != 0;
    };
    std::signal(SIGINT, SIG_IGN);
    // The recording must come before the handler is installed. An exec turns a handled signal back
    // to its default, so the ignored state would otherwise be lost to the child.
    record_inherited_dispositions();
    std::signal(SIGINT, [](int) {}); // what the framework installs later
    EXPECT_TRUE(child_ignores_int());
    std::signal(SIGINT, SIG_DFL);
    record_inherited_dispositions();
    std::signal(SIGINT, [](int) {});
    EXPECT_FALSE(child_ignores_int());
}

TEST(ChildRunnerDeathTest, CleanEnvironmentUmaskAndTheSettingsFixedOnce) {
    // The environment, the umask and the once-only settings belong to the
    // whole process.
    if (testsupport::rerun_in_fresh_process())
        return;
    setenv("TZ", "UTC", 1);
    setenv("LANG", "C", 1);
    setenv("FOO", "bar", 1);
    // These two stay unset so that the clean environment is exactly the four entries expected
    // below.
    unsetenv("HZ");
    unsetenv("PLATFORM_ROOT");
    ::umask(077);
    // The mask differs from the process's own 077, so the two umask checks below show which of
    // them a child got.
    set_wem_params(022);
    // "env -0" ends each entry with a NUL. A newline could not separate them, as the value of IFS
    // contains one.
    const std::string clean =
        std::string("IFS= \t\n") + '\0' + "PATH=/bin:/usr/bin" + '\0' + "TZ=UTC" + '\0' + "LANG=C" + '\0';
    EXPECT_EQ(output_of(0, {"/usr/bin/env", "-0"}, wem_clean_env()), clean);
    // Keeping raised ids with a bare name: the clean environment, whatever
    // the caller passed.
    EXPECT_EQ(output_of(RC_KEEP_EUID, {"env", "-0"}), clean);
    EXPECT_NE(output_of(0, {"env", "-0"}).find("FOO=bar"), std::string::npos);

    EXPECT_EQ(output_of(0, {"sh", "-c", "umask"}), "0022\n");
    EXPECT_EQ(output_of(RC_KEEP_UMASK, {"sh", "-c", "umask"}), "0077\n");
    EXPECT_EXIT(set_wem_params(022), testing::ExitedWithCode(3),
                "Internal error - set_wem_params\\(\\) called again");
}

TEST(ChildRunner, ChildRunsWithTheStartingRealIds) {
    std::string ids = output_of(RC_KEEP_UMASK, {"sh", "-c", "echo $(id -ru) $(id -rg) $(id -u) $(id -g)"});
    std::string want = std::to_string(getuid()) + " " + std::to_string(getgid()) + " " +
                       std::to_string(getuid()) + " " + std::to_string(getgid()) + "\n";
    EXPECT_EQ(ids, want);
}

TEST(ChildRunner, ClosingEarlyEndsAWriterThatWouldFillThePipe) {
    pid_t pid = -1;
    argv_list yes{"yes"};
    std::FILE *in = cmd_open(0, nullptr, "yes", yes.get(), nullptr, &pid);
    ASSERT_NE(in, nullptr);
    char line[8];
    ASSERT_NE(std::fgets(line, sizeof line, in), nullptr);
    // The pipe has to be closed before the wait: "yes" writes without end and would block for ever
    // on a full pipe that is still open.
    EXPECT_EQ(cmd_close(in, pid), -1); // ended by SIGPIPE, and this returns at all
}

TEST(ChildRunner, InPathLooksAlongThePathAndTheCurrentDirectory) {
    // With neither PATH nor a path argument, "ls" is still found. PATH stays unset for the rest of
    // this process.
    unsetenv("PATH");
    EXPECT_EQ(in_path("ls", nullptr), 1);
    EXPECT_EQ(in_path("no-such-command-here", nullptr), 0);
    // A name with a slash is checked as it stands, so the useless path does not matter.
    EXPECT_EQ(in_path("/bin/sh", "/nowhere"), 1);
    EXPECT_EQ(in_path("sh", "/nowhere:/bin"), 1);
    EXPECT_EQ(in_path("sh", "/nowhere"), 0);
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir("/bin"), 0);
    EXPECT_EQ(in_path("sh", "/nowhere:"), 1); // the empty entry is the current directory
    ASSERT_EQ(chdir(cwd), 0);
}
