// Every directory a program can export as QVLIB holds the framework's own
// files: the message strings of the right version and the help screen's menu.
#include "framework/lib_path.h"
#include "framework/messages.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

TEST(StagedTree, EveryLibraryDirectoryHoldsTheFrameworkFiles) {
    for (const char *dir : {TESVAN_FW_DIR, TESVAN_DEF_DIR}) {
        SCOPED_TRACE(dir);
        std::string found;
        ASSERT_EQ(path_find("", dir, "libstrs", found), 1);
        int count = 0;
        char **lines = msg_load_lines(found.c_str(), &count);
        ASSERT_NE(lines, nullptr);
        int section5 = count > 5 ? std::atoi(lines[5]) : -1;
        ASSERT_GT(section5, 5);
        ASSERT_LT(section5 + 35, count);
        EXPECT_STREQ(lines[section5 + 35], "2.0.a");
        msg_free_lines(lines);

        ASSERT_EQ(path_find("", dir, "help_menu", found), 1);
    }
}
