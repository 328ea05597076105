// Framed windows: the frame is found through the inner window, titles and the
// scroll bar land where the formulas say, line insertion keeps the border,
// and freeing works although the outer window has a sub-window.
#include "framework/windows.h"

#include "tests/framework/offscreen.h"

#include <gtest/gtest.h>

// The size and position given to pp_new are those of the frame. The inner window is two rows and
// two columns smaller and starts one cell further in, so 3 rows by 10 columns at (2, 4) leaves 1
// by 8 at (3, 5). Two rows or two columns would leave nothing inside and are refused, as is a
// negative position.
TEST(FramedWindows, SizesAndRefusals) {
    offscreen scr;
    ASSERT_NE(scr.sp, nullptr);
    EXPECT_EQ(pp_new(2, 10, 0, 0), nullptr);
    EXPECT_EQ(pp_new(5, 2, 0, 0), nullptr);
    EXPECT_EQ(pp_new(5, 10, -1, 0), nullptr);
    EXPECT_EQ(pp_new(5, 10, 0, -1), nullptr);
    WINDOW *w = pp_new(3, 10, 2, 4);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(getmaxy(w), 1);
    EXPECT_EQ(getmaxx(w), 8);
    // The caller holds only the inner window. The frame is its curses parent, and its cells are
    // addressed from the frame's own corner.
    WINDOW *outer = wgetparent(w);
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(getbegy(w), 3);
    EXPECT_EQ(getbegx(w), 5);
    EXPECT_EQ(cell_char(outer, 0, 0), acs_char(ACS_ULCORNER));
    EXPECT_EQ(cell_char(outer, 0, 9), acs_char(ACS_URCORNER));
    EXPECT_EQ(cell_char(outer, 1, 0), acs_char(ACS_VLINE));
    EXPECT_EQ(cell_char(outer, 2, 9), acs_char(ACS_LRCORNER));
    // A line-drawing character is told from a plain letter by this attribute, since the character
    // code alone may be an ordinary one.
    EXPECT_TRUE(cell_attrs(outer, 0, 5) & A_ALTCHARSET);
    // The outer window has a sub-window; both must go.
    EXPECT_EQ(pp_free(w), OK);
    // A plain window is freed itself.
    EXPECT_EQ(pp_free(newwin(3, 3, 0, 0)), OK);
}

TEST(FramedWindows, TitleColumns) {
    // Left is always column 1, and right ends just before the corner: 20 - 4 - 1 = 15. The centred
    // values match half the free width rounded up, so 11 - 8 = 3 gives 2. A title too long for the
    // line starts at column 1, never on the corner.
    struct {
        int width, len, pos, col;
    } cases[] = {
        {20, 4, pp_left, 1},    {20, 4, pp_centre, 8}, {20, 4, pp_right, 15},
        {10, 30, pp_centre, 1}, {10, 9, pp_centre, 1}, {11, 8, pp_centre, 2},
    };
    for (auto &c : cases)
        EXPECT_EQ(pp_title_column(c.width, c.len, c.pos), c.col) << c.width << " " << c.len << " " << c.pos;
}

TEST(FramedWindows, TitlesAreWrittenOnTheBorderWithinTheCorners) {
    offscreen scr;
    WINDOW *w = pp_new(4, 12, 0, 0);
    WINDOW *outer = wgetparent(w);
    EXPECT_EQ(pp_title(w, "", pp_left), 0);
    EXPECT_EQ(pp_title(w, nullptr, pp_left), 0);
    // Nineteen characters meet ten free columns, so the text starts at column 1 and is cut before
    // the corner in column 11.
    EXPECT_EQ(pp_title(w, "a much longer title", pp_centre), 1);
    EXPECT_EQ(cell_char(outer, 0, 1), 'a');
    EXPECT_EQ(cell_char(outer, 0, 11), acs_char(ACS_URCORNER)) << "the corner stays";
    // Width 12 and length 2 put the text at 12 - 2 - 1 = 9. The line is drawn afresh first,
    // otherwise the rest of the longer title would remain to the left.
    EXPECT_EQ(pp_title(w, "ab", pp_right), 1);
    EXPECT_EQ(cell_char(outer, 0, 1), acs_char(ACS_HLINE)) << "the line was redrawn";
    EXPECT_EQ(cell_char(outer, 0, 9), 'a');
    // The bottom line is the frame's last row, 3, and uses the same columns as the top.
    EXPECT_EQ(pp_bottom_title(w, "z", pp_left), 1);
    EXPECT_EQ(cell_char(outer, 3, 1), 'z');
    EXPECT_EQ(cell_char(outer, 3, 0), acs_char(ACS_LLCORNER));
    pp_free(w);
}

TEST(FramedWindows, ScrollBarThumb) {
    EXPECT_EQ(pp_thumb_row(14, 100, 49), 6);
    EXPECT_EQ(pp_thumb_row(14, 100, 0), 1);
    EXPECT_EQ(pp_thumb_row(14, 100, 99), 12);
    // A position past the end of the list is held at the last inner row.
    EXPECT_EQ(pp_thumb_row(14, 100, 150), 12);
    EXPECT_EQ(pp_thumb_row_page(14, 12, 100, 0), 1);
    // Here the position is the first line shown. With 12 of 100 lines visible the last possible
    // one is 100 - 12 = 88, which has to reach the bottom row.
    EXPECT_EQ(pp_thumb_row_page(14, 12, 100, 88), 12);
    // All divisions are integer ones, so their order matters: 4900 / 99 is 49, 490 / 100 is 4, and
    // adding 2 gives row 6.
    EXPECT_EQ(pp_thumb_row_page(14, 12, 100, 43), (49 * 100 / 99) * 10 / 100 + 2);

    offscreen scr;
    WINDOW *w = pp_new(14, 20, 0, 0);
    WINDOW *outer = wgetparent(w);
    // A list that fits draws nothing.
    EXPECT_EQ(pp_scroll_bar(w, 12, 3), 1);
    // Rows 1 to 12 are the border between the corners, and column 19 is the frame's right edge.
    for (int y = 1; y < 13; ++y)
        EXPECT_EQ(cell_char(outer, y, 19), acs_char(ACS_VLINE));
    EXPECT_EQ(pp_scroll_bar(w, 100, 49), 1);
    EXPECT_EQ(cell_char(outer, 1, 19), acs_char(ACS_UARROW));
    EXPECT_EQ(cell_char(outer, 12, 19), acs_char(ACS_DARROW));
    // The thumb is on the row pp_thumb_row(14, 100, 49) gave above. It is one cell high, so row 5
    // is still border.
    EXPECT_EQ(cell_char(outer, 6, 19), acs_char(ACS_CKBOARD));
    EXPECT_EQ(cell_char(outer, 5, 19), acs_char(ACS_VLINE));
    // A plain window gets none.
    WINDOW *plain = newwin(5, 5, 0, 0);
    EXPECT_EQ(pp_scroll_bar(plain, 100, 3), 0);
    delwin(plain);
    pp_free(w);
}

// The frame is 5 by 8, so three rows of text fill the inner window, and inserting a line has to
// push the last one out rather than into the border.
TEST(FramedWindows, InsertAndDeleteLinesKeepTheBorder) {
    offscreen scr;
    WINDOW *w = pp_new(5, 8, 0, 0);
    WINDOW *outer = wgetparent(w);
    mvwaddstr(w, 0, 0, "one");
    wattron(w, A_STANDOUT);
    mvwaddstr(w, 1, 0, "two");
    wattroff(w, A_STANDOUT);
    mvwaddstr(w, 2, 0, "three");
    // The cursor row selects the line to insert at or delete. The column plays no part, but must
    // be the same afterwards.
    wmove(w, 1, 2);
    ASSERT_EQ(pp_insert_line(w), OK);
    EXPECT_EQ(getcury(w), 1);
    EXPECT_EQ(getcurx(w), 2);
    // The rows are now "one", blank, "two", and "three" has been dropped.
    EXPECT_EQ(cell_char(w, 1, 0), ' ');
    EXPECT_EQ(cell_char(w, 2, 0), 't');
    EXPECT_TRUE(cell_attrs(w, 2, 0) & A_STANDOUT) << "attributes move with the text";
    EXPECT_EQ(cell_char(outer, 4, 0), acs_char(ACS_LLCORNER));
    EXPECT_EQ(cell_char(outer, 3, 7), acs_char(ACS_VLINE));
    // Deleting "one" moves the blank line to row 0 and "two" to row 1. The bottom row comes in
    // empty, because the line pushed out earlier is not kept.
    wmove(w, 0, 0);
    ASSERT_EQ(pp_delete_line(w), OK);
    EXPECT_EQ(cell_char(w, 0, 0), ' ');
    EXPECT_EQ(cell_char(w, 1, 0), 't');
    EXPECT_EQ(cell_char(w, 2, 0), ' ');
    EXPECT_EQ(cell_char(outer, 4, 3), acs_char(ACS_HLINE));
    pp_free(w);
}

TEST(FramedWindows, RemovingTheScrollBarKeepsTheTitle) {
    offscreen scr;
    WINDOW *w = pp_new(8, 20, 0, 0);
    WINDOW *outer = wgetparent(w);
    // The title is drawn before the bar is removed, so redrawing the whole frame at removal would
    // wipe it out and fail the check at column 8, (20 - 4) / 2.
    pp_title(w, "List", pp_centre);
    pp_scroll_bar(w, 50, 10);
    EXPECT_EQ(pp_remove_scroll_bar(w), 1);
    for (int y = 1; y < 7; ++y)
        EXPECT_EQ(cell_char(outer, y, 19), acs_char(ACS_VLINE)) << y;
    EXPECT_EQ(cell_char(outer, 0, 8), 'L');
    EXPECT_EQ(cell_char(outer, 0, 19), acs_char(ACS_URCORNER));
    pp_free(w);
}

// ---- framed windows sized for a form ----------------------------------------

#include "framework/form_engine.h"

TEST(FramedWindows, OpenedForAFormAtAPositionOrCentred) {
    FILE *fp = std::fopen(TESVAN_FIXTURES "/form_engine/demo.form", "r");
    ASSERT_NE(fp, nullptr);
    fm_form *form = fm_load(fp, "((every"); // a layout of 16 rows, 30 columns wide
    // The form does not need its file once it is loaded. It stays with the test, which uses it for
    // several windows and frees it last.
    std::fclose(fp);
    ASSERT_NE(form, nullptr);
    {
        // The screen lives only in this block, so it is gone before the smaller one below is made.
        offscreen scr(25, 80);
        WINDOW *w = pp_open_for_form(form, 2, 5);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(getmaxy(w), 16);
        EXPECT_EQ(getmaxx(w), 30);
        // The requested position is the frame's corner. The inner window has exactly the layout's
        // 16 by 30.
        EXPECT_EQ(getbegy(wgetparent(w)), 2);
        EXPECT_EQ(getbegx(wgetparent(w)), 5);
        pp_free(w);

        // Centred: row (25 - 18) / 2, column (80 - 32) / 2, title on the top line.
        w = pp_open_centred_for_form(form, "Every", pp_left);
        ASSERT_NE(w, nullptr);
        WINDOW *outer = wgetparent(w);
        EXPECT_EQ(getmaxy(outer), 18);
        EXPECT_EQ(getmaxx(outer), 32);
        // 7 / 2 rounds down to 3.
        EXPECT_EQ(getbegy(outer), 3);
        EXPECT_EQ(getbegx(outer), 24);
        EXPECT_EQ(cell_char(outer, 0, 1), 'E');
        EXPECT_EQ(cell_char(outer, 0, 31), acs_char(ACS_URCORNER));
        pp_free(w);
        w = pp_open_centred_for_form(form, nullptr, pp_left);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(cell_char(wgetparent(w), 0, 1), acs_char(ACS_HLINE)) << "no title given";
        pp_free(w);
    }
    {
        // A form taller than the screen, and no form at all, get no window.
        offscreen small(12, 80);
        // The frame needs 16 + 2 = 18 rows and the screen has 12.
        EXPECT_EQ(pp_open_centred_for_form(form, "Every", pp_left), nullptr);
        EXPECT_EQ(pp_open_for_form(nullptr, 0, 0), nullptr);
    }
    fm_free(form);
}
