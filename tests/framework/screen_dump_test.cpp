// The screen dump turns frames into "+", "-" and "|", standout blanks (and
// reverse ones, the highlight where standout cannot show) into "_", and stops each row at its last cell that
// is not a plain blank.
#include "framework/screen_dump.h"
#include "framework/windows.h"

#include "tests/framework/offscreen.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

std::string dump(WINDOW *w, int indent) {
    FILE *fp = std::tmpfile();
    EXPECT_EQ(screen_dump(w, fp, indent), 0);
    std::rewind(fp);
    std::string out;
    char buf[512];
    while (size_t n = std::fread(buf, 1, sizeof buf, fp))
        out.append(buf, n);
    std::fclose(fp);
    return out;
}

} // namespace

TEST(ScreenDump, FramesStandoutBlanksAndTrailingBlanks) {
    offscreen scr;
    WINDOW *w = newwin(6, 20, 0, 0);
    WINDOW *box = derwin(w, 4, 9, 1, 2);
    ::box(box, 0, 0);
    mvwaddstr(box, 1, 1, "ab");
    mvwaddch(box, 2, 4, ACS_PLUS);
    wattron(w, A_STANDOUT);
    mvwaddstr(w, 5, 12, "  ");
    wattroff(w, A_STANDOUT);
    mvwaddch(w, 5, 14, ' ' | A_REVERSE);
    mvwaddstr(w, 5, 16, "z  ");
    EXPECT_EQ(dump(w, 2), "  \n" // the indent comes before every row
                          "    +-------+\n"
                          "    |ab     |\n"
                          "    |   +   |\n"
                          "    +-------+\n"
                          "              ___ z\n");
    delwin(box);
    delwin(w);
}

TEST(ScreenDump, AFramedWindowDumpsAsItsBox) {
    offscreen scr;
    WINDOW *inner = pp_new(3, 6, 0, 0);
    WINDOW *outer = wgetparent(inner);
    mvwaddstr(inner, 0, 0, "hi");
    EXPECT_EQ(dump(outer, 0), "+----+\n|hi  |\n+----+\n");
    EXPECT_EQ(screen_dump(nullptr, stdout, 0), -1);
    pp_free(inner);
}
