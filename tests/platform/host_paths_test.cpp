// The host root keeps every host path inside it; commands and tool arguments
// are re-rooted unless they are this machine's own; children get a clean
// environment that still sees the same host.
#include "platform/clean_env.h"
#include "platform/exec_path.h"
#include "platform/sys_path.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/platform/host_root.h"

namespace {

TEST(SysPath, NormalisesLexically) {
    struct {
        const char *in, *out;
    } cases[] = {
        {"/etc/passwd", "/etc/passwd"},
        {"//etc//./passwd", "/etc/passwd"},
        {"/../../etc", "/etc"},
        {"/a/b/../../..", "/"},
        {"etc/group", "/etc/group"},
        {"", "/"},
        {"/tcb/files/auth/r/root/", "/tcb/files/auth/r/root"},
    };
    // Nothing on disk is consulted. In "/a/b/../../.." the third ".." has nothing left to remove
    // and the result stays "/". A relative or empty path is taken from the root.
    for (auto &c : cases)
        EXPECT_EQ(sys_normalise(c.in), c.out) << c.in;
}

TEST(SysPath, UnderARootEveryHostPathStaysInside) {
    HostRoot root;
    const std::string r = root.path();
    struct {
        const char *host;
        std::string real;
    } cases[] = {
        {"/etc/passwd", r + "/etc/passwd"},
        {"/../etc/passwd", r + "/etc/passwd"},
        {"//a/./b", r + "/a/b"},
        {"/", r},
        {"relative/file", "relative/file"}, // a path typed by a person: the working directory's
    };
    // The path is normalised before the root is put in front; joined first, the ".." of
    // "/../etc/passwd" would step out of the root. The host's "/" gives the root without a
    // trailing slash.
    for (auto &c : cases)
        EXPECT_EQ(sys_path(c.host), c.real) << c.host;
    EXPECT_EQ(host_path_of(r + "/etc/group"), "/etc/group");
    EXPECT_EQ(host_path_of(r), "/");
    // Matching the leading characters is not enough: the root must be followed by a slash or by
    // the end of the path.
    EXPECT_EQ(host_path_of(r + "x/etc"), r + "x/etc") << "a sibling of the root is not inside it";
}

TEST(SysPath, RootIsResolvedThroughLinks) {
    HostRoot real;
    testsupport::TempDir links("platform-test");
    std::string link = links.file("root");
    ASSERT_EQ(symlink(real.path().c_str(), link.c_str()), 0);
    // The link and the trailing "/./" make this text differ from the real path, so the checks pass
    // only if both are resolved. The destructor of "real" unsets the variable again.
    setenv("PLATFORM_ROOT", (link + "/./").c_str(), 1);
    sys_root_reset();
    EXPECT_EQ(sys_root(), real.path());
    EXPECT_EQ(sys_path("/etc"), real.path() + "/etc");
}

TEST(SysPath, UnsetRootTouchesThePathsAsNamed) {
    unsetenv("PLATFORM_ROOT");
    sys_root_reset();
    // Paths are normalised even when no root is set.
    EXPECT_EQ(sys_path("/etc/../etc/passwd"), "/etc/passwd");
    EXPECT_EQ(exec_path("/tcb/bin/auditcmd"), "/tcb/bin/auditcmd");
}

TEST(SysPathDeathTest, UnusableRootIsRefused) {
    // EXPECT_EXIT runs its block in a child process, so the bad root does not reach this one. The
    // child must exit with 1 and mention the variable on standard error.
    for (const char *bad : {"relative/dir", "/no/such/directory/here"})
        EXPECT_EXIT(
            {
                setenv("PLATFORM_ROOT", bad, 1);
                sys_root_reset();
                sys_path("/etc");
            },
            testing::ExitedWithCode(1), "PLATFORM_ROOT")
            << bad;
}

TEST(ExecPath, MachinePathsStayAndHostCommandsAreReRooted) {
    HostRoot root;
    const std::string r = root.path();
    struct {
        const char *path;
        std::string want;
    } cases[] = {
        {"/bin/sh", "/bin/sh"},
        {"/usr/bin/more", "/usr/bin/more"},
        {"/bin/cat", "/bin/cat"},
        {"/dev/null", "/dev/null"},
        {"/tmp/tesvan123456", "/tmp/tesvan123456"},
        {"/tcb/bin/auditcmd", r + "/tcb/bin/auditcmd"},
        {"/bin/cpio", r + "/bin/cpio"},
        {"/etc/mount", r + "/etc/mount"},
        {"/tmpfoo", r + "/tmpfoo"},
        {"lpstat", "lpstat"},
    };
    // Under /bin the choice goes by command: sh and cat stay while cpio is re-rooted. Under /tmp
    // it goes by directory, and /tmpfoo is not inside it. A bare name such as lpstat is left as it
    // is.
    for (auto &c : cases)
        EXPECT_EQ(exec_path(c.path), c.want) << c.path;
    EXPECT_EQ(tool_arg("/usr/adm/messages"), r + "/usr/adm/messages");
    EXPECT_EQ(tool_arg("/tmp/list"), "/tmp/list");
}

TEST(CleanEnvironment, HostPathAndOnlyTheNamedVariables) {
    HostRoot root;
    setenv("TZ", "UTC", 1);
    // An unset variable must be left out, not passed on as empty, so no HZ entry is expected.
    unsetenv("HZ");
    setenv("LANG", "C", 1);
    setenv("SECRET", "x", 1);
    auto env = clean_environment();
    unsetenv("SECRET");
    std::vector<std::string> want = {"IFS= \t\n", "PATH=" + root.path() + "/bin:" + root.path() + "/usr/bin",
                                     "TZ=UTC", "LANG=C", "PLATFORM_ROOT=" + root.path()};
    // Comparing vectors checks the order of the entries too, and any further variable would make
    // the test fail.
    EXPECT_EQ(env, want);
}

} // namespace
