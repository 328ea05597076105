// Where the alert box and its texts go, on screens where they fit and where
// they would not.
#include "shlib/alert_box.h"

#include <gtest/gtest.h>

namespace {

TEST(AlertBox, LinesSplitAtBarsAndCentredUnderTheWidestText) {
    // Two bars, the prompt the longest text (20 characters).
    alert_layout lay = alert_geometry("one|three|five5", "Press Return, please", 24, 80);
    // Eight rows are the three message lines plus five, and 25 columns are the widest text, 20,
    // plus five. On 24 by 80 that gives row (24 - 8) / 2 = 8 and column 28, half of 55 rounded up.
    EXPECT_EQ(lay.rows, 8);
    EXPECT_EQ(lay.cols, 25);
    EXPECT_EQ(lay.row, 8);
    EXPECT_EQ(lay.col, 28);
    ASSERT_EQ(lay.texts.size(), 4u);
    // Positions are relative to the box. The prompt starts at column 2, and a shorter text is
    // moved by half the difference: "one" stands at 2 + (20 - 3) / 2 = 10. Row 4 stays blank
    // between message and prompt.
    const alert_text expected[] = {
        {1, 10, "one"}, {2, 9, "three"}, {3, 9, "five5"}, {5, 2, "Press Return, please"}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(lay.texts[i].row, expected[i].row) << i;
        EXPECT_EQ(lay.texts[i].col, expected[i].col) << i;
        EXPECT_EQ(lay.texts[i].text, expected[i].text) << i;
    }
}

TEST(AlertBox, TextsWiderOrTallerThanTheScreenAreCutToFit) {
    struct row {
        std::string message, prompt;
        int lines, cols;
        std::size_t texts;
    };
    // 76 characters plus five make 81, the first width too large for 80 columns. Eight lines would
    // need 13 rows; cut to 10, the box has rows 1 to 8 inside its border, all taken by the
    // message.
    const row rows[] = {
        {std::string(80, 'm'), "ok", 24, 80, 2},
        {"short", std::string(120, 'p'), 24, 80, 2},
        {std::string(76, 'm'), "ok", 25, 80, 2},
        {"a|b|c|d|e|f|g|h", "ok", 10, 80, 8}, // the prompt's row lies outside
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.message + " / " + r.prompt);
        alert_layout lay = alert_geometry(r.message, r.prompt, r.lines, r.cols);
        EXPECT_GE(lay.row, 0);
        EXPECT_GE(lay.col, 0);
        EXPECT_LE(lay.row + lay.rows, r.lines);
        EXPECT_LE(lay.col + lay.cols, r.cols);
        EXPECT_EQ(lay.texts.size(), r.texts);
        for (const alert_text &t : lay.texts) {
            EXPECT_GE(t.row, 1);
            EXPECT_LT(t.row, lay.rows - 1);
            EXPECT_GE(t.col, 1);
            EXPECT_LE(t.col + static_cast<int>(t.text.size()), lay.cols - 1);
        }
    }
}

} // namespace
