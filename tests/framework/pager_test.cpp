// The pager's text model and keys, read back from the window it draws into:
// attribute lines, tabs, counts, paging with and without stop-at-end, the
// line index of long files, byte ranges, and the files it refuses.
#include "framework/pager.h"

#include "tests/framework/offscreen.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

using testsupport::TempDir;

// Reads row y back from the window as plain characters, without attributes. Trailing blanks are
// dropped, so a blank row gives "" and an expected text must not end in a space.
std::string row(WINDOW *w, int y) {
    std::string s;
    for (int x = 0; x < getmaxx(w); ++x)
        s += static_cast<char>(cell_char(w, y, x));
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

// Owns the strings behind the char ** array the pager is given. The pager is asked to draw after
// the open call has returned, so the holder must outlive the slot. The closing null pointer is not
// part of count().
struct lines_holder {
    std::vector<std::string> text;
    std::vector<char *> ptrs;
    explicit lines_holder(std::vector<std::string> t) : text(std::move(t)) {
        // Pointers are taken only once text is complete. Adding to text later could move its
        // strings, and a short string may keep its characters inside the object itself, so the
        // stored pointers would dangle.
        for (auto &s : text)
            ptrs.push_back(s.data());
        ptrs.push_back(nullptr);
    }
    char **get() { return ptrs.data(); }
    int count() const { return static_cast<int>(text.size()); }
};

std::vector<std::string> numbered(int n) {
    std::vector<std::string> v;
    for (int i = 1; i <= n; ++i)
        v.push_back("line " + std::to_string(i));
    return v;
}

} // namespace

TEST(Pager, AttributeLinesStandoutAndLineDrawing) {
    offscreen scr;
    // The window needs the screen set up by scr, and is deleted before scr goes out of scope and
    // ends curses.
    WINDOW *w = newwin(5, 30, 0, 0);
    // The "@@" marks the first line as having an attribute line, whose letters apply column by
    // column: A puts the a in standout, g turns the b into the line-drawing character for b, a
    // vertical bar.
    lines_holder l({"ab@@", "Ag", "next"});
    int s = pg_open_lines(l.get(), l.count(), w, 0);
    ASSERT_GE(s, 0);
    pg_key(s, 276, 1);
    EXPECT_EQ(pg_line_count(s), 2) << "a line and its attribute line are one line";
    EXPECT_EQ(cell_char(w, 0, 0), 'a');
    EXPECT_TRUE(cell_attrs(w, 0, 0) & A_STANDOUT);
    EXPECT_EQ(cell_char(w, 0, 1), acs_char(ACS_VLINE));
    EXPECT_TRUE(cell_attrs(w, 0, 1) & A_ALTCHARSET);
    EXPECT_FALSE(cell_attrs(w, 0, 1) & A_STANDOUT);
    EXPECT_EQ(row(w, 1), "next");
    EXPECT_FALSE(cell_attrs(w, 1, 0) & A_STANDOUT);
    pg_close(s);
    delwin(w);
}

TEST(Pager, GraphicLetters) {
    offscreen scr; // the line-drawing map is filled in by curses
    // The ACS_ names are looked up in the map at run time, so this table must be built after the
    // screen exists. Letters without a graphic, such as q and A, come back unchanged.
    struct {
        int letter;
        chtype ch;
    } cases[] = {
        {'a', ' '},       {'b', ACS_VLINE},    {'c', ACS_HLINE},    {'d', ACS_LLCORNER},
        {'f', ACS_VLINE}, {'g', ACS_ULCORNER}, {'h', ACS_LTEE},     {'j', ACS_LRCORNER},
        {'k', ACS_HLINE}, {'l', ACS_BTEE},     {'m', ACS_URCORNER}, {'n', ACS_RTEE},
        {'o', ACS_TTEE},  {'p', ACS_PLUS},     {'q', 'q'},          {'A', 'A'},
    };
    for (auto &c : cases)
        EXPECT_EQ(pg_graphic(c.letter), c.ch) << static_cast<char>(c.letter);
}

TEST(Pager, TabsCarriageReturnsAndUnprintables) {
    offscreen scr;
    WINDOW *w = newwin(3, 30, 0, 0);
    // The tab after three characters fills columns 3 to 7, the carriage return takes no cell, and
    // byte 1 shows as a question mark. The literal is split because "\x01c" would be read as one
    // longer hex escape.
    lines_holder l({"abc\tX", "a\rb\x01"
                              "c"});
    int s = pg_open_lines(l.get(), l.count(), w, 0);
    pg_key(s, 276, 1);
    EXPECT_EQ(row(w, 0), "abc     X");
    EXPECT_EQ(row(w, 1), "ab?c");
    pg_close(s);
    delwin(w);
}

TEST(Pager, CountsPagingAndStopAtEnd) {
    offscreen scr;
    // Three lines in ten rows: the last line is already visible, so paging has nowhere to go. The
    // key is swallowed with 0, or answered with 270 once stop-at-end is set.
    WINDOW *w = newwin(10, 30, 0, 0);
    lines_holder shortl(numbered(3));
    int s = pg_open_lines(shortl.get(), shortl.count(), w, 0);
    EXPECT_EQ(pg_key(s, 267, 1), 0);
    EXPECT_EQ(pg_first_line(s), 1) << "nothing moves";
    pg_set_stop_at_end(s, 1);
    EXPECT_EQ(pg_key(s, 267, 1), 270);
    EXPECT_EQ(pg_key(s, 257, 1), 270);
    EXPECT_EQ(pg_at_end(s), 1);
    pg_close(s);
    delwin(w);

    w = newwin(5, 30, 0, 0);
    lines_holder longl(numbered(20));
    s = pg_open_lines(longl.get(), longl.count(), w, 0);
    EXPECT_EQ(pg_key(s, '5', 0), 0);
    EXPECT_EQ(pg_key(s, 257, 0), 0);
    EXPECT_EQ(pg_first_line(s), 6);
    EXPECT_EQ(row(w, 0), "line 6");
    pg_key(s, 267, 1); // a page is the height less one line
    EXPECT_EQ(pg_first_line(s), 10);
    // The end puts the last line on the bottom row: 20 - 5 + 1 = 16.
    pg_key(s, 270, 1);
    EXPECT_EQ(pg_first_line(s), 16);
    EXPECT_EQ(row(w, 4), "line 20");
    EXPECT_EQ(pg_at_end(s), 1);
    pg_key(s, 257, 3);
    EXPECT_EQ(pg_first_line(s), 16) << "down stops when the last line is shown";
    pg_key(s, 261, 4);
    EXPECT_EQ(pg_first_line(s), 4);
    pg_key(s, 258, 10);
    EXPECT_EQ(pg_first_line(s), 1);
    EXPECT_EQ(pg_key(s, 'x', 1), 'x') << "other keys come back unhandled";
    pg_close(s);
    delwin(w);
}

TEST(Pager, HorizontalScrollAndIndent) {
    offscreen scr;
    WINDOW *w = newwin(3, 10, 0, 0);
    lines_holder l({"0123456789abcdefghij"});
    int s = pg_open_lines(l.get(), l.count(), w, 0);
    // One column a count until pg_set_hstep changes it, so column 3 comes first.
    pg_key(s, 260, 3);
    EXPECT_EQ(row(w, 0), "3456789abc");
    pg_key(s, 274, 1);
    EXPECT_EQ(row(w, 0), "0123456789");
    pg_key(s, 740, 1);
    EXPECT_EQ(row(w, 0), "abcdefghij");
    pg_key(s, 358, 1);
    // The indent takes its columns from the window's width: 2 blanks leave room for 8 of the 10
    // characters. It is seen after the next key draws the page.
    pg_set_indent(s, 2);
    pg_key(s, 276, 1);
    EXPECT_EQ(row(w, 0), "  01234567");
    pg_set_hstep(s, 0);
    pg_key(s, 260, 1);
    EXPECT_EQ(row(w, 0), "  01234567") << "step 0: no horizontal scrolling";
    pg_close(s);
    delwin(w);
}

TEST(Pager, SlotsAndLineCounts) {
    offscreen scr;
    WINDOW *w = newwin(3, 10, 0, 0);
    lines_holder three(numbered(3));
    // A count of 4 reaches the null pointer that ends the array, and the open is refused. It uses
    // up no slot: five more opens still succeed below.
    EXPECT_EQ(pg_open_lines(three.get(), 4, w, 0), -1);
    EXPECT_GE(pg_open_lines(three.get(), 3, w, 0), 0);
    lines_holder one({"only"});
    EXPECT_GE(pg_open_lines(one.get(), 0, w, 0), 0) << "0 counts as 1";
    int opened[3];
    for (int &o : opened)
        EXPECT_GE(o = pg_open_lines(three.get(), 3, w, 0), 0);
    EXPECT_EQ(pg_open_lines(three.get(), 3, w, 0), -1) << "all five slots busy";
    for (int i = 0; i < pg_slots; ++i)
        EXPECT_EQ(pg_close(i), 0);
    EXPECT_EQ(pg_close(0), -1);
    // Slot numbers run from 0 to pg_slots - 1, so 7 names no slot.
    EXPECT_EQ(pg_key(7, 257, 1), -1);
    delwin(w);
}

TEST(Pager, LongFilesThroughTheLineIndex) {
    offscreen scr;
    TempDir d;
    std::string text;
    // Every seventh row is followed by an attribute line: 2000 rows make 2285 lines in the file.
    // The index has to count rows, not newlines, for the numbers below to hold.
    for (int i = 1; i <= 2000; ++i)
        text += "row " + std::to_string(i) + (i % 7 == 0 ? "@@\nA\n" : "\n");
    std::string path = d.write("long", text);
    WINDOW *w = newwin(10, 30, 0, 0);
    int s = pg_open_file(path.c_str(), w, 1);
    ASSERT_GE(s, 0);
    // Going to the end first and then back makes the pager find earlier rows again. Row 700 is a
    // multiple of 7, so its first character must be in standout, which shows that the attribute
    // line is still paired with it after a jump.
    pg_key(s, 270, 1);
    EXPECT_EQ(pg_line_count(s), 2000);
    EXPECT_EQ(pg_first_line(s), 1991);
    EXPECT_EQ(row(w, 9), "row 2000");
    pg_key(s, 261, 1);
    EXPECT_EQ(row(w, 0), "row 1");
    pg_key(s, 261, 700);
    EXPECT_EQ(row(w, 0), "row 700");
    EXPECT_TRUE(cell_attrs(w, 0, 0) & A_STANDOUT);
    pg_close(s);
    delwin(w);
}

TEST(Pager, RangesAndDocumentHeaders) {
    offscreen scr;
    TempDir d;
    std::string head = "skip me\n";
    std::string body = "first\nsecond\n";
    std::string path = d.write("range", head + body + "after\n");
    WINDOW *w = newwin(4, 30, 0, 0);
    FILE *fp = std::fopen(path.c_str(), "r");
    // A start behind the end and a negative start are both refused.
    EXPECT_EQ(pg_open_range(fp, w, 10, 5, 0), -1);
    EXPECT_EQ(pg_open_range(fp, w, -1, 5, 0), -1);
    // The range is bytes 8 up to but not including 21, so "after" is left out.
    int s =
        pg_open_range(fp, w, static_cast<long>(head.size()), static_cast<long>(head.size() + body.size()), 0);
    ASSERT_GE(s, 0);
    pg_key(s, 276, 1);
    EXPECT_EQ(pg_line_count(s), 2);
    EXPECT_EQ(row(w, 0), "first");
    EXPECT_EQ(row(w, 1), "second");
    EXPECT_EQ(row(w, 2), "");
    pg_close(s);
    EXPECT_NE(std::fgetc(fp), EOF) << "the range's file stays open";
    std::fclose(fp);

    // The first two lines, the header and the settings, are not shown as text.
    std::string doc = d.write("doc", "((ZUB ZELTO 3.1\nsettings\nbody text\n");
    s = pg_open_file(doc.c_str(), w, 0);
    pg_key(s, 276, 1);
    EXPECT_EQ(row(w, 0), "body text");
    pg_close(s);
    delwin(w);
}

TEST(Pager, OnlyRegularFilesAreOpened) {
    offscreen scr;
    TempDir d;
    WINDOW *w = newwin(4, 30, 0, 0);
    // Opening a fifo for reading normally blocks until a writer comes, and there is none here.
    std::string fifo = d.file("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(pg_open_file(fifo.c_str(), w, 0), -1) << "refused without hanging";
    EXPECT_EQ(pg_open_file(d.path().c_str(), w, 0), -1);
    EXPECT_EQ(pg_open_file(d.file("missing").c_str(), w, 0), -1);
    delwin(w);
}

TEST(Pager, ReadLine) {
    FILE *fp = std::tmpfile();
    std::fputs("short\nabcdefghij\n\nlast", fp);
    std::rewind(fp);
    // Room for four characters and the terminating null. The result is the length stored, so an
    // empty line gives 0 and only the end of the file gives -1; a last line without a newline
    // still counts.
    char buf[5];
    EXPECT_EQ(pg_read_line(fp, buf, sizeof buf), 4);
    EXPECT_STREQ(buf, "shor");
    EXPECT_EQ(pg_read_line(fp, buf, sizeof buf), 4);
    EXPECT_STREQ(buf, "abcd") << "the rest of the long line is skipped";
    EXPECT_EQ(pg_read_line(fp, buf, sizeof buf), 0);
    EXPECT_EQ(pg_read_line(fp, buf, sizeof buf), 4);
    EXPECT_EQ(pg_read_line(fp, buf, sizeof buf), -1);
    std::fclose(fp);
}

TEST(Pager, PagerKeys) {
    for (int k : std::initializer_list<int>{'0', '9', ':', ';', '|', 257, 258, 261, 267, 268, 270, 273, 274})
        EXPECT_EQ(pg_is_key(k, 0), 1) << k;
    // These keys belong to the pager only when the second argument is 1.
    for (int k : std::initializer_list<int>{' ', 259, 260, 352, 354}) {
        EXPECT_EQ(pg_is_key(k, 0), 0) << k;
        EXPECT_EQ(pg_is_key(k, 1), 1) << k;
    }
    EXPECT_EQ(pg_is_key('x', 1), 0);
}

namespace {

// The first character of a cell, through the wide-character interface.
wchar_t wide_at(WINDOW *w, int y, int x) {
    cchar_t c;
    // getcchar may store CCHARW_MAX characters and a terminating null.
    wchar_t wch[CCHARW_MAX + 1] = {};
    attr_t attrs;
    short pair;
    // A cell that cannot be read gives 0, which matches none of the expected characters.
    if (mvwin_wch(w, y, x, &c) != OK || getcchar(&c, wch, &attrs, &pair, nullptr) == ERR)
        return 0;
    return wch[0];
}

} // namespace

TEST(Pager, TextIsCharactersUnderAUtf8LocaleAndBytesUnderC) {
    std::string text = "gr\u00fc\u00dfe \u65e5\u672cx", bad = "a\xff"
                                                              "b";
    {
        offscreen scr(25, 80, "C.UTF-8");
        WINDOW *w = newwin(3, 30, 0, 0);
        lines_holder l({text, bad});
        int s = pg_open_lines(l.get(), l.count(), w, 0);
        pg_key(s, 276, 1);
        EXPECT_EQ(wide_at(w, 0, 2), L'\u00fc');
        EXPECT_EQ(wide_at(w, 0, 3), L'\u00df');
        EXPECT_EQ(wide_at(w, 0, 4), L'e');
        EXPECT_EQ(wide_at(w, 0, 6), L'\u65e5') << "a wide character takes two columns";
        EXPECT_EQ(wide_at(w, 0, 8), L'\u672c');
        EXPECT_EQ(wide_at(w, 0, 10), L'x');
        EXPECT_EQ(row(w, 1), "a?b") << "a byte that starts no character";
        // Column 7 is the right half of the character at columns 6 and 7. Half a character cannot
        // be drawn, so a blank stands there and the next one, at column 8, lands in cell 1.
        pg_key(s, 260, 7); // the first column falls on the second half of a wide character
        EXPECT_EQ(wide_at(w, 0, 0), L' ');
        EXPECT_EQ(wide_at(w, 0, 1), L'\u672c');
        pg_close(s);
        delwin(w);
    }
    // The first screen is gone by now, which matters because its destructor resets the locale and
    // the LINES and COLUMNS variables.
    offscreen scr(25, 80, "C");
    WINDOW *w = newwin(3, 30, 0, 0);
    lines_holder l({text});
    int s = pg_open_lines(l.get(), l.count(), w, 0);
    pg_key(s, 276, 1);
    // In UTF-8 the two letters after "gr" take two bytes each and the two wide characters three
    // each, hence four and six question marks.
    EXPECT_EQ(row(w, 0), "gr????e ??????x") << "one cell a byte";
    pg_close(s);
    delwin(w);
}

TEST(Pager, LinesAcrossReadBlocksAndOverLongLines) {
    offscreen scr;
    TempDir d;
    // Lines of 0 to 70,000 characters, so that some straddle the pager's
    // read blocks and some are cut at the line limit.
    const size_t lengths[] = {0, 10, 1100, 70000, 3};
    std::string text;
    for (int i = 1; i <= 200; ++i)
        text += "L" + std::to_string(i) + " " + std::string(lengths[i % 5], 'a') + "\n";
    text += "last without a newline";
    std::string path = d.write("blocks", text);
    WINDOW *w = newwin(4, 20, 0, 0);
    int s = pg_open_file(path.c_str(), w, 0);
    ASSERT_GE(s, 0);
    EXPECT_EQ(pg_line_count(s), 201);
    // The order jumps back and forth, so lines are found again through the index and not just by
    // reading on. 3 and 33 are 70,000-character lines; 65 and 100 have no letters, so the space
    // after the number is trimmed as row() does.
    for (int n : {197, 4, 64, 65, 3, 100, 33}) {
        pg_key(s, 261, n);
        std::string want = "L" + std::to_string(n) + " " + std::string(lengths[n % 5], 'a');
        while (!want.empty() && want.back() == ' ')
            want.pop_back();
        EXPECT_EQ(row(w, 0), want.substr(0, 20)) << "line " << n;
    }
    pg_key(s, 270, 1);
    EXPECT_EQ(row(w, 3), "last without a newli");
    pg_close(s);
    delwin(w);
}

TEST(Pager, AOneLineMoveScrollsTheWindow) {
    // A terminal that can insert and delete lines but has no scroll region:
    // only the line scroll of the window makes a one-line move cheap.
    offscreen scr(25, 80, "C", "ansi");
    std::vector<std::string> text;
    // Neighbouring lines differ in number and letter, so a moved page cannot pass for an unchanged
    // one.
    for (int i = 1; i <= 200; ++i)
        text.push_back("line " + std::to_string(i) + ": " +
                       std::string(static_cast<size_t>(20 + i % 37), 'a' + i % 26));
    lines_holder l(text);
    WINDOW *w = newwin(20, 80, 2, 0);
    int s = pg_open_lines(l.get(), l.count(), w, 0);
    pg_key(s, 276, 1);
    // A first move before measuring keeps the initial painting of the page out of the byte count.
    pg_key(s, 257, 1);
    long before = scr.written();
    pg_key(s, 257, 1);
    EXPECT_LT(scr.written() - before, 160) << "about one row of about 60 characters";
    pg_key(s, 258, 1);
    EXPECT_EQ(row(w, 0), "line 2: " + text[1].substr(8));
    EXPECT_EQ(row(w, 19), text[20]);
    pg_close(s);
    delwin(w);
}
