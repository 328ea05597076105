// A terminal resized under a running screen: the framework keeps drawing at
// the size it started with, so nothing it holds goes stale; after the size
// comes back the refresh key (control-R) repaints the screen whole.  Run for
// a form, the full help screen and a menu, each shrunk and used while small.
#include "tests/support/compile_def.h"
#include "tests/support/sandbox.h"
#include "tests/support/slurp.h"
#include "tests/support/terminal.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <memory>
#include <string>

using namespace testsupport;

namespace {

const std::string programs = TESVAN_TEST_PROGRAMS;

// The screen with the digits of the information line's clock (row 3) masked,
// so a minute that turns during the test does not count as damage.
std::string steady_screen(Terminal &t) {
    std::string out;
    for (int r = 0; r < 25; ++r) {
        std::string row = t.row_text(r);
        if (r == 3)
            for (char &c : row)
                if (std::isdigit(static_cast<unsigned char>(c)))
                    c = '#';
        out += row + "\n";
    }
    return out;
}

// Shrinks the terminal, lets `use_while_small` work the screen (leaving its
// state as it was), restores the size and presses the refresh key: the
// screen must come back exactly as it was before.
void shrink_use_and_restore(Terminal &t, int rows, int cols, const std::function<void()> &use_while_small) {
    std::string before = steady_screen(t);
    t.resize(rows, cols);
    use_while_small();
    t.resize(25, 80);
    t.send("\022");
    EXPECT_TRUE(t.wait_until([&] { return steady_screen(t) == before; }, "the screen whole again"));
}

bool cursor_at(Terminal &t, int row, int col) {
    return t.wait_until([&] { return t.cursor_row() == row && t.cursor_col() == col; },
                        "cursor at " + std::to_string(row) + "," + std::to_string(col));
}

bool highlighted(Terminal &t, int row, int col, bool on) {
    return t.wait_until([&] { return t.attrs_at(row, col).reverse == on; },
                        "standout at " + std::to_string(row) + "," + std::to_string(col) +
                            (on ? " on" : " off"));
}

TEST(ResizedTerminal, FormHelpScreenAndMenuSurviveAndRepaintWhole) {
    {
        SCOPED_TRACE("form at 50x15");
        Sandbox sb;
        launch_options o;
        o.argv = {programs + "/form_demo", TESVAN_FIXTURES "/form_engine/demo.form", "((nav", "--out",
                  sb.base() + "/form_results"};
        o.env = sb.env();
        o.cwd = sb.base();
        Terminal t(o);
        // Drawn whole: the fields, the first one's description, the cursor.
        ASSERT_TRUE(t.wait_for_text("Three:"));
        ASSERT_TRUE(t.wait_for_row(16, "First"));
        ASSERT_TRUE(cursor_at(t, 0, 8));
        shrink_use_and_restore(t, 15, 50, [&] {
            t.send_key("Tab");
            ASSERT_TRUE(cursor_at(t, 1, 8));
            t.send_key("Up");
            ASSERT_TRUE(cursor_at(t, 0, 8));
        });
        EXPECT_TRUE(cursor_at(t, 0, 8));
        t.send_key("Escape");
        ASSERT_TRUE(t.wait_for_text("ended 354"));
        t.send("q");
        EXPECT_EQ(t.wait_exit_code(), 0);
        expect_no_sanitizer_report(t.stderr_text());
    }
    {
        SCOPED_TRACE("full help screen at 20x5");
        Sandbox sb;
        sb.write_file("lib/libstrs", slurp(std::string(TESVAN_FW_DIR) + "/libstrs"));
        sb.write_file("lib/help_menu", slurp(std::string(TESVAN_FW_DIR) + "/help_menu"));
        std::string help = sb.base() + "/demo.hlp", menu = sb.base() + "/demo.mnu";
        ASSERT_EQ(compile_def("helpc", TESVAN_FIXTURES "/help/demo.help", help), 0);
        ASSERT_EQ(compile_def("menuc", TESVAN_FIXTURES "/help/demo.menu", menu), 0);
        launch_options o;
        o.argv = {programs + "/help_demo"};
        o.env = sb.env(
            {{"QVLIB", sb.base() + "/lib"}, {"QVPATH", sb.home()}, {"DEMO_HELP", help}, {"DEMO_MENU", menu}});
        Terminal t(o);
        ASSERT_TRUE(t.wait_for_row(1, "Commands"));
        t.send("C");
        ASSERT_TRUE(t.wait_for_row(2, "Run nothing"));
        t.send_key("F1");
        ASSERT_TRUE(t.wait_for_text(" Running commands "));
        t.send_key("F1");
        ASSERT_TRUE(t.wait_for_row(0, "F1 for more help"));
        ASSERT_TRUE(t.wait_for_row(2, "Leave help"));
        ASSERT_TRUE(t.wait_for_row(6, "appears only in this text."));
        ASSERT_TRUE(t.wait_until([&] { return t.row_text(0).ends_with("Help"); }, "the mode window"));
        ASSERT_TRUE(highlighted(t, 1, t.row_text(1).find("Leave"), true));
        ASSERT_TRUE(highlighted(t, 1, 0, false));
        // At 20 columns the current item and the descriptions lie past the
        // right edge, where what the terminal shows is undefined until the
        // size comes back, so the moves are judged only by the repaint.
        shrink_use_and_restore(t, 5, 20, [&] {
            t.send_key("Right"); // from the last item round to the first
            t.send_key("Left");
        });
        EXPECT_TRUE(highlighted(t, 1, t.row_text(1).find("Leave"), true));
        t.send("L");
        ASSERT_TRUE(t.wait_for_row(2, "Run nothing"));
        t.send_key("Escape");
        ASSERT_TRUE(t.wait_for_row(1, "Commands"));
        t.send("Q");
        EXPECT_EQ(t.wait_exit_code(), 0);
        expect_no_sanitizer_report(t.stderr_text());
    }
    {
        SCOPED_TRACE("menu at 40x10");
        Sandbox sb;
        std::string menu = sb.base() + "/demo.bin";
        ASSERT_EQ(compile_def("menuc", TESVAN_FIXTURES "/menus/demo.menu", menu), 0);
        launch_options o;
        o.argv = {programs + "/menu_demo", menu, sb.base() + "/menu.log"};
        o.env = sb.env();
        Terminal t(o);
        ASSERT_TRUE(t.wait_for_row(1, "Open  Jump"));
        ASSERT_TRUE(t.wait_for_row(2, "Open level two"));
        ASSERT_TRUE(t.wait_for_row(0, "QuenDrix"));
        // The information line is written left to right, the clock last.
        ASSERT_TRUE(t.wait_until([&] { return t.row_text(3).size() == 80; }, "the clock on row 3"));
        ASSERT_TRUE(highlighted(t, 1, 0, true));
        shrink_use_and_restore(t, 10, 40, [&] {
            t.send_key("Right");
            ASSERT_TRUE(highlighted(t, 1, 0, false));
            t.send_key("Left");
            ASSERT_TRUE(highlighted(t, 1, 0, true));
        });
        t.send_key("Escape");
        EXPECT_EQ(t.wait_exit_code(), 0);
        expect_no_sanitizer_report(t.stderr_text());
    }
}

} // namespace
