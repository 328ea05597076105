// The screen dump and the file it goes to: line drawing as plain characters,
// standout blanks visible, trailing blanks dropped; a dump file that is a
// symbolic link or not a regular file is refused, one the user may not write
// is refused under raised ids, and a dump that cannot be written whole
// leaves the file as it was.
#include "framework/print_screen.h"
#include "framework/screen_dump.h"

#include "tests/framework/offscreen.h"
#include "tests/support/raised_ids.h"
#include "tests/support/sandbox.h"
#include "tests/support/slurp.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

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

namespace {

// A screen's worth of text: its dump is 25 rows of 79 letters.
struct full_window {
    offscreen screen;
    WINDOW *win = newwin(25, 80, 0, 0);
    full_window() {
        for (int r = 0; r < 25; ++r)
            mvwaddstr(win, r, 0, std::string(79, static_cast<char>('a' + r % 26)).c_str());
    }
    ~full_window() { delwin(win); }
    std::string dump() const { return screen_dump_text(win, 0); }
};

// Writes the dump with files limited to 1024 bytes (run in a child only).
user_write dump_under_size_limit(WINDOW *win, const std::string &path, bool append) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{1024, 1024};
    setrlimit(RLIMIT_FSIZE, &limit);
    return print_screen_write(win, path.c_str(), append);
}

} // namespace

TEST(PrintScreenFile, AppendsOrReplacesRegularFilesOnly) {
    full_window w;
    Sandbox sb;
    std::string file = sb.write_file("f.txt", "one\n");
    EXPECT_EQ(print_screen_write(w.win, file.c_str(), true), user_write::done);
    EXPECT_EQ(slurp(file), "one\n" + w.dump());
    EXPECT_EQ(print_screen_write(w.win, file.c_str(), false), user_write::done);
    EXPECT_EQ(slurp(file), w.dump());
    std::string fresh = sb.base() + "/fresh";
    EXPECT_EQ(print_screen_write(w.win, fresh.c_str(), false), user_write::done);
    EXPECT_EQ(slurp(fresh), w.dump());

    sb.write_file("f.txt", "kept\n");
    std::string link = sb.base() + "/link";
    ASSERT_EQ(symlink(file.c_str(), link.c_str()), 0);
    std::string fifo = sb.base() + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (bool append : {true, false}) {
        for (const std::string &refused : {link, fifo, sb.base(), std::string()})
            EXPECT_EQ(print_screen_write(w.win, refused.c_str(), append), user_write::not_opened)
                << refused << (append ? " appended" : " replaced");
    }
    EXPECT_EQ(slurp(file), "kept\n");
}

TEST(PrintScreenFile, ReachesOnlyWhatTheUserMayWrite) {
    if (!can_switch_ids())
        GTEST_SKIP() << "needs root to set up the ids";
    full_window w;
    Sandbox sb;
    ASSERT_EQ(chmod(sb.base().c_str(), 0755), 0);
    std::string group_only = sb.write_file("group-only", "old\n", 0660);
    ASSERT_EQ(chown(group_only.c_str(), 0, raised_gid), 0);
    std::string root_only = sb.write_file("root-only", "old\n", 0600);
    for (const std::string &path : {group_only, root_only}) {
        for (bool append : {true, false}) {
            int got = run_with_raised_ids(
                [&] { return static_cast<int>(print_screen_write(w.win, path.c_str(), append)); });
            EXPECT_EQ(got, static_cast<int>(user_write::not_opened))
                << path << (append ? " appended" : " replaced");
            EXPECT_EQ(slurp(path), "old\n") << path;
        }
    }
}

// Under a file size limit below the dump's size: nothing of the dump stays,
// the old content does, and the failure is reported.
TEST(PrintScreenFile, ADumpThatCannotBeWrittenWholeLeavesTheFileAsItWas) {
    full_window w;
    ASSERT_GT(w.dump().size(), 1024u);
    Sandbox sb;
    struct {
        bool append;
        std::string old;
    } cases[] = {{false, std::string(3001, 'o')}, {true, std::string(500, 'o')}};
    for (const auto &c : cases) {
        std::string path = sb.write_file(c.append ? "appended" : "replaced", c.old);
        EXPECT_EXIT(
            std::exit(dump_under_size_limit(w.win, path, c.append) == user_write::not_written ? 0 : 1),
            testing::ExitedWithCode(0), "")
            << (c.append ? "appended" : "replaced");
        EXPECT_EQ(slurp(path), c.old) << (c.append ? "appended" : "replaced");
    }
}
