// The words of the commands the main menu runs: blanks split, typed
// patterns expand, and the task programs' argument vectors.
#include "menu/command_words.h"
#include "menu/task_launcher.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <unistd.h>

using words = std::vector<std::string>;

TEST(CommandWords, SplitAtBlanksKeepsEverythingElseInItsWord) {
    EXPECT_EQ(split_words(""), words{});
    EXPECT_EQ(split_words(" \t "), words{});
    EXPECT_EQ(split_words("vi"), words{"vi"});
    EXPECT_EQ(split_words("  a\tb  c "), (words{"a", "b", "c"}));
    // Shell characters are plain characters of a word.
    EXPECT_EQ(split_words("a;b|$c`d' \"e"), (words{"a;b|$c`d'", "\"e"}));
}

TEST(CommandWords, PatternsExpandSortedAndStayWhenNothingMatches) {
    testsupport::TempDir dir;
    for (const char *name : {"b.c", "a.c", ".hidden.c", "-rf.c", "+x.c", "z.h"})
        dir.write(name, "");
    char old[4096];
    ASSERT_TRUE(getcwd(old, sizeof old));
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    // A name that begins like an option is passed as a path.
    EXPECT_EQ(expand_patterns({"*.c"}), (words{"./+x.c", "./-rf.c", "a.c", "b.c"}));
    EXPECT_EQ(expand_patterns({".*.c", "z.?", "[ab].c"}), (words{".hidden.c", "z.h", "a.c", "b.c"}));
    EXPECT_EQ(expand_patterns({"*.none", "plain", "-f"}), (words{"*.none", "plain", "-f"}));
    ASSERT_EQ(chdir(old), 0);
}

TEST(CommandWords, TaskProgramsRunFromTheDefinitionDirectoryWithDashS) {
    EXPECT_EQ(task_program_argv("/defs", "quoril", nullptr), (words{"/defs/quoril", "-s"}));
    EXPECT_EQ(task_program_argv("/defs", "vorden", "-a quendrix"),
              (words{"/defs/vorden", "-s", "-a", "quendrix"}));
    std::vector<std::string> w = {"x", "y"};
    std::vector<const char *> argv = argv_of(w);
    ASSERT_EQ(argv.size(), 3u);
    EXPECT_STREQ(argv[1], "y");
    EXPECT_EQ(argv[2], nullptr);
}
