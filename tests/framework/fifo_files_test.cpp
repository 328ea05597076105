// Every file the framework opens by name may turn out to be a FIFO: the
// open must neither wait for the other end nor read from it.  Each case
// runs under an alarm that breaks a blocked open, so a hang shows up as a
// failure here instead of a test that never ends.
#include "framework/app_start.h"
#include "framework/colour.h"
#include "framework/command.h"
#include "framework/lib_path.h"
#include "framework/messages.h"
#include "framework/multiline_editor.h"
#include "framework/print_pipes.h"

#include "tests/framework/offscreen.h"
#include "tests/support/fresh_process.h"
#include "tests/support/temp_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

using testsupport::TempDir;

namespace {

volatile sig_atomic_t blocked = 0;

void on_alarm(int) {
    blocked = 1;
}

// Runs `open_it` with an alarm armed, without SA_RESTART so the alarm ends a
// blocked open; true when nothing blocked.
bool returns_at_once(const std::function<void()> &open_it) {
    struct sigaction sa {
    }, old{};
    sa.sa_handler = on_alarm;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGALRM, &sa, &old);
    blocked = 0;
    alarm(10);
    open_it();
    alarm(0);
    sigaction(SIGALRM, &old, nullptr);
    return !blocked;
}

std::string make_fifo(const TempDir &d, const std::string &name) {
    std::string path = d.file(name);
    EXPECT_EQ(mkfifo(path.c_str(), 0600), 0) << path;
    return path;
}

struct cwd_guard {
    std::string old;
    explicit cwd_guard(const std::string &dir) {
        char buf[4096];
        old = getcwd(buf, sizeof buf) ? buf : "/";
        EXPECT_EQ(chdir(dir.c_str()), 0);
    }
    ~cwd_guard() { EXPECT_EQ(chdir(old.c_str()), 0); }
};

} // namespace

TEST(FifoFiles, NoOpenByNameWaitsForTheOtherEnd) {
    // The printer directory and the home come from the user read at start-up.
    if (testsupport::rerun_in_fresh_process())
        return;
    offscreen screen;
    TempDir d;
    for (const char *dir : {"a", "b", "printers"})
        ASSERT_EQ(mkdir(d.file(dir).c_str(), 0755), 0);
    make_fifo(d, "a/f");
    d.write("b/f", "regular\n");
    std::string fifo = make_fifo(d, "fifo");
    make_fifo(d, "allowshell");
    make_fifo(d, ".scheme");
    make_fifo(d, "printers/laser");
    make_fifo(d, "debug");
    setenv("QVLIB", d.path().c_str(), 1);
    setenv("ZUBLIB", d.path().c_str(), 1);

    struct {
        const char *what;
        std::function<void()> open_it;
    } cases[] = {
        {"a path entry holding a FIFO is passed over",
         [&] {
             FILE *fp = path_open((d.file("a") + ":" + d.file("b")).c_str(), nullptr, "f", "r");
             ASSERT_NE(fp, nullptr);
             char buf[16] = {};
             EXPECT_NE(std::fgets(buf, sizeof buf, fp), nullptr);
             EXPECT_STREQ(buf, "regular\n");
             std::fclose(fp);
         }},
        {"message lines", [&] { EXPECT_EQ(msg_load_lines(fifo.c_str()), nullptr); }},
        {"the allowed-shell list", [&] { EXPECT_EQ(shell_allowed("someone"), 0); }},
        {"the user's colour scheme",
         [&] {
             std::string home = ap_user.home;
             ap_user.home = d.path();
             col_load_scheme("tesvan", "scheme");
             ap_user.home = home;
         }},
        {"a printer definition",
         [&] {
             EXPECT_EQ(prt_exists("laser"), 0);
             ASSERT_GE(prt_dir_open(d.file("printers").c_str()), 0);
             EXPECT_EQ(prt_def_open("laser"), -1);
             prt_dir_close();
         }},
        {"the file being edited, and its trace",
         [&] {
             cwd_guard in(d.path());
             setenv("ED_DEBUG", "5", 1);
             WINDOW *win = newwin(5, 20, 0, 0);
             ed_state *st = ed_mopen(fifo.c_str(), win);
             unsetenv("ED_DEBUG");
             ASSERT_NE(st, nullptr);
             EXPECT_EQ(ed_line_count(st), 1);
             EXPECT_EQ(ed_mclose(st, 1), -1) << "a FIFO is never written as the edited file";
             delwin(win);
         }},
    };
    for (const auto &c : cases)
        EXPECT_TRUE(returns_at_once(c.open_it)) << c.what;
}

TEST(FifoFiles, AMessageFileThatIsAFifoIsFatalAtOnce) {
    if (testsupport::rerun_in_fresh_process())
        return;
    TempDir d;
    std::string users = d.file("u");
    ASSERT_EQ(mkdir(users.c_str(), 0755), 0);
    make_fifo(d, "u/libstrs");
    setenv("QVLIB", d.path().c_str(), 1);
    setenv("QVPATH", users.c_str(), 1);
    // A blocked open ends the run through the alarm's default action.
    EXPECT_EXIT(
        {
            alarm(10);
            msg_lib_open();
        },
        testing::ExitedWithCode(1), testing::HasSubstr("can't open \"" + users + "/libstrs\""));
}
