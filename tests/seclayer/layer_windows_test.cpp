// Box placement, the window stack's depth, the status text's word limit and
// the message line's centring, on a curses screen drawn into /dev/null.
#include "seclayer/layer_windows.h"

#include <gtest/gtest.h>

#include <string>

#include "framework/windows.h"
#include "seclayer/layer_messages.h"
#include "seclayer/status_line.h"
#include "tests/framework/offscreen.h"
#include "tests/support/fresh_process.h"

namespace {

struct placed {
    int col, line, cols, lines;
};

placed place(int type, box_pair request, const box_pair *offset = nullptr) {
    box_pair pos{}, size{};
    box_dim(&pos, &size, type, request, nullptr, offset, nullptr, nullptr, nullptr);
    return {pos.cols, pos.lines, size.cols, size.lines};
}

bool operator==(const placed &a, const placed &b) {
    return a.col == b.col && a.line == b.line && a.cols == b.cols && a.lines == b.lines;
}

std::string row_of(WINDOW *w, int y) {
    std::string s;
    for (int x = 0; x < getmaxx(w); ++x)
        s += static_cast<char>(mvwinch(w, y, x) & A_CHARTEXT);
    return s;
}

} // namespace

TEST(BoxPlacement, NinePositionsOversizeOddRemainderAndNegativeOffsets) {
    if (testsupport::rerun_in_fresh_process())
        return; // windows are kept for the life of the screen
    offscreen screen(24, 80);
    ASSERT_NE(screen.sp, nullptr);
    // 80 x 24: columns have no margins; lines keep the top five and the last.
    // A 20 x 4 request gets one cell of padding on every side: 22 x 6 in an
    // area of 80 x 18 from line 5.
    const box_pair offset_neg{-3, -2};
    struct {
        int type;
        box_pair request;
        const box_pair *offset;
        placed want;
    } cases[] = {
        {0, {20, 4}, nullptr, {0, 5, 22, 6}},       {1, {20, 4}, nullptr, {29, 5, 22, 6}},
        {2, {20, 4}, nullptr, {58, 5, 22, 6}},      {3, {20, 4}, nullptr, {0, 11, 22, 6}},
        {4, {20, 4}, nullptr, {29, 11, 22, 6}},     {5, {20, 4}, nullptr, {58, 11, 22, 6}},
        {6, {20, 4}, nullptr, {0, 17, 22, 6}},      {7, {20, 4}, nullptr, {29, 17, 22, 6}},
        {8, {20, 4}, nullptr, {58, 17, 22, 6}},     {0, {100, 4}, nullptr, {0, 5, 80, 6}},
        {1, {100, 4}, nullptr, {0, 5, 80, 6}},      {2, {100, 40}, nullptr, {0, 5, 80, 18}},
        {1, {19, 0}, nullptr, {29, 5, 21, 3}}, // 59 left over: 29 on the left
        {8, {20, 4}, &offset_neg, {55, 15, 22, 6}},
    };
    for (auto &c : cases)
        EXPECT_TRUE(place(c.type, c.request, c.offset) == c.want)
            << "type " << c.type << " request " << c.request.cols << "x" << c.request.lines;
    EXPECT_EXIT(place(9, {1, 1}), testing::ExitedWithCode(3), "box_dim\\(9\\) x-cols s\\.n\\.h\\.");
}

TEST(WindowStack, DepthCountsOnlyWindowsTheStackMade) {
    if (testsupport::rerun_in_fresh_process())
        return; // windows are kept for the life of the screen
    offscreen screen(24, 80);
    ASSERT_EQ(create_dimension_windows(), 0);
    WINDOW *first = default_window(nullptr, 0), *third = default_window(nullptr, 2);
    ASSERT_TRUE(first && third);
    EXPECT_EQ(getbegy(wgetparent(third)) - getbegy(wgetparent(first)), 2);

    EXPECT_NE(push_window(nullptr, nullptr, "made"), nullptr);
    EXPECT_EQ(push_window(nullptr, first, "given"), first);
    EXPECT_EQ(window_depth(), 1);
    pop_window(0);
    EXPECT_EQ(window_depth(), 1);
    pop_window(0);
    EXPECT_EQ(window_depth(), 0);
    pp_free(first);
    pp_free(third);
}

TEST(StatusText, KeepsOnlyTheWholeWordsThatFit) {
    std::vector<std::string> words(102, std::string(9, 'a')); // 1020 characters with their blanks
    words.push_back("bbbb");
    words.push_back("c");
    std::vector<const char *> argv;
    for (auto &w : words)
        argv.push_back(w.c_str());
    argv.push_back(nullptr);
    set_status_argv(argv.data());
    ASSERT_NE(status_text(), nullptr);
    std::string text = status_text();
    EXPECT_EQ(text.size(), 1020u);
    EXPECT_EQ(text.find_first_of("bc"), std::string::npos);
    EXPECT_EQ(text.back(), ' ');
    set_status_argv(nullptr);
    EXPECT_EQ(status_text(), nullptr);
}

TEST(MessageLine, CentresWithinTheWindowAndPadsBothSides) {
    if (testsupport::rerun_in_fresh_process())
        return; // windows are kept for the life of the screen
    offscreen screen(24, 80);
    ASSERT_EQ(create_dimension_windows(), 0);
    WINDOW *line = message_window(0);
    show_message(MSG_CENTRE | MSG_NO_STATUS, "%s", std::string(80, 'w').c_str());
    EXPECT_EQ(row_of(line, 0), std::string(80, 'w'));
    show_message(MSG_CENTRE | MSG_NO_STATUS, "%s", "abc"); // 77 left over: 38 in front
    EXPECT_EQ(row_of(line, 0).find("abc"), 38u);
    EXPECT_TRUE(mvwinch(line, 0, 37) & A_STANDOUT);  // the padding in front
    EXPECT_TRUE(mvwinch(line, 0, 78) & A_STANDOUT);  // and as much behind
    EXPECT_FALSE(mvwinch(line, 0, 79) & A_STANDOUT); // the rest is plain
    show_message(MSG_PLAIN | MSG_NO_STATUS | MSG_BOTTOM, "%s", "plain");
    EXPECT_EQ(row_of(message_window(MSG_BOTTOM), 0).substr(0, 6), " plain");
    EXPECT_FALSE(mvwinch(message_window(MSG_BOTTOM), 0, 1) & A_STANDOUT);
}
