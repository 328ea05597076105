// The host root keeps every host path inside it, and the account databases
// are read from the host root with line numbers and problems kept.
#include "platform/sys_path.h"
#include "platform/user_db.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <stdlib.h>

#include "tests/support/temp_dir.h"

namespace {

struct root_guard {
    explicit root_guard(const std::string &root) {
        setenv("PLATFORM_ROOT", root.c_str(), 1);
        sys_root_reset();
    }
    ~root_guard() {
        unsetenv("PLATFORM_ROOT");
        sys_root_reset();
    }
};

TEST(SysPath, NormalisesLexically) {
    struct {
        const char *in, *out;
    } cases[] = {
        {"/etc/passwd", "/etc/passwd"}, {"//etc//./passwd", "/etc/passwd"}, {"/../../etc", "/etc"},
        {"/a/b/../../..", "/"},         {"etc/group", "/etc/group"},        {"", "/"},
        {"/tcb/files/auth/r/root/", "/tcb/files/auth/r/root"},
    };
    for (auto &c : cases)
        EXPECT_EQ(sys_normalise(c.in), c.out) << c.in;
}

TEST(SysPath, PrefixesTheHostRootAndNeverLeavesIt) {
    testsupport::TempDir tmp("host_paths_test");
    const std::filesystem::path dir = tmp.path();
    root_guard g(dir.string() + "/./");
    EXPECT_EQ(sys_path("/etc/passwd"), dir.string() + "/etc/passwd");
    EXPECT_EQ(sys_path("/../../etc/shadow"), dir.string() + "/etc/shadow");
    EXPECT_EQ(sys_path("/"), dir.string());
}

TEST(SysPath, UnsetRootTouchesThePathsAsNamed) {
    unsetenv("PLATFORM_ROOT");
    sys_root_reset();
    EXPECT_EQ(sys_path("/etc/passwd"), "/etc/passwd");
}

TEST(SysPathDeathTest, RelativeRootIsRefused) {
    EXPECT_EXIT(
        {
            setenv("PLATFORM_ROOT", "relative/dir", 1);
            sys_root_reset();
            sys_path("/etc");
        },
        testing::ExitedWithCode(1), "PLATFORM_ROOT");
}

TEST(UserDb, ParsesEntriesAndReportsMalformedLines) {
    testsupport::TempDir tmp("host_paths_test");
    const std::filesystem::path dir = tmp.path();
    std::filesystem::create_directories(dir / "etc");
    std::ofstream(dir / "etc/passwd") << "root:x:0:0:Super User:/:/bin/sh\n"
                                         "\n"
                                         "broken:x:12\n"
                                         "big:x:4000000000:100:Big Id:/home/big:/bin/ksh\r\n"
                                         "bad:x:abc:1::/:/bin/sh\n";
    std::ofstream(dir / "etc/group") << "sys:x:3:root,bin,,adm\nodd:x:\n";
    root_guard g(dir.string());

    std::vector<passwd_entry> users;
    std::vector<db_problem> problems;
    ASSERT_TRUE(pw_read_file(sys_path("/etc/passwd"), users, &problems));
    ASSERT_EQ(users.size(), 2u);
    EXPECT_EQ(users[1].uid.value, 4000000000u) << "ids are full width";
    EXPECT_EQ(users[1].shell, "/bin/ksh");
    EXPECT_EQ(users[1].line, 4);
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_EQ(problems[0].line, 3);
    EXPECT_EQ(problems[1].line, 5);

    auto root = pw_by_uid(0);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->home, "/");
    EXPECT_FALSE(pw_by_name("nobody-here"));

    auto sys = gr_by_name("sys");
    ASSERT_TRUE(sys);
    EXPECT_EQ(sys->members, (std::vector<std::string>{"root", "bin", "adm"}));
    EXPECT_FALSE(gr_by_gid(99));
}

} // namespace
