// The real user's data read at start-up, from the host's password file.
#include "framework/app_start.h"
#include "platform/sys_path.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

TEST(ApUser, ReadsTheRealUserFromTheHostPasswordFile) {
    testsupport::TempDir tmp("apuser");
    const std::string root = tmp.path();
    fs::create_directories(root + "/etc");
    std::string uid = std::to_string(getuid());
    // The home is a host path: it lies under the root and cannot climb out.
    struct Case {
        const char *home;
        // The third case traces the clean-up: ".." at the top stays at the root, the double slash
        // collapses and the final "." drops, so "/../home//op/." becomes "/home/op" under the
        // root.
        std::string want;
    } cases[] = {{"/", root + "/./"}, {"/home/op", root + "/home/op"}, {"/../home//op/.", root + "/home/op"}};
    setenv("PLATFORM_ROOT", root.c_str(), 1);
    // HOME differs from every home in the password file, so the checks can tell which fields come
    // from the entry and which from the environment.
    setenv("HOME", "/from/env", 1);
    unsetenv("QVPATH");
    unsetenv("ZUBLIB");
    for (const Case &c : cases) {
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // on disk before it is read.
        std::ofstream(root + "/etc/passwd")
            << "other:x:1:1::/x:/bin/sh\nop:x:" << uid << ":0::" << c.home << ":/bin/sh\n";
        sys_root_reset();
        ASSERT_TRUE(ap_read_user());
        EXPECT_EQ(ap_user.login, "op");
        EXPECT_EQ(ap_user.home, c.want) << c.home;
        EXPECT_EQ(ap_user.qvpath, "/from/env") << "QVPATH defaults to HOME";
        EXPECT_EQ(ap_user.zublib, "/usr/lib/zub");
    }
    // With no entry for the real uid left, the read has to report failure.
    std::ofstream(root + "/etc/passwd") << "other:x:1:1::/x:/bin/sh\n";
    sys_root_reset();
    EXPECT_FALSE(ap_read_user());
    unsetenv("PLATFORM_ROOT");
    sys_root_reset();
}
