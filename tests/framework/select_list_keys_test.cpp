// The selection list at a real terminal: moves within and across columns,
// wrapping only when the list fits, page keys, marks, first-letter jumps,
// the search pop-up, cancel, the typed line and print screen over a list.
#include "tests/support/compile_def.h"
#include "tests/support/sandbox.h"
#include "tests/support/terminal.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace testsupport;

namespace {

const std::string demo = std::string(TESVAN_TEST_PROGRAMS) + "/list_demo";

struct list_demo {
    // Declared before the terminal so that it is destroyed after it: the program's directories
    // outlast the program.
    Sandbox sb;
    std::unique_ptr<Terminal> t;
    explicit list_demo(std::vector<std::string> args, std::map<std::string, std::string> env = {},
                       const std::string &term = "xterm") {
        launch_options o;
        o.term = term;
        o.argv = {demo};
        o.argv.insert(o.argv.end(), args.begin(), args.end());
        o.env = sb.env(env);
        t = std::make_unique<Terminal>(o);
        // A fatal assertion cannot be used in a constructor, so a failed start is only recorded
        // here and the test goes on.
        EXPECT_TRUE(t->wait_for_row(0, "list demo ready"));
    }
    // Sends a key and waits for the change call-back's report.
    bool key(const std::string &name, const std::string &report) {
        // A single character is sent as it is, a blank included; anything longer is taken as the
        // name of a key.
        if (name.size() == 1)
            t->send(name);
        else
            t->send_key(name);
        // Waiting for the report keeps the keys in step. The change count in it also shows that no
        // extra move happened in between.
        return t->wait_for_row(1, report);
    }
};

// A row with the frame's line-drawing characters as "|", "-" and "+" and
// the scroll bar's as "#", so columns count one a cell.
std::string plain(Terminal &t, int row) {
    std::string out;
    for (int c = 0; c < 80; ++c) {
        // A cell holds UTF-8 text, so a frame character takes several bytes. Adding one byte for
        // each cell makes the index in the result equal the screen column.
        std::string ch = t.char_at(row, c);
        if (ch == "\u2502")
            out += '|';
        else if (ch == "\u2500")
            out += '-';
        else if (ch.size() > 1)
            out += ch == "\u2592" ? '#' : '+';
        else
            out += ch;
    }
    // Expected rows can then be written without padding to 80 columns.
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

bool wait_plain(Terminal &t, int row, const std::string &text) {
    return t.wait_until([&] { return plain(t, row) == text; }, "row " + std::to_string(row) + " = " + text);
}

} // namespace

// The ten items stand in three columns of 4, 3 and 3: indexes 0 to 3, 4 to 6 and 7 to 9. The
// columns start at screen columns 3, 16 and 29, and the first item row is 4.
TEST(ListKeys, MovesWithinAndAcrossColumns) {
    list_demo d({});
    Terminal &t = *d.t;
    ASSERT_TRUE(t.wait_for_row(1, "current 0 changes 1"));
    ASSERT_TRUE(wait_plain(t, 4, "  |* item 1       bravo        delta" + std::string(17, ' ') + "|"));
    EXPECT_TRUE(t.attrs_at(4, 3).reverse);
    EXPECT_FALSE(t.attrs_at(4, 16).reverse);
    ASSERT_TRUE(d.key("Down", "current 1 changes 2"));
    ASSERT_TRUE(d.key("Down", "current 2 changes 3"));
    ASSERT_TRUE(d.key("Down", "current 3 changes 4"));
    ASSERT_TRUE(d.key("Down", "current 4 changes 5")) << "down from a column's end goes on in list order";
    // Sideways moves keep the row: 4 heads the second column and 7 the third.
    ASSERT_TRUE(d.key("Right", "current 7 changes 6"));
    ASSERT_TRUE(d.key("Left", "current 4 changes 7"));
    ASSERT_TRUE(d.key("Up", "current 3 changes 8"));
    ASSERT_TRUE(d.key("End", "current 9 changes 9"));
    ASSERT_TRUE(d.key("Down", "current 0 changes 10")) << "the list fits: down wraps";
    ASSERT_TRUE(d.key("Up", "current 9 changes 11"));
    ASSERT_TRUE(d.key("Home", "current 0 changes 12"));
    ASSERT_TRUE(d.key("PgDn", "current 3 changes 13"));
    // The report on row 1 does not prove that the list itself is redrawn, so the test waits for
    // the star before it looks at the highlight.
    ASSERT_TRUE(t.wait_until([&] { return plain(t, 7).substr(0, 11) == "  |* item 4"; }, "item 4 current"));
    EXPECT_FALSE(t.attrs_at(4, 3).reverse);
    EXPECT_TRUE(t.attrs_at(7, 3).reverse);
    t.send_key("Return");
    // The demo reports 352 after Return and 354 after Escape.
    ASSERT_TRUE(t.wait_for_row(0, "chosen 3 key 352"));
    t.send("q");
    EXPECT_EQ(t.wait_exit_code(), 0);
}

TEST(ListKeys, ALongListScrollsAndDoesNotWrap) {
    // Thirty items in one column of three rows, so the list has to scroll and gets a scroll bar.
    list_demo d({"--count", "30", "--cols", "13", "--rows", "3"});
    Terminal &t = *d.t;
    ASSERT_TRUE(t.wait_for_row(1, "current 0 changes 1"));
    ASSERT_TRUE(d.key("End", "current 29 changes 2"));
    // The scroll bar's thumb is at the bottom, over the down arrow.
    ASSERT_TRUE(wait_plain(t, 4, "  |  item 28    ^"));
    ASSERT_TRUE(wait_plain(t, 6, "  |* item 30    #"));
    // A beep leaves no report to wait for. The next one proves that nothing moved: a wrap would
    // have made its own change, and Up would then not give index 28 with count 3.
    t.send_key("Down"); // beeps: the list does not fit
    ASSERT_TRUE(d.key("Up", "current 28 changes 3"));
    ASSERT_TRUE(d.key("Home", "current 0 changes 4"));
    ASSERT_TRUE(wait_plain(t, 4, "  |* item 1     #"));
    t.send_key("Up"); // beeps
    // A page is three items, from 0 to 3, and the list scrolls just far enough to put item 4 in
    // the bottom row.
    ASSERT_TRUE(d.key("PgDn", "current 3 changes 5"));
    ASSERT_TRUE(wait_plain(t, 6, "  |* item 4     v"));
    ASSERT_TRUE(d.key("PgUp", "current 0 changes 6"));
    t.send_key("Escape");
    ASSERT_TRUE(t.wait_for_row(0, "chosen -1 key 354"));
}

TEST(ListKeys, FirstLetterJumpsAndSearch) {
    list_demo d({});
    Terminal &t = *d.t;
    ASSERT_TRUE(t.wait_for_row(1, "current 0 changes 1"));
    t.send("b"); // one item starts with b: chosen at once
    ASSERT_TRUE(t.wait_for_row(0, "chosen 4 key 352"));
    // After a choice "r" brings the list up again with the current item kept at 4, so the next
    // item with i is 5.
    t.send("r");
    ASSERT_TRUE(d.key("i", "current 5")) << "several items start with i: the next one becomes current";
    t.send("z"); // no item: a beep, nothing moves
    t.send_key("F5");
    ASSERT_TRUE(t.wait_for_text("Search"));
    ASSERT_TRUE(t.wait_for_text(" ? "));
    t.send("ITEM 9\r"); // no special characters: case folded
    ASSERT_TRUE(t.wait_for_row(1, "current 8"));
    ASSERT_TRUE(t.wait_for_gone(" ? "));
    EXPECT_TRUE(t.row_text(4).find("delta") != std::string::npos) << "the pop-up's place is drawn again";
    // Nothing on the screen changes here; the final choice of 8 shows that the search stayed on
    // its only match.
    t.send(":"); // backwards with the same pattern: the only match again
    t.send_key("F5");
    ASSERT_TRUE(t.wait_for_text(" ? ITEM 9")) << "the last pattern is offered";
    // This Escape ends only the pop-up, so the Return after it still reaches the list.
    t.send_key("Escape");
    ASSERT_TRUE(t.wait_for_gone(" ? "));
    t.send_key("Return");
    ASSERT_TRUE(t.wait_for_row(0, "chosen 8 key 352"));
}

TEST(ListKeys, MarksInMultipleSelection) {
    list_demo d({"--multi"});
    Terminal &t = *d.t;
    ASSERT_TRUE(t.wait_for_row(1, "current 0 changes 1"));
    // A blank marks the current item and moves on to the next, so two blanks mark 0 and 1 and
    // leave 2 current.
    ASSERT_TRUE(d.key(" ", "current 1 changes 2"));
    ASSERT_TRUE(d.key(" ", "current 2 changes 3"));
    ASSERT_TRUE(t.wait_until([&] { return plain(t, 5).substr(0, 5) == "  |* " && t.attrs_at(6, 3).reverse; },
                             "item 2 marked, item 3 current"));
    EXPECT_EQ(plain(t, 4).substr(0, 5), "  |* ");
    EXPECT_EQ(plain(t, 6).substr(0, 5), "  |  ");
    EXPECT_TRUE(t.attrs_at(6, 3).reverse) << "with marks, the current item has no star";
    t.send_key("Return");
    // The chosen indexes come in list order and end with -1.
    ASSERT_TRUE(t.wait_for_row(0, "marked 0 1 -1 key 352"));
    t.send("r");
    t.send_key("Return");
    // The marks are gone after the restart, but the current item is still 2.
    ASSERT_TRUE(t.wait_for_row(0, "marked 2 -1 key 352")) << "nothing marked: the current item alone";
    t.send("r");
    t.send_key("Insert"); // mark all
    t.send_key("Return");
    ASSERT_TRUE(t.wait_for_row(0, "marked 0 1 2 3 4 5 6 7 8 9 -1 key 352"));
    t.send("r");
    t.send(" ");
    t.send_key("Escape");
    // Cancelling reports no index at all, not even the closing -1, although an item was marked.
    ASSERT_TRUE(t.wait_for_row(0, "marked key 354"));
}

TEST(ListKeys, DisabledItemsAreSkipped) {
    list_demo d({"--disable", "1"});
    Terminal &t = *d.t;
    ASSERT_TRUE(t.wait_for_row(1, "current 0 changes 1"));
    // Item 1 is passed over in both directions, and the skip counts as one change.
    ASSERT_TRUE(d.key("Down", "current 2 changes 2"));
    ASSERT_TRUE(d.key("Up", "current 0 changes 3"));
}

TEST(ListKeys, TypedLineTakesPrintableKeys) {
    list_demo d({"--type"});
    Terminal &t = *d.t;
    ASSERT_TRUE(t.wait_for_row(1, "current 0 changes 1"));
    t.send("ab");
    ASSERT_TRUE(t.wait_for_row(23, "Name: ab"));
    // The first Down only leaves the typed line, so no change report is awaited; the second one
    // moves the list.
    t.send_key("Down"); // back to the list
    ASSERT_TRUE(d.key("Down", "current 1"));
    t.send("c");
    ASSERT_TRUE(t.wait_for_row(23, "Name: abc"));
    t.send_key("Return");
    // Return pressed in the typed line gives the text and -1, even though item 1 is current in the
    // list.
    ASSERT_TRUE(t.wait_for_row(0, "chosen -1 key 352 text [abc]"));
}

TEST(ListKeys, PrintScreenDumpsTheList) {
    list_demo d({});
    Terminal &t = *d.t;
    ASSERT_TRUE(t.wait_for_row(1, "current 0 changes 1"));
    std::string out = d.sb.base() + "/dump.txt";
    t.send("\035"); // print screen
    ASSERT_TRUE(t.wait_for_text("Print screen to file"));
    t.send(out + "\r");
    // The file is read only after the prompt has gone, so the dump is not looked at while the
    // command is still at work.
    ASSERT_TRUE(t.wait_for_gone("Print screen to file"));
    ASSERT_TRUE(wait_plain(t, 10, "  +" + std::string(50, '-') + "+")) << "the list is back";
    std::ifstream in(out);
    std::vector<std::string> rows;
    for (std::string line; std::getline(in, line);)
        rows.push_back(line);
    ASSERT_EQ(rows.size(), 25u);
    EXPECT_EQ(rows[3], "  +" + std::string(50, '-') + "+");
    // The highlight covers 12 cells from column 3, and its blanks turn into "_". The three blanks
    // before "bravo" lie outside it and stay blanks.
    EXPECT_EQ(rows[4].substr(0, 23), "  |*_item_1____   bravo") << "standout blanks are \"_\"";
    EXPECT_EQ(rows[4].back(), '|');
    EXPECT_EQ(rows[10], "  +" + std::string(50, '-') + "+");
    t.send_key("Escape");
    ASSERT_TRUE(t.wait_for_row(0, "chosen -1 key 354"));
}

// Curses drops standout over a colour pair on a terminal whose ncv says the
// two cannot mix: the current item must still show, in colour or without.
TEST(ListKeys, CurrentItemShowsWhereStandoutCannotMixWithColour) {
    Sandbox terminfo;
    // The compiled terminal description lives in its own directory, and TERMINFO points the demo
    // there.
    const std::string dir = terminfo.base() + "/terminfo";
    std::string err;
    ASSERT_EQ(compile_xterm_ncv(dir, &err), 0) << err;
    // One of the two runs sets QVNOCOLOR, so the highlight is checked with colour pairs and
    // without them.
    for (const char *colour : {"", "QVNOCOLOR"}) {
        SCOPED_TRACE(*colour ? "without colour" : "in colour");
        std::map<std::string, std::string> env{{"TERMINFO", dir}};
        if (*colour)
            env[colour] = "1";
        list_demo d({}, env, "xterm-ncv");
        Terminal &t = *d.t;
        ASSERT_TRUE(t.wait_for_row(1, "current 0 changes 1"));
        EXPECT_TRUE(t.wait_until([&] { return t.attrs_at(4, 3).reverse; }, "the current item highlighted"));
        ASSERT_TRUE(d.key("Down", "current 1 changes 2"));
        // Moving the highlight redraws two rows, so both are tested in one wait; a look between
        // the two updates could see both rows lit or neither.
        EXPECT_TRUE(t.wait_until([&] { return t.attrs_at(5, 3).reverse && !t.attrs_at(4, 3).reverse; },
                                 "the highlight on the next item only"));
    }
}
