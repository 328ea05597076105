// The screen dump and the file it goes to: line drawing as plain characters,
// standout blanks visible, trailing blanks dropped; and a dump file that is a
// symbolic link or not a regular file is refused.
#include "framework/print_screen.h"
#include "framework/screen_dump.h"

#include "tests/support/sandbox.h"
#include "tests/support/slurp.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

using namespace testsupport;

TEST(ScreenDump, BoxesBecomePlusMinusAndBar) {
    FILE *out = std::fopen("/dev/null", "w");
    FILE *in = std::fopen("/dev/null", "r");
    SCREEN *scr = newterm("xterm", out, in);
    ASSERT_NE(scr, nullptr);
    WINDOW *win = newwin(4, 8, 0, 0);
    box(win, 0, 0);
    mvwaddstr(win, 1, 1, "ab");
    wattron(win, A_STANDOUT);
    mvwaddstr(win, 2, 2, " ");
    wattroff(win, A_STANDOUT);
    Sandbox sb;
    std::string path = sb.base() + "/dump";
    FILE *fp = std::fopen(path.c_str(), "w");
    screen_dump(win, fp, 2);
    std::fclose(fp);
    EXPECT_EQ(slurp(path), "  +------+\n  |ab    |\n  | _    |\n  +------+\n");
    delwin(win);
    endwin();
    delscreen(scr);
    std::fclose(out);
    std::fclose(in);
}

TEST(PrintScreenFile, AppendsOrReplacesRegularFilesOnly) {
    Sandbox sb;
    std::string file = sb.write_file("f.txt", "one\n");
    FILE *fp = print_screen_open(file.c_str(), true);
    ASSERT_NE(fp, nullptr);
    std::fputs("two\n", fp);
    std::fclose(fp);
    EXPECT_EQ(slurp(file), "one\ntwo\n");
    fp = print_screen_open(file.c_str(), false);
    ASSERT_NE(fp, nullptr);
    std::fputs("three\n", fp);
    std::fclose(fp);
    EXPECT_EQ(slurp(file), "three\n");

    std::string link = sb.base() + "/link";
    ASSERT_EQ(symlink(file.c_str(), link.c_str()), 0);
    std::string fifo = sb.base() + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (bool append : {true, false}) {
        EXPECT_EQ(print_screen_open(link.c_str(), append), nullptr);
        EXPECT_EQ(print_screen_open(fifo.c_str(), append), nullptr);
        EXPECT_EQ(print_screen_open(sb.base().c_str(), append), nullptr);
        EXPECT_EQ(print_screen_open("", append), nullptr);
    }
    EXPECT_EQ(slurp(file), "three\n");
}
