// Swapping a rebuilt file in: the old file's mode, owner and group carry
// over; a missing target, a symbolic link or a replacement the caller may
// not make leaves everything as it was, signals included; a reader never
// sees half a file, and a writer killed at any moment leaves one whole file.
#include "shlib/swap_file.h"

#include "platform/sys_path.h"
#include "tests/support/raised_ids.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>

namespace {

using testsupport::TempDir;

// Drives swap_file, temp_name and the hold_signals and release_signals pair against real files in
// a temporary directory. The fixture installs one handler for four signals and records the
// dispositions; TearDown compares them again, so each test also checks that they came back. Most
// tests build a replacement with prepared, swap it in and read both paths afterwards. The last one
// forks a writer that swaps in a loop and reports each swap through a pipe, while the parent reads
// the target.
struct stat stat_of(const std::string &path) {
    struct stat st {};
    EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
    return st;
}

// lstat does not follow links, so a dangling link still counts as present.
bool exists(const std::string &path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

std::string read_file(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The dispositions of the four held signals, to compare before and after.
std::vector<void (*)(int)> held_handlers() {
    std::vector<void (*)(int)> handlers;
    for (int sig : {SIGINT, SIGHUP, SIGQUIT, SIGTERM}) {
        struct sigaction sa {};
        // With a null new action sigaction only reports the current disposition, so looking
        // changes nothing.
        sigaction(sig, nullptr, &sa);
        handlers.push_back(sa.sa_handler);
    }
    return handlers;
}

void on_signal(int) {}

class SwapFile : public ::testing::Test {
  protected:
    void SetUp() override {
        unsetenv("PLATFORM_ROOT");
        sys_root_reset();
        struct sigaction sa {};
        // A handler that is neither SIG_DFL nor SIG_IGN makes a wrong restore visible: falling
        // back to the default or staying ignored both differ from it.
        sa.sa_handler = on_signal;
        for (int sig : {SIGINT, SIGHUP, SIGQUIT, SIGTERM})
            sigaction(sig, &sa, &saved[sig]);
        before = held_handlers();
    }
    void TearDown() override {
        // This has to run before the loop below, which puts back the handlers from before SetUp
        // and would hide a difference.
        EXPECT_EQ(held_handlers(), before) << "the held signals are as they were";
        for (int sig : {SIGINT, SIGHUP, SIGQUIT, SIGTERM})
            sigaction(sig, &saved[sig], nullptr);
    }
    // A file made by temp_name beside `target` holding `content`.
    std::string prepared(const std::string &target, const std::string &content) {
        // The slash stays in the prefix: "/tmp/d/conf" gives "/tmp/d/". Without a slash, npos + 1
        // wraps to 0 and the prefix is empty.
        std::string prefix = target.substr(0, target.rfind('/') + 1);
        std::string tmp = temp_name(prefix.c_str());
        EXPECT_FALSE(tmp.empty());
        // The unnamed stream is destroyed at the end of the statement, so the content is flushed
        // and closed before the name is returned.
        std::ofstream(tmp, std::ios::binary) << content;
        return tmp;
    }
    TempDir dir;
    // Indexed by signal number, hence NSIG entries, although only the four held signals are filled
    // in.
    struct sigaction saved[NSIG] = {};
    std::vector<void (*)(int)> before;
};

TEST_F(SwapFile, TempNameMakesAPrivateFileBesideTheTarget) {
    std::string a = temp_name((dir.path() + "/").c_str());
    std::string b = temp_name((dir.path() + "/").c_str());
    ASSERT_NE(a, b);
    EXPECT_EQ(a.substr(0, dir.path().size() + 7), dir.path() + "/tesvan");
    // Thirteen is the slash, the six letters of "tesvan" and six more characters that make the
    // name unique.
    EXPECT_EQ(a.size(), dir.path().size() + 13);
    EXPECT_EQ(stat_of(a).st_mode & 07777, 0600u);
    EXPECT_EQ(temp_name((dir.path() + "/missing/").c_str()), "");
}

TEST_F(SwapFile, ReplacedFileKeepsTheOldModeOwnerAndGroup) {
    std::string target = dir.write("conf", "old\n");
    ASSERT_EQ(chown(target.c_str(), 1234, 5678), 0);
    // The mode is set after the owner because chown can clear the set-group-ID bit, here the 02000
    // in 02751.
    ASSERT_EQ(chmod(target.c_str(), 02751), 0);
    std::string fresh = prepared(target, "new\n");
    // 0666 differs from the old file's 02751, so the final mode can only match if it was taken
    // from the old file.
    ASSERT_EQ(chmod(fresh.c_str(), 0666), 0);

    ASSERT_EQ(swap_file(target.c_str(), fresh.c_str()), 1);
    EXPECT_EQ(read_file(target), "new\n");
    struct stat st = stat_of(target);
    EXPECT_EQ(st.st_mode & 07777, 02751u);
    EXPECT_EQ(st.st_uid, 1234u);
    EXPECT_EQ(st.st_gid, 5678u);
    EXPECT_FALSE(exists(fresh)) << "the new file has become the old one";
}

TEST_F(SwapFile, RefusedSwapsLeaveBothFilesAsTheyWere) {
    std::string real = dir.write("real", "keep\n");
    std::string link = dir.file("link");
    ASSERT_EQ(symlink(real.c_str(), link.c_str()), 0);
    std::string fresh = prepared(real, "new\n");
    struct row {
        const char *what;
        std::string target;
    } rows[] = {
        {"missing target", dir.file("missing")},
        {"symbolic link", link},
        {"directory", dir.path()},
    };
    // All rows share one replacement, so each refusal must leave it intact for the next row.
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(swap_file(r.target.c_str(), fresh.c_str()), 0);
        EXPECT_EQ(read_file(fresh), "new\n");
        EXPECT_EQ(held_handlers(), before);
    }
    EXPECT_FALSE(exists(dir.file("missing")));
    // Had the swap followed or replaced the link, either this check or the one on the real file
    // would fail.
    EXPECT_TRUE(S_ISLNK(stat_of(link).st_mode));
    EXPECT_EQ(read_file(real), "keep\n");
    EXPECT_EQ(swap_file(real.c_str(), dir.file("no-new").c_str()), 0);
    EXPECT_EQ(read_file(real), "keep\n");
}

TEST_F(SwapFile, AnOwnerThatCannotBeKeptLeavesTheOldFile) {
    if (!testsupport::can_switch_ids())
        GTEST_SKIP() << "needs root to play an ordinary user";
    // Anyone may create files here, so the plain user can make the replacement and the refusal has
    // to come from the swap itself.
    ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
    std::string target = dir.write("conf", "old\n", 0666); // root's, writable by all
    int status = testsupport::run_as_plain_user([&] {
        std::string fresh = prepared(target, "new\n");
        auto handlers = held_handlers();
        int swapped = swap_file(target.c_str(), fresh.c_str());
        // The three checks are folded into one exit value, 0 for success, which is all that the
        // caller sees in status.
        bool ok = swapped == 0 && read_file(fresh) == "new\n" && held_handlers() == handlers;
        return ok ? 0 : 1;
    });
    EXPECT_EQ(status, 0) << "the swap failed cleanly: new file kept, signals as before";
    EXPECT_EQ(read_file(target), "old\n");
    EXPECT_EQ(stat_of(target).st_uid, 0u);
}

TEST_F(SwapFile, HeldSignalsNestSoAnOuterHoldOutlastsTheSwap) {
    std::string target = dir.write("conf", "old\n");
    hold_signals();
    // One SIG_IGN for each signal that held_handlers lists: a held signal is ignored.
    std::vector<void (*)(int)> ignored(4, SIG_IGN);
    EXPECT_EQ(held_handlers(), ignored);
    EXPECT_EQ(swap_file(target.c_str(), prepared(target, "new\n").c_str()), 1);
    EXPECT_EQ(held_handlers(), ignored) << "the writer's own hold still stands";
    release_signals();
    EXPECT_EQ(held_handlers(), before);
    release_signals(); // one release too many changes nothing
    EXPECT_EQ(held_handlers(), before);
}

// Two contents of one letter each, big enough that a copy takes many writes.
bool whole(const std::string &text, size_t size) {
    // A mixture of both letters fails both searches, and a truncated file fails the size test
    // first.
    return text.size() == size && (text.find_first_not_of('a') == std::string::npos ||
                                   text.find_first_not_of('b') == std::string::npos);
}

TEST_F(SwapFile, ReadersSeeOnlyWholeFilesAndAKilledWriterLeavesOne) {
    const size_t size = 1 << 20;
    std::string target = dir.write("big", std::string(size, 'a'));
    int done[2];
    ASSERT_EQ(pipe(done), 0);
    pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        close(done[0]);
        for (int round = 0;; ++round) {
            // The target starts as all 'a' and round 0 writes 'b', so successive versions always
            // differ and a blend of two would be noticed.
            std::string fresh = prepared(target, std::string(size, round % 2 ? 'a' : 'b'));
            if (swap_file(target.c_str(), fresh.c_str()) != 1)
                _exit(1);
            if (write(done[1], "s", 1) != 1)
                _exit(1);
        }
    }
    // The parent must give up its write end, or read would block forever instead of returning 0 if
    // the writer exited early.
    close(done[1]);
    // Read while the writer goes on, until it has swapped a number of times.
    int swaps = 0;
    char c;
    while (swaps < 40 && read(done[0], &c, 1) == 1) {
        ++swaps;
        std::string seen = read_file(target);
        ASSERT_TRUE(whole(seen, size))
            << "after swap " << swaps << " a reader saw " << seen.size() << " bytes";
    }
    EXPECT_EQ(swaps, 40) << "the writer stopped by itself";
    kill(writer, SIGKILL);
    int status = 0;
    // Once the writer has been reaped nothing can change the target any more, so the final read
    // sees what the kill left.
    waitpid(writer, &status, 0);
    close(done[0]);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_TRUE(whole(read_file(target), size)) << "the killed writer left half a file";
}

} // namespace
