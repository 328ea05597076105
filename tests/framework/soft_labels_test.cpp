// Label texts without a terminal: numbers outside 1 to 8, the 8-character
// limit, and the save and restore of a whole set.
#include "framework/soft_labels.h"

#include <gtest/gtest.h>

#include <string>

TEST(SoftLabelTexts, NumbersOutsideTheRangeChangeNothingAndTextsAreCut) {
    fkey_set_label(0, "zero");
    fkey_set_label(9, "nine");
    EXPECT_STREQ(fkey_label(0), "");
    EXPECT_STREQ(fkey_label(9), "");
    fkey_set_label(1, "Choices12345");
    EXPECT_STREQ(fkey_label(1), "Choices1");
    fkey_set_label(2, nullptr);
    EXPECT_STREQ(fkey_label(2), "");

    char saved[fkey_count][fkey_width + 1];
    fkey_set_label(8, "Accept");
    fkey_save(saved);
    EXPECT_STREQ(saved[0], "Choices1");
    EXPECT_STREQ(saved[7], "Accept");
    fkey_set_label(1, "Other");
    fkey_set_label(8, "");
    fkey_restore(saved);
    EXPECT_STREQ(fkey_label(1), "Choices1");
    EXPECT_STREQ(fkey_label(8), "Accept");
    for (int n = 1; n <= 8; ++n)
        fkey_set_label(n, nullptr);
}
