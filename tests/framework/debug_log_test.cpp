// The debug log is only ever a regular file: never written through a
// symbolic link, never a FIFO or device, created private to the user.
#include "framework/debug_log.h"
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
