// The sample host that tools/mkhost builds (and every sandbox uses): the
// invoker has an account, the shadowed commands resolve inside the root, and
// a shadowed command only reports what it would do.
#include <gtest/gtest.h>

#include <set>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/sandbox.h"

namespace {

using testsupport::Sandbox;

struct run_result {
    int status = -1;
    std::string output;
};

// Runs a /bin/sh script with the sandbox's environment.
run_result run_script(const Sandbox &sb, const std::string &script) {
    std::vector<std::string> env;
    for (const auto &[k, v] : sb.env())
        env.push_back(k + "=" + v);
    std::vector<char *> envp;
    for (auto &e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    int fds[2];
    run_result r;
    if (pipe(fds) != 0)
        return r;
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 1);
        dup2(fds[1], 2);
        close(fds[0]);
        close(fds[1]);
        execle("/bin/sh", "sh", "-c", script.c_str(), nullptr, envp.data());
        _exit(127);
    }
    close(fds[1]);
    char buf[4096];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;)
        r.output.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        r.status = WEXITSTATUS(status);
    return r;
}

TEST(SampleHost, ShadowedCommandsResolveInsideTheRoot) {
    Sandbox sb;
    for (const char *c : {"shutdown", "mount", "umount", "fsck", "format", "tar", "dd", "mkdev"}) {
        auto r = run_script(sb, std::string("command -v ") + c);
        EXPECT_EQ(r.status, 0) << c;
        EXPECT_EQ(r.output.rfind(sb.root() + "/", 0), 0u) << c << " resolves to " << r.output;
    }
    auto r = run_script(sb, "\"$PLATFORM_ROOT/bin/cat\" \"$PLATFORM_ROOT/etc/motd\"");
    EXPECT_EQ(r.status, 0) << "the machine's plain tools are linked: " << r.output;
    EXPECT_NE(r.output.find("sample host"), std::string::npos) << r.output;
}

TEST(SampleHost, ShadowedShutdownOnlyReports) {
    Sandbox sb;
    auto r = run_script(sb, "shutdown -g0:05 -i0 && tar 'cvf' '/dev/rct0' 'my file'");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output, "shutdown: would run: shutdown -g0:05 -i0 (sample host: nothing was done)\n"
                        "tar: would run: tar cvf /dev/rct0 'my file' (sample host: nothing was done)\n");
    std::string log = sb.read_file(sb.host("/var/platform/commands.log"));
    EXPECT_NE(log.find("\tprog=shutdown\tcall=command\tcmd=shutdown\targ=-g0:05\targ=-i0\tcwd="),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("\tcmd=tar\targ=cvf\targ=/dev/rct0\targ=my file\t"), std::string::npos) << log;
    EXPECT_NE(log.find("\toutcome=reported\n"), std::string::npos) << log;
}

TEST(SampleHost, AccountsNeverShareAnId) {
    Sandbox sb;
    std::string passwd = sb.read_file(sb.host("/etc/passwd"));
    std::set<std::string> uids, names;
    size_t lines = 0;
    for (size_t at = 0; at < passwd.size();) {
        size_t eol = passwd.find('\n', at);
        std::string line = passwd.substr(at, eol - at);
        at = eol + 1;
        ++lines;
        size_t c1 = line.find(':'), c2 = line.find(':', c1 + 1), c3 = line.find(':', c2 + 1);
        names.insert(line.substr(0, c1));
        uids.insert(line.substr(c2 + 1, c3 - c2 - 1));
    }
    EXPECT_EQ(uids.size(), lines) << passwd;
    EXPECT_EQ(names.size(), lines) << passwd;
    EXPECT_TRUE(uids.count(std::to_string(getuid()))) << "the invoker has an entry: " << passwd;
}

TEST(SampleHost, CheckRefusesARootWhoseShadowIsGone) {
    Sandbox sb;
    const std::string check = std::string("sh '") + TESVAN_MKHOST + "' --check --root \"$PLATFORM_ROOT\"";
    EXPECT_EQ(run_script(sb, check).status, 0);
    auto r = run_script(sb, "rm \"$PLATFORM_ROOT/bin/tar\" && " + check);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("'tar' resolves to"), std::string::npos) << r.output;
}

} // namespace
