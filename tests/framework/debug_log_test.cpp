// The debug log is only ever a regular file: never written through a
// symbolic link, never a FIFO or device, created private to the user, and
// never a file someone else left under its name or one with another link.
#include "framework/debug_log.h"
#include "tests/support/raised_ids.h"
#include "tests/support/slurp.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;
using testsupport::slurp;

TEST(DebugLog, OpensOnlyRegularFilesWithoutFollowingLinks) {
    testsupport::TempDir tmp("dbgtest");
    const std::string dir = tmp.path();
    std::string target = dir + "/target", link = dir + "/link", fifo = dir + "/fifo";
    std::ofstream(target) << "keep me\n";
    fs::create_symlink(target, link);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

    EXPECT_EQ(dbg_open(link.c_str()), 0);
    EXPECT_EQ(dbg_open(fifo.c_str()), 0) << "and it does not block";
    EXPECT_EQ(dbg_open(dir.c_str()), 0);
    EXPECT_EQ(slurp(target), "keep me\n");

    std::string log = dir + "/log";
    ASSERT_EQ(dbg_open(log.c_str()), 1);
    dbg_printf("value <%d>\n", 7);
    EXPECT_EQ(slurp(log), "value <7>\n") << "flushed after every write";
    struct stat st;
    ASSERT_EQ(stat(log.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    dbg_close();

    // An existing regular file is emptied on first use.
    ASSERT_EQ(dbg_open(target.c_str()), 1);
    dbg_printf("new\n");
    dbg_close();
    EXPECT_EQ(slurp(target), "new\n");
}

TEST(DebugLog, NeverWritesAFileSomeoneElseLeftThere) {
    if (!testsupport::can_switch_ids())
        GTEST_SKIP() << "needs root to give files to another user";
    testsupport::TempDir tmp("dbgtest");
    const std::string dir = tmp.path();
    ASSERT_EQ(chmod(dir.c_str(), 01777), 0); // a shared sticky directory
    std::string foreign = tmp.write("foreign", "theirs\n", 0666);
    ASSERT_EQ(chown(foreign.c_str(), testsupport::plain_uid, testsupport::plain_gid), 0);
    std::string linked = tmp.write("linked", "mine\n", 0600);
    fs::create_hard_link(linked, dir + "/other-name");
    for (const std::string &path : {foreign, linked}) {
        EXPECT_EQ(dbg_open(path.c_str()), 0) << path;
        dbg_close();
    }
    EXPECT_EQ(slurp(foreign), "theirs\n");
    EXPECT_EQ(slurp(linked), "mine\n");

    // Under raised ids, a directory only the raised group may write takes no log.
    std::string group_dir = dir + "/group-only";
    fs::create_directory(group_dir);
    ASSERT_EQ(chmod(group_dir.c_str(), 0770), 0);
    ASSERT_EQ(chown(group_dir.c_str(), 0, testsupport::raised_gid), 0);
    std::string log = group_dir + "/debug";
    EXPECT_EQ(testsupport::run_with_raised_ids([&] { return dbg_open(log.c_str()); }), 0);
    EXPECT_FALSE(fs::exists(log));
}
