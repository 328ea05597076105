// Framed windows at a real terminal, where the screen's edges are: a frame
// as wide as the screen keeps its right border, one in the screen's last row
// keeps its bottom-right corner, and the border survives a scroll bar,
// titles and an erase and redraw.
#include "tests/support/sandbox.h"
#include "tests/support/terminal.h"

#include <gtest/gtest.h>

using namespace testsupport;

namespace {

const std::string demo = std::string(TESVAN_TEST_PROGRAMS) + "/frame_demo";

struct frame {
    int rows, cols, row, col;
};

std::string describe(const frame &f) {
    return std::to_string(f.rows) + "x" + std::to_string(f.cols) + " at " + std::to_string(f.row) + "," +
           std::to_string(f.col);
}

// The border cells that do not hold what a border holds there, as
// "row,col=char".  With `thumb` (a screen row) the right border is a scroll
// bar: the up arrow below the top corner, the down arrow above the bottom
// one (the terminal's own, or curses' "^" and "v" without them) and the
// checker board at the thumb's row.
std::string border_faults(Terminal &t, const frame &f, int thumb = -1) {
    std::string faults;
    auto expect = [&](int y, int x, std::initializer_list<const char *> want) {
        std::string got = t.char_at(y, x);
        for (const char *w : want)
            if (got == w)
                return;
        faults += " " + std::to_string(y) + "," + std::to_string(x) + "=" + got;
    };
    int top = f.row, bottom = f.row + f.rows - 1, left = f.col, right = f.col + f.cols - 1;
    expect(top, left, {"\u250c"});
    expect(top, right, {"\u2510"});
    expect(bottom, left, {"\u2514"});
    expect(bottom, right, {"\u2518"});
    for (int x = left + 1; x < right; ++x) {
        expect(top, x, {"\u2500"});
        expect(bottom, x, {"\u2500"});
    }
    for (int y = top + 1; y < bottom; ++y) {
        expect(y, left, {"\u2502"});
        if (thumb < 0)
            expect(y, right, {"\u2502"});
        else if (y == thumb)
            expect(y, right, {"\u2592"});
        else if (y == top + 1)
            expect(y, right, {"\u2191", "^"});
        else if (y == bottom - 1)
            expect(y, right, {"\u2193", "v"});
        else
            expect(y, right, {"\u2502"});
    }
    return faults;
}

bool wait_border(Terminal &t, const frame &f, int thumb = -1) {
    std::string last;
    bool ok = t.wait_until(
        [&] {
            last = border_faults(t, f, thumb);
            return last.empty();
        },
        "an intact border for " + describe(f));
    if (!ok)
        ADD_FAILURE() << describe(f) << ": wrong cells" << last;
    return ok;
}

} // namespace

TEST(FrameAtScreenEdges, BorderStaysWholeThroughScrollBarTitlesAndRedraw) {
    const frame cases[] = {
        {25, 80, 0, 0},  // the whole screen: the corner is the screen's last cell
        {10, 80, 3, 0},  // full width, clear of the last row
        {6, 40, 19, 40}, // the right half of the last rows
    };
    for (const frame &f : cases) {
        SCOPED_TRACE(describe(f));
        Sandbox sb;
        launch_options o;
        o.argv = {demo, std::to_string(f.rows), std::to_string(f.cols), std::to_string(f.row),
                  std::to_string(f.col)};
        o.env = sb.env();
        Terminal t(o);
        ASSERT_TRUE(t.wait_for_row(f.row + 1, "frame ready"));
        wait_border(t, f);

        t.send("s");
        ASSERT_TRUE(t.wait_for_text("scroll bar"));
        // The thumb of line 49 of 100, and the arrows at either end.
        wait_border(t, f, f.row + (49 * 100 / 99) * (f.rows - 4) / 100 + 2);

        t.send("t");
        ASSERT_TRUE(t.wait_for_text("titles"));
        // Both titles end one cell short of the right corners, which stay.
        auto ends_with = [&](int row, const std::string &tail) {
            return t.wait_until(
                [&] {
                    std::string r = t.row_text(row);
                    return r.size() >= tail.size() &&
                           r.compare(r.size() - tail.size(), tail.size(), tail) == 0;
                },
                "row " + std::to_string(row) + " ending with " + tail);
        };
        EXPECT_TRUE(ends_with(f.row, "Top\u2510"));
        EXPECT_TRUE(ends_with(f.row + f.rows - 1, "Bottom\u2518"));

        t.send("e");
        ASSERT_TRUE(t.wait_for_text("redrawn"));
        wait_border(t, f);

        t.send("q");
        EXPECT_EQ(t.wait_exit_code(), 0);
    }
}
