// The selection list's layout: items run down the columns and the rightmost
// columns hold one item fewer; cells carry the mark and are cut to width.
// Also the single-quoted word helpers, and what a one-row move of a long
// list sends to the terminal.
#include "framework/select_list.h"

#include "tests/framework/offscreen.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

TEST(ListLayout, ColumnsRowsAndCells) {
    struct {
        int count, width, win_width;
        int col_width, columns, rows;
        std::vector<int> per_column;
    } cases[] = {
        {10, 20, 70, 23, 3, 4, {4, 3, 3}}, {9, 20, 70, 23, 3, 3, {3, 3, 3}}, {2, 20, 70, 23, 3, 1, {1, 1, 0}},
        {7, 10, 26, 13, 2, 4, {4, 3}},     {5, 100, 40, 40, 1, 5, {5}}, // the width is cut to the window
        {0, 10, 40, 13, 3, 0, {0, 0, 0}},
    };
    for (auto &c : cases) {
        list_geometry g = list_layout(c.count, c.width, c.win_width);
        EXPECT_EQ(g.col_width, c.col_width) << c.count;
        EXPECT_EQ(g.columns, c.columns) << c.count;
        EXPECT_EQ(g.rows, c.rows) << c.count;
        std::vector<int> per;
        for (int col = 0; col < g.columns; ++col)
            per.push_back(list_column_items(g, col));
        EXPECT_EQ(per, c.per_column) << c.count;
        // Every item has one cell and the cell maps back to it.
        for (int i = 0; i < c.count; ++i) {
            int r, col;
            list_cell(g, i, &r, &col);
            EXPECT_EQ(list_index_at(g, r, col), i) << c.count << " item " << i;
        }
    }
    list_geometry g = list_layout(10, 20, 70);
    int r, col;
    list_cell(g, 4, &r, &col);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(col, 1);
    list_cell(g, 9, &r, &col);
    EXPECT_EQ(r, 2);
    EXPECT_EQ(col, 2);
    EXPECT_EQ(list_index_at(g, 3, 1), -1) << "the short column has no fourth row";
}

TEST(ListLayout, CellText) {
    struct {
        const char *item;
        int col_width;
        bool marked, no_truncate;
        std::string text;
    } cases[] = {
        {"abc", 8, false, false, "  abc  "},
        {"abcdefgh", 8, true, false, "* abcde"},
        {"abcdefgh", 8, false, true, "  abcdefgh"},
        {"\1hidden", 12, false, false, "  hidden   "},
        {"", 5, false, false, "    "},
    };
    for (auto &c : cases)
        EXPECT_EQ(list_cell_text(c.item, c.col_width, c.marked, c.no_truncate), c.text) << c.item;
}

TEST(QuotedWords, QuoteAndSplit) {
    EXPECT_EQ(quote_word("it's a\\b"), "it\\'s a\\\\b");
    EXPECT_EQ(quote_word(std::string(100, 'x').c_str()).size(), 80u);
    char *w[4];
    EXPECT_EQ(split_quoted_words("'one' 'it\\'s'  'a\\\\b'", w, 4), 3);
    EXPECT_STREQ(w[0], "one");
    EXPECT_STREQ(w[1], "it's");
    EXPECT_STREQ(w[2], "a\\b");
    EXPECT_EQ(w[3], nullptr);
    for (char *p : w)
        std::free(p);
    char *two[2];
    EXPECT_EQ(split_quoted_words("'a' 'b' 'c'", two, 2), 2);
    std::free(two[0]);
    std::free(two[1]);
}

TEST(ListScroll, AOneRowMoveScrollsTheWindow) {
    // A terminal that can insert and delete lines but has no scroll region:
    // only the line scroll of the window makes a one-row move cheap.
    offscreen scr(25, 80, "C", "ansi");
    std::vector<std::string> text;
    for (int i = 0; i < 1000; ++i)
        text.push_back("entry " + std::to_string(i) + " " +
                       std::string(static_cast<size_t>(10 + i % 31), 'a' + i % 26));
    std::vector<char *> items;
    for (auto &t : text)
        items.push_back(t.data());
    items.push_back(nullptr);
    WINDOW *w = newwin(16, 80, 3, 0);
    list_state *ls = list_new(items.data(), 70, w);
    list_set_scroll_bar(ls, 0);
    list_show(ls);
    for (int i = 0; i < 16; ++i)
        list_scroll_key(ls, 257);
    long before = scr.written();
    list_scroll_key(ls, 257);
    EXPECT_LT(scr.written() - before, 200) << "the row that comes into view, and the old current item's mark";
    EXPECT_EQ(list_current(ls), 17);
    auto row = [&](int y) {
        std::string s;
        for (int x = 0; x < 50; ++x)
            s += static_cast<char>(mvwinch(w, y, x) & A_CHARTEXT);
        return s.substr(0, s.find_last_not_of(' ') + 1);
    };
    EXPECT_EQ(row(0), "  " + text[2]);
    EXPECT_EQ(row(15), "* " + text[17]);
    list_scroll_key(ls, 258); // inside the window: nothing scrolls
    list_scroll_key(ls, 258);
    EXPECT_EQ(row(0), "  " + text[2]);
    list_scroll_key(ls, 261); // a far move draws the window afresh
    EXPECT_EQ(row(0), "* " + text[0]);
    EXPECT_EQ(row(15), "  " + text[15]);
    list_free(ls);
    delwin(w);
}
