// Screen snapshots put back exactly what was shown, and putting one back
// sends only the changed cells: never a cleared and redrawn screen.
#include "framework/snapshot.h"

#include <gtest/gtest.h>

#include <curses.h>
#include <term.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The flush has to come before the position is taken, or output still buffered would be missed.
// Reading moves the shared position of the stream, so the last seek returns it to the end, where
// later terminal output must go on.
std::string written_since(FILE *out, long from) {
    std::fflush(out);
    long end = std::ftell(out);
    std::string s(static_cast<size_t>(end - from), '\0');
    std::fseek(out, from, SEEK_SET);
    size_t n = std::fread(s.data(), 1, s.size(), out);
    s.resize(n);
    std::fseek(out, end, SEEK_SET);
    return s;
}

TEST(Snapshot, RestoreSendsOnlyTheChangedCells) {
    setenv("LINES", "25", 1);
    setenv("COLUMNS", "80", 1);
    FILE *out = std::tmpfile();
    FILE *in = std::fopen("/dev/null", "r");
    SCREEN *sp = newterm("xterm", out, in);
    ASSERT_NE(sp, nullptr);
    set_term(sp);
    mvaddstr(0, 0, "kept line");
    mvaddstr(10, 5, "middle");
    refresh();

    WINDOW *snap = scr_save();
    ASSERT_NE(snap, nullptr);
    mvaddstr(10, 5, "POP-UP");
    refresh();

    long before = std::ftell(out);
    scr_restore(snap);
    std::string sent = written_since(out, before);
    std::string clear = tigetstr(const_cast<char *>("clear"));
    EXPECT_EQ(sent.find(clear), std::string::npos) << "the screen was cleared";
    // "POP-UP" and "middle" differ in all six columns, so the restored word is sent in one piece
    // and can be found whole.
    EXPECT_NE(sent.find("middle"), std::string::npos);
    EXPECT_EQ(sent.find("kept line"), std::string::npos) << "an unchanged row was sent again";

    char row[16] = {};
    // curscr is curses' own record of what the terminal shows, so this checks the restored state
    // besides the bytes sent.
    mvwinnstr(curscr, 10, 5, row, 6);
    EXPECT_STREQ(row, "middle");

    // endwin still writes to the terminal stream, so both streams are closed only after it and
    // delscreen.
    endwin();
    delscreen(sp);
    std::fclose(out);
    std::fclose(in);
    unsetenv("LINES");
    unsetenv("COLUMNS");
}

} // namespace
