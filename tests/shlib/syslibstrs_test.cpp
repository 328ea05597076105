// The library message file and the fatal report that prints from it.
#include "shlib/fatal_error.h"
#include "shlib/syslibstrs.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

using testsupport::TempDir;

namespace {

// Writes message files into a temporary directory, loads them with read_syslibstrs and looks
// messages up by number. The loaded table belongs to the library and outlives the call, so each
// test loads what it needs before looking anything up. The FatalError fixture loads a table with
// recognisable texts at the positions that fatal_error uses, and its death tests match the report
// printed from them.
int load(const TempDir &dir, const std::string &content) {
    return read_syslibstrs(std::fopen(dir.write("syslibstrs", content).c_str(), "r"));
}

TEST(Syslibstrs, LinesBecomeMessagesAndATailWithoutNewlineDoesNot) {
    struct row {
        const char *content;
        int loaded;
        std::vector<std::string> messages;
    };
    const row rows[] = {
        {"zero\none\ntail", 1, {"zero", "one"}},
        {"a\n\nc\n", 1, {"a", "", "c"}},
        {"\n", 1, {""}},
        {"", 0, {}},
        {"no newline at all", 0, {}},
    };
    TempDir dir;
    for (const row &r : rows) {
        SCOPED_TRACE(r.content);
        // A known file first, so a refused one must leave it in place.
        ASSERT_EQ(load(dir, "kept\n"), 1);
        EXPECT_EQ(load(dir, r.content), r.loaded);
        if (!r.loaded) {
            EXPECT_EQ(syslibstr_count(), 1);
            EXPECT_STREQ(get_syslibstr(0), "kept");
            continue;
        }
        // The count is settled before the texts are compared; a lone "\n" is one empty message,
        // not an empty file.
        ASSERT_EQ(syslibstr_count(), static_cast<int>(r.messages.size()));
        for (std::size_t i = 0; i < r.messages.size(); ++i)
            EXPECT_EQ(get_syslibstr(static_cast<int>(i)), r.messages[i]);
    }
    // fopen returns null for a file it cannot open, so load results can be passed straight in and
    // give 0.
    EXPECT_EQ(read_syslibstrs(nullptr), 0);
}

TEST(Syslibstrs, NumbersOutsideTheFileGiveTheFixedText) {
    TempDir dir;
    ASSERT_EQ(load(dir, "zero\none\n"), 1);
    // Two messages are loaded as numbers 0 and 1, so -1 and 2 are the nearest numbers outside on
    // either side.
    for (int n : {-1, 2, 1000}) {
        EXPECT_STREQ(get_syslibstr(n), " Oops: bad prompt define") << n;
        EXPECT_EQ(find_syslibstr(n), nullptr) << n;
    }
}

// The staged file must hold every message the library uses, with the
// copy-failure message carrying exactly one %s.
TEST(Syslibstrs, StagedFileHoldsEveryRole) {
    ASSERT_EQ(read_syslibstrs(std::fopen(TESVAN_DEF_DIR "/syslibstrs", "r")), 1);
    EXPECT_EQ(syslibstr_count(), 35);
    std::string copy_failed = get_syslibstr(20);
    EXPECT_NE(copy_failed.find("%s"), std::string::npos);
    // If the first and the last percent sign are at the same place there is only one, so no second
    // conversion can ask for an argument.
    EXPECT_EQ(copy_failed.find('%'), copy_failed.rfind('%'));
    for (int n = 0; n < 35; ++n)
        EXPECT_LE(std::string(get_syslibstr(n)).size(), 75u) << n;
}

class FatalError : public ::testing::Test {
  protected:
    void SetUp() override {
        // The position is the message number, counted from 0: "Window" is 3, "Error file" 13 and
        // "Application menus" 21. The rows below reach them with classes 0, 10 and 11, so
        // inserting a line here shifts the expected texts.
        ASSERT_EQ(load(dir, "m0\nm1\nm2\nWindow\nMemory\nm5\nm6\nm7\nm8\nm9\nm10\nm11\nm12\nError file\n"
                            "m14\nm15\nm16\nm17\nm18\nm19\nm20\nApplication menus\n"),
                  1);
    }
    TempDir dir;
};

TEST_F(FatalError, ClassMessageRoutineAndTheErrorCurrentOnEntry) {
    struct row {
        int cls;
        const char *expected;
    };
    const row rows[] = {
        {0, "^Window\\.\\.\\.\troutine: main\\(\\)\n\tNo such file or directory\n$"},
        {10, "^Error file\\.\\.\\.\troutine: main\\(\\)\n\tNo such file or directory\n$"},
        {11, "^Application menus\\.\\.\\.\troutine: main\\(\\)\n\tNo such file or directory\n$"},
        {12, "^\\.\\.\\.\troutine: main\\(\\)\n\tNo such file or directory\n$"},
        {-1, "^\\.\\.\\.\troutine: main\\(\\)\n\tNo such file or directory\n$"},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.cls);
        // The statement runs in a child process, so the exit does not end the test run. errno is
        // set directly before the call so that nothing in between can overwrite it.
        EXPECT_EXIT(
            {
                errno = ENOENT;
                fatal_error(r.cls, "main()");
            },
            ::testing::ExitedWithCode(1), r.expected);
    }
}

} // namespace
