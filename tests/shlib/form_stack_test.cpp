// The form-window stack on a screen that draws nowhere: which window each
// level runs in, when a level is reused, kept or closed, and that no window
// leaves the screen.
#include "shlib/form_stack.h"
#include "shlib/std_windows.h"

#include "framework/form_file.h"
#include "framework/keys.h"
#include "framework/windows.h"
#include "tests/framework/offscreen.h"
#include "tests/support/fresh_process.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

struct place {
    int row, col, rows, cols;
    bool operator==(const place &) const = default;
};

place outer_of(WINDOW *inner) {
    WINDOW *outer = wgetparent(inner);
    place p;
    getbegyx(outer, p.row, p.col);
    getmaxyx(outer, p.rows, p.cols);
    return p;
}

class FormStack : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string path = dir.write("t.form", "((one\nA=TEXT,Text\n*\n  Text: [     ]\n*\nA\n))\n");
        std::FILE *fp = std::fopen(path.c_str(), "r");
        form = fm_load(fp, "((one");
        std::fclose(fp);
        openflist_win();
    }
    void TearDown() override {
        close_form_levels(form_depth());
        close_std_windows();
        fm_free(form);
    }
    // Runs the form as the user would accept it at once.
    int run(const char *title) {
        unget_key(FK_RETURN);
        return process_form(form, title);
    }
    place top() {
        form_level level;
        EXPECT_TRUE(current_form_level(&level));
        return outer_of(level.win);
    }
    offscreen screen{25, 80};
    testsupport::TempDir dir;
    fm_form *form = nullptr;
};

TEST_F(FormStack, KeptLevelsAreReusedByTitleAndOtherTitlesOpenLower) {
    if (testsupport::rerun_in_fresh_process())
        return; // windows are kept for the life of the screen
    set_form_keep(1);
    EXPECT_EQ(run(" Main "), FK_RETURN);
    ASSERT_EQ(form_depth(), 1);
    form_level level0;
    ASSERT_TRUE(current_form_level(&level0));
    EXPECT_EQ(level0.win, std_win.form);
    EXPECT_EQ(level0.title, " Main ");

    set_form_keep(1);
    set_form_offset(2);
    run(" Inner ");
    ASSERT_EQ(form_depth(), 2);
    EXPECT_EQ(top(), (place{7, 2, 17, 78}));
    form_level inner;
    ASSERT_TRUE(current_form_level(&inner));

    // The same title again: the same window, nothing pushed, and the
    // one-shot settings are not consumed by it.
    set_form_offset(1);
    run(" Inner ");
    form_level again;
    ASSERT_TRUE(current_form_level(&again));
    EXPECT_EQ(form_depth(), 2);
    EXPECT_EQ(again.win, inner.win);

    // Another title pushes a window at the pending offset and, not kept,
    // closes it again.
    run(" Other ");
    EXPECT_EQ(form_depth(), 2);

    // An offset outside 0 to 5 is 0.
    set_form_keep(1);
    set_form_offset(7);
    run(" Seven ");
    EXPECT_EQ(form_depth(), 3);
    EXPECT_EQ(top(), (place{5, 0, 17, 80}));

    close_form_levels(3);
    EXPECT_EQ(form_depth(), 0);
    // Level 0's window is the main form window, which stays.
    set_form_keep(1);
    run(" Main ");
    ASSERT_TRUE(current_form_level(&level0));
    EXPECT_EQ(level0.win, std_win.form);
    close_form_levels(1);
    EXPECT_EQ(form_depth(), 0);
}

TEST_F(FormStack, OffsetsThatWouldLeaveTheScreenAreLowered) {
    if (testsupport::rerun_in_fresh_process())
        return; // windows are kept for the life of the screen
    set_form_keep(1);
    run(" Main ");
    for (int offset : {3, 5}) {
        SCOPED_TRACE(offset);
        set_form_keep(1);
        set_form_offset(offset);
        run(" Deep ");
        // 25 lines: a 17-row window below row 5 fits at offset 3 at most.
        EXPECT_EQ(top(), (place{8, 3, 17, 77}));
        close_form_levels(1);
    }
    EXPECT_EQ(form_depth(), 1);
}

TEST(PopupGeometry, SizeAndPlace) {
    if (testsupport::rerun_in_fresh_process())
        return; // windows are kept for the life of the screen
    offscreen screen{24, 80};
    struct row {
        int items, widest, place;
        popup_place expected;
    };
    const row rows[] = {
        {0, 5, 50, {15, 6, 33, 9}},  {10, 78, 50, {80, 12, 0, 6}}, {11, 79, 50, {80, 12, 0, 6}},
        {9, 78, 50, {80, 11, 0, 6}}, {3, 20, 30, {22, 6, 58, 17}}, {40, 10, 30, {15, 12, 65, 11}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(std::to_string(r.items) + " items, widest " + std::to_string(r.widest));
        popup_place p = popup_geometry(r.items, r.widest, r.place);
        EXPECT_EQ(p.width, r.expected.width);
        EXPECT_EQ(p.height, r.expected.height);
        EXPECT_EQ(p.col, r.expected.col);
        EXPECT_EQ(p.row, r.expected.row);
    }
}

} // namespace
