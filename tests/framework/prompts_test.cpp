// The prompt file: only lines ended by a newline are prompts; a missing one
// shows its number.
#include "framework/prompts.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>

namespace {

FILE *file_with(const std::string &content) {
    FILE *fp = std::tmpfile();
    std::fwrite(content.data(), 1, content.size(), fp);
    // Without the rewind the loader would start reading at the end of the content.
    std::rewind(fp);
    return fp;
}

} // namespace

TEST(Prompts, LoadCountsOnlyEndedLines) {
    ASSERT_EQ(prompts_load(file_with("a\nb\n")), 1);
    EXPECT_EQ(prompt_count(), 2);
    EXPECT_STREQ(prompt_text(0), "a");
    EXPECT_STREQ(prompt_text(1), "b");
    EXPECT_STREQ(prompt_text(2), "2");
    EXPECT_STREQ(prompt_text(-1), "-1");

    // A new load replaces the old prompts: "b" has no newline, so the count falls from 2 to 1 and
    // index 1 shows its number.
    ASSERT_EQ(prompts_load(file_with("a\nb")), 1);
    EXPECT_EQ(prompt_count(), 1);
    EXPECT_STREQ(prompt_text(1), "1");

    // Empty lines count as prompts, which keeps the later ones at their line's index.
    ASSERT_EQ(prompts_load(file_with("\n\nthird\n")), 1);
    EXPECT_STREQ(prompt_text(1), "");
    EXPECT_STREQ(prompt_text(2), "third");
}

TEST(Prompts, EmptyOrMissingFilesFail) {
    EXPECT_EQ(prompts_load(nullptr), 0);
    EXPECT_EQ(prompts_load(file_with("")), 0);
}

TEST(Prompts, NumbersOfAnySizeFitTheirBuffer) {
    // The longest int in decimal: 11 characters with the sign, plus the terminating null.
    EXPECT_STREQ(prompt_text(INT_MIN), "-2147483648");
    EXPECT_STREQ(prompt_text(1234567890), "1234567890");
}
