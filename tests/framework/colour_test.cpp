// The colour-scheme file: which lines apply, what overrides what, and the
// reports for a missing or out-of-range number.
#include "framework/colour.h"
#include "framework/messages.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Each test starts from the default colours and puts them back afterwards, so scheme lines read in
// one test cannot leak into another. The message file is loaded once for the whole suite, since
// the expected reports are built from its texts.
struct Scheme : testing::Test {
    static void SetUpTestSuite() { ASSERT_EQ(msg_load(TESVAN_FW_DIR "/libstrs"), 1); }
    void SetUp() override { col_reset_scheme(); }
    void TearDown() override { col_reset_scheme(); }

    // Reads `text` as a scheme file and returns what went to standard error.
    static std::string read(const std::string &text) {
        // The text is served from memory with its exact length, so a last line without a newline
        // reaches the reader just so. The stream is opened for reading only, which is why casting
        // away const does no harm.
        FILE *fp = fmemopen(const_cast<char *>(text.data()), text.size(), "r");
        testing::internal::CaptureStderr();
        col_read_scheme(fp, "Quendrix");
        std::fclose(fp);
        return testing::internal::GetCapturedStderr();
    }
    static std::pair<short, short> colours(int cls) {
        // The -1 values show up in a failed comparison if the call leaves the colours unset.
        short fg = -1, bg = -1;
        col_class_colours(cls, &fg, &bg);
        return {fg, bg};
    }
};

using colours_t = std::pair<short, short>;

} // namespace

TEST_F(Scheme, LinesOfTheOwnerSetTheirClass) {
    std::string err = read("# comment line\n"
                           "Quendrix.menu_window: 3 4\n"
                           "Quendrix.form_window 1 2\n"
                           "Quendrix.form_window:\t5\t6\n" // a later line wins
                           "quendrix.error_window: 1 1\n"  // owner compared with its case
                           "Other.desc_window: 4 4\n"
                           "Quendrix.no_such_window: 1 1\n"
                           "Quendrix.edit_window: 2 3"); // last line without a newline
    EXPECT_EQ(err, "");
    EXPECT_EQ(colours(menu_window), colours_t(3, 4));
    EXPECT_EQ(colours(form_window), colours_t(5, 6));
    EXPECT_EQ(colours(error_window), colours_t(5, 0)) << "default kept";
    EXPECT_EQ(colours(desc_window), colours_t(1, 0)) << "default kept";
    EXPECT_EQ(colours(edit_window), colours_t(2, 3));
    // Class numbers 0 and 12 are both refused, and the null pointers show that a refused call does
    // not write its results.
    EXPECT_FALSE(col_class_colours(0, nullptr, nullptr));
    EXPECT_FALSE(col_class_colours(12, nullptr, nullptr));
}

TEST_F(Scheme, BadNumbersAreReportedAndLeaveTheClass) {
    std::string err = read("Quendrix.menu_window: 3\n"
                           "Quendrix.date_window: 8 0\n"
                           "Quendrix.point_window: 2 x\n"
                           "Quendrix.scan_window: 1 4\n"
                           "Quendrix.scan_window: 9\n");
    // The expected reports are formatted from the loaded messages, so a change of wording does not
    // break the test; the order of arguments and the closing "\r\n" are still compared exactly.
    std::string missing = msg_get(36, 5), bad = msg_get(37, 5);
    char want[400];
    std::string expected;
    std::snprintf(want, sizeof want, missing.c_str(), "Quendrix", "menu_window", "\r\n");
    expected += want;
    std::snprintf(want, sizeof want, bad.c_str(), "8", "Quendrix", "date_window", "\r\n");
    expected += want;
    std::snprintf(want, sizeof want, bad.c_str(), "x", "Quendrix", "point_window", "\r\n");
    expected += want;
    // The line "9" is both out of range and one number short, yet only the bad number is reported:
    // the first number is checked before the second is missed.
    std::snprintf(want, sizeof want, bad.c_str(), "9", "Quendrix", "scan_window", "\r\n");
    expected += want;
    EXPECT_EQ(err, expected);
    EXPECT_EQ(colours(menu_window), colours_t(6, 0));
    EXPECT_EQ(colours(date_window), colours_t(6, 0));
    // The valid 2 in "2 x" is not applied on its own; a line sets both colours or neither.
    EXPECT_EQ(colours(point_window), colours_t(3, 0));
    EXPECT_EQ(colours(scan_window), colours_t(1, 4)) << "an earlier good line stays";
}
