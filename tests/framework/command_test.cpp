// Running commands without a screen: wait statuses, the PATH search that
// never falls back to the current directory, the user's shell, descriptors
// and ids the child is given, the signals the waiting program ignores, and
// the allowed-shell list.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "framework/command.h"
#include "framework/print_pipes.h"
#include "platform/sys_path.h"
#include "tests/support/temp_dir.h"

namespace {

using testsupport::TempDir;

// Keeps an environment variable for the test and puts it back.
struct env_guard {
    std::string name;
    bool had;
    std::string old;
    env_guard(const char *n, const char *value) : name(n) {
        const char *v = std::getenv(n);
        had = v != nullptr;
        old = v ? v : "";
        if (value)
            setenv(n, value, 1);
        else
            unsetenv(n);
    }
    ~env_guard() {
        if (had)
            setenv(name.c_str(), old.c_str(), 1);
        else
            unsetenv(name.c_str());
    }
};

TEST(RunCmd, WaitStatuses) {
    struct row {
        const char *text;
        int split;
        int exit_code;
    } rows[] = {
        {"exit 3", 0, 3}, {"true", 1, 0},
        {"false", 1, 1},  {"no-such-command-anywhere", 1, 127},
        {"", 1, 127},     {"/nonexistent/cmd arg", 1, 127},
    };
    for (auto &r : rows) {
        SCOPED_TRACE(r.text);
        int st = r.split ? run_cmd_path(r.text, 1, 0) : run_cmd(r.text, 1, 0);
        ASSERT_TRUE(WIFEXITED(st));
        EXPECT_EQ(WEXITSTATUS(st), r.exit_code);
    }
}

TEST(RunCmd, SplitPassesEachWordAsAnArgument) {
    TempDir d;
    std::string script = d.write("show", "#!/bin/sh\nfor a; do echo \"[$a]\"; done > \"$OUT\"\n", 0755);
    env_guard out("OUT", (d.path() + "/args").c_str());
    env_guard path("PATH", (d.path() + ":/bin:/usr/bin").c_str());
    int st = run_cmd_path("show  one 'two $HOME", 1, 0);
    ASSERT_TRUE(WIFEXITED(st));
    EXPECT_EQ(d.read("args"), "[one]\n['two]\n[$HOME]\n");
}

TEST(RunCmd, CommandInTheCurrentDirectoryIsNotFound) {
    TempDir d;
    d.write("here-only", "#!/bin/sh\ntouch ran\n", 0755);
    char old[4096];
    ASSERT_NE(getcwd(old, sizeof old), nullptr);
    ASSERT_EQ(chdir(d.path().c_str()), 0);
    // Neither PATH's end nor an empty entry (which would mean ".") finds it.
    for (const char *p : {"/bin:/usr/bin", "/bin::/usr/bin", "/bin:/usr/bin:"}) {
        SCOPED_TRACE(p);
        env_guard path("PATH", p);
        int st = run_cmd_path("here-only", 1, 0);
        EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 127);
        EXPECT_NE(access("ran", F_OK), 0);
    }
    // Named with a slash it is the user's own choice and runs.
    int st = run_cmd_path("./here-only", 1, 0);
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
    EXPECT_EQ(access("ran", F_OK), 0);
    ASSERT_EQ(chdir(old), 0);
}

TEST(RunCmd, CandidatesAlongThePath) {
    using v = std::vector<std::string>;
    EXPECT_EQ(command_candidates("ls", "/a:/b"), (v{"/a/ls", "/b/ls"}));
    EXPECT_EQ(command_candidates("ls", ":/a::"), (v{"/a/ls"}));
    EXPECT_EQ(command_candidates("ls", nullptr), (v{"/bin/ls", "/usr/bin/ls"}));
    EXPECT_EQ(command_candidates("sub/ls", "/a"), (v{"sub/ls"}));
    EXPECT_EQ(command_candidates("", "/a"), v{});
}

TEST(RunCmd, UserShellMustBeAnExecutableFile) {
    TempDir d;
    std::string sh = d.write("mysh", "#!/bin/sh\necho \"$0 $1 $2\" > \"$OUT\"\n", 0755);
    std::string not_exec = d.write("plain", "#!/bin/sh\n", 0644);
    env_guard out("OUT", (d.path() + "/seen").c_str());
    {
        env_guard shell("SHELL", sh.c_str());
        EXPECT_EQ(user_shell(), sh);
        run_cmd_user_shell("echo hi", 1, 0);
        EXPECT_EQ(d.read("seen"), sh + " -c echo hi\n");
    }
    for (const char *bad : {not_exec.c_str(), d.path().c_str(), "/nonexistent/sh", ""}) {
        env_guard shell("SHELL", bad);
        EXPECT_EQ(user_shell(), "/bin/sh") << bad;
    }
    env_guard shell("SHELL", nullptr);
    EXPECT_EQ(user_shell(), "/bin/sh");
}

TEST(RunCmd, ChildKeepsOnlyTheStandardDescriptors) {
    TempDir d;
    int fd = open("/dev/null", O_RDONLY);
    ASSERT_GE(fd, 0);
    // 1000 lies beyond the 3-127 that an older runner closed.
    ASSERT_EQ(dup2(fd, 200), 200);
    ASSERT_EQ(dup2(fd, 1000), 1000);
    std::string cmd = "ls /proc/self/fd > " + d.path() + "/fds";
    run_cmd(cmd.c_str(), 1, 0);
    close(200);
    close(1000);
    close(fd);
    std::istringstream in(d.read("fds"));
    std::string n;
    std::vector<std::string> fds;
    while (in >> n)
        fds.push_back(n);
    // ls's own descriptor for the directory it lists is the only extra one.
    EXPECT_EQ(fds, (std::vector<std::string>{"0", "1", "2", "3"}));
}

TEST(RunCmd, ChildRunsWithTheRealIdsAndTheRealUsersGroups) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to give the test a set-id identity";
    TempDir d;
    chmod(d.path().c_str(), 0777);
    // The host's databases: nobody belongs to group 4242 as well.
    d.write("root/etc/passwd", "root:x:0:0::/root:/bin/sh\nnobody:x:65534:65534::/:/bin/sh\n");
    d.write("root/etc/group", "root:x:0:\nstaff:x:42:root\nextra:x:4242:someone,nobody\n");
    pid_t pid = fork();
    if (pid == 0) {
        setenv("PLATFORM_ROOT", d.file("root").c_str(), 1);
        sys_root_reset();
        // Real ids nobody, effective root, and the groups of a privileged
        // parent: what a set-id program started by root's tools has.
        const gid_t privileged[] = {0, 42};
        if (setgroups(2, privileged) != 0 || setresgid(65534, 0, 0) != 0 || setresuid(65534, 0, 0) != 0)
            _exit(2);
        std::string cmd = "echo $(id -u) $(id -g) / $(id -G) > " + d.path() + "/ids";
        int st = run_cmd(cmd.c_str(), 1, 0);
        _exit(WIFEXITED(st) ? WEXITSTATUS(st) : 3);
    }
    int st = 0;
    waitpid(pid, &st, 0);
    ASSERT_TRUE(WIFEXITED(st));
    ASSERT_EQ(WEXITSTATUS(st), 0);
    EXPECT_EQ(d.read("ids"), "65534 65534 / 65534 4242\n");
}

TEST(ChildSetup, EveryChildStartsWithDefaultSignalsAndNoneBlocked) {
    // A command and a print pipe, started from a parent that ignores and
    // blocks signals (as a waiting program does); the child records its own
    // ignored and blocked sets.  (The spelling program: a screen test, since
    // it starts once per process.)
    struct start_case {
        const char *what;
        void (*start)();
    } cases[] = {
        {"command", [] { run_cmd("exec grep -E '^Sig(Ign|Blk)' /proc/self/status > \"$OUT\"", 1, 0); }},
        {"print pipe", [] { prt_close_pipe(prt_open_pipe("lp0", 0)); }},
    };
    for (const start_case &c : cases) {
        SCOPED_TRACE(c.what);
        TempDir d;
        const char *script = "#!/bin/sh\nexec grep -E '^Sig(Ign|Blk)' /proc/self/status > \"$OUT\"\n";
        d.write("qvprint", script, 0755);
        pid_t pid = fork();
        if (pid == 0) {
            setenv("OUT", d.file("sigs").c_str(), 1);
            setenv("QVLIB", d.path().c_str(), 1);
            setenv("QVPATH", d.path().c_str(), 1);
            for (int sig : {SIGINT, SIGQUIT, SIGPIPE, SIGUSR1, SIGWINCH, SIGHUP})
                signal(sig, SIG_IGN);
            sigset_t blocked;
            sigemptyset(&blocked);
            sigaddset(&blocked, SIGTERM);
            sigaddset(&blocked, SIGUSR2);
            sigprocmask(SIG_BLOCK, &blocked, nullptr);
            c.start();
            _exit(0);
        }
        int st = 0;
        waitpid(pid, &st, 0);
        ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
        EXPECT_EQ(d.read("sigs"), "SigBlk:\t0000000000000000\nSigIgn:\t0000000000000000\n");
    }
}

int seen_signal = 0;
void note_signal(int sig) {
    seen_signal = sig;
}

TEST(RunCmd, WaitingProgramIgnoresTerminalSignalsAndPutsHandlersBack) {
    struct sigaction sa {
    }, old{};
    sa.sa_handler = note_signal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, &old);
    seen_signal = 0;
    // The child interrupts and quits its parent (as the terminal would the
    // whole group), then ends normally.
    int st = run_cmd("kill -INT $PPID; kill -QUIT $PPID; kill -USR1 $PPID; exit 5", 1, 0);
    ASSERT_TRUE(WIFEXITED(st));
    EXPECT_EQ(WEXITSTATUS(st), 5);
    EXPECT_EQ(seen_signal, 0);
    struct sigaction now {};
    sigaction(SIGINT, nullptr, &now);
    EXPECT_EQ(now.sa_handler, note_signal);
    raise(SIGINT);
    EXPECT_EQ(seen_signal, SIGINT);
    sigaction(SIGINT, &old, nullptr);
}

TEST(RunCmd, ChildIgnoresTheAlarmWhenAsked) {
    // An ignored signal stays ignored across exec; SIGALRM would end the shell.
    int st = run_cmd("kill -ALRM $$; exit 4", 1, 1);
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 4);
    st = run_cmd("kill -ALRM $$; exit 4", 1, 0);
    EXPECT_TRUE(WIFSIGNALED(st) && WTERMSIG(st) == SIGALRM);
}

TEST(RunCmd, NotWaitingReturnsAtOnce) {
    TempDir d;
    std::string cmd = "touch " + d.path() + "/done";
    EXPECT_EQ(run_cmd(cmd.c_str(), 0, 1), 0);
    int st = 0;
    ASSERT_GT(wait(&st), 0);
    EXPECT_EQ(access((d.path() + "/done").c_str(), F_OK), 0);
}

TEST(ShellAllowed, TheAllowedShellList) {
    const std::string long_line = std::string(200, 'x') + "alice\n";
    struct row {
        const char *what;
        const char *content; // null: no file
        const char *login;
        int allowed;
    } rows[] = {
        {"no file allows everybody", nullptr, "anyone", 1},
        {"empty file allows nobody", "", "alice", 0},
        {"blanks around the name", "bob\n  alice  \t\n", "alice", 1},
        {"not listed", "bob\nalice\n", "carol", 0},
        {"a prefix is not the name", "alice\n", "ali", 0},
        {"a long line is one name", long_line.c_str(), "alice", 0},
        {"last line without newline", "bob\nalice", "alice", 1},
        {"empty login", "bob\n\n", "", 0},
    };
    for (auto &r : rows) {
        SCOPED_TRACE(r.what);
        TempDir d;
        if (r.content)
            d.write("allowshell", r.content);
        env_guard lib("QVLIB", d.path().c_str());
        EXPECT_EQ(shell_allowed(r.login), r.allowed);
    }
}

} // namespace
