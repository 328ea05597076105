// Saving from the multi-line editor: the file keeps its owner, group, mode
// and hard links, is saved in place where it cannot be replaced, is never
// replaced when the user may not write it, and a store that runs full never
// turns into a short file reported as saved.
#include "framework/multiline_editor.h"

#include "tests/framework/offscreen.h"
#include "tests/support/raised_ids.h"
#include "tests/support/slurp.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>

using namespace testsupport;

namespace {

// Opens the editor on `path`, puts "new" in place of the first line and
// saves: ed_mclose's result, or 2 when the editor did not open.
int edit_and_save(const std::string &path) {
    offscreen screen;
    WINDOW *win = newwin(10, 40, 0, 0);
    ed_state *st = ed_mopen(path.c_str(), win);
    int result = 2;
    if (st) {
        ed_replace_line(st, 0, "new");
        result = ed_mclose(st, 1);
    }
    delwin(win);
    return result;
}

// Limits the size of files written from now on to `bytes` (in a child
// only; RLIM_INFINITY lifts it again) and ignores the signal the limit
// sends, so a write past it just fails.
void limit_file_size(rlim_t bytes) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
}

// A 400-line file that does not fit a store of 1024 bytes, while the file
// itself could be written: the editor does not open, or refuses to save.
int load_into_a_full_store(const std::string &path) {
    offscreen screen;
    WINDOW *win = newwin(10, 40, 0, 0);
    limit_file_size(1024);
    ed_state *st = ed_mopen(path.c_str(), win);
    limit_file_size(RLIM_INFINITY);
    return !st ? 0 : ed_mclose(st, 1) == -1 ? 0 : 1;
}

// The store holds the 10 bytes of the one line; the new text does not fit
// in it, though the old text would still fit in the file.
int edit_into_a_full_store(const std::string &path) {
    offscreen screen;
    WINDOW *win = newwin(10, 40, 0, 0);
    ed_state *st = ed_mopen(path.c_str(), win);
    if (!st)
        return 2;
    limit_file_size(11);
    ed_replace_line(st, 0, "bbbbb");
    return ed_mclose(st, 1) == -1 ? 0 : 1;
}

struct file_facts {
    uid_t uid;
    gid_t gid;
    mode_t mode;
    nlink_t links;
    ino_t inode;
};

file_facts facts(const std::string &path) {
    struct stat st {};
    stat(path.c_str(), &st);
    return {st.st_uid, st.st_gid, st.st_mode & 07777, st.st_nlink, st.st_ino};
}

} // namespace

TEST(EditorWriteBack, AFullStoreNeverSavesPartOfTheText) {
    TempDir d;
    std::string text;
    for (int i = 0; i < 400; ++i)
        text += "line " + std::to_string(1000 + i) + "\n";
    std::string big = d.write("big", text);
    EXPECT_EXIT(std::exit(load_into_a_full_store(big)), testing::ExitedWithCode(0), "");
    EXPECT_EQ(d.read("big"), text);

    std::string small = d.write("small", "aaaaaaaaaa\n");
    EXPECT_EXIT(std::exit(edit_into_a_full_store(small)), testing::ExitedWithCode(0), "")
        << "an edit the store could not take was reported saved";
    EXPECT_EQ(d.read("small"), "aaaaaaaaaa\n");
}

TEST(EditorWriteBack, KeepsOwnerGroupModeAndLinks) {
    if (!can_switch_ids())
        GTEST_SKIP() << "needs root to give files to another user";
    TempDir d;
    std::string setuid_file = d.write("setuid", "old\n", 0644);
    ASSERT_EQ(chown(setuid_file.c_str(), plain_uid, plain_gid), 0);
    ASSERT_EQ(chmod(setuid_file.c_str(), 04755), 0);
    std::string linked = d.write("linked", "old\n", 0640);
    ASSERT_EQ(link(linked.c_str(), d.file("second-name").c_str()), 0);
    for (const std::string &path : {setuid_file, linked}) {
        file_facts before = facts(path);
        EXPECT_EQ(edit_and_save(path), 0) << path;
        file_facts after = facts(path);
        EXPECT_EQ(slurp(path), "new\n") << path;
        EXPECT_EQ(after.uid, before.uid) << path;
        EXPECT_EQ(after.gid, before.gid) << path;
        EXPECT_EQ(after.mode, before.mode) << path;
        EXPECT_EQ(after.links, before.links) << path;
    }
    EXPECT_EQ(d.read("second-name"), "new\n") << "the other name of the file sees the save";
}

// As the user, or as a program with raised ids that the user runs: a file
// the user may write is saved even where it cannot be replaced, and keeps
// its owner; one the user may not write is left alone.
TEST(EditorWriteBack, SavesWhatTheUserMayWriteAndNothingElse) {
    if (!can_switch_ids())
        GTEST_SKIP() << "needs root to set up the ids";
    TempDir d;
    ASSERT_EQ(chmod(d.path().c_str(), 0755), 0);
    std::string read_only_dir = d.file("read-only");
    std::string user_dir = d.file("users");
    for (const std::string &dir : {read_only_dir, user_dir})
        ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
    ASSERT_EQ(chown(user_dir.c_str(), plain_uid, plain_gid), 0);

    struct {
        const char *what;
        std::string path;
        uid_t owner;
        mode_t mode;
        bool raised;
        int want;
        const char *left;
    } cases[] = {
        {"own file in a read-only directory", read_only_dir + "/own", plain_uid, 0644, false, 0, "new\n"},
        {"root's writable file in the user's directory", user_dir + "/shared", 0, 0666, false, 0, "new\n"},
        {"root's file under raised ids", user_dir + "/roots", 0, 0644, true, -1, "old\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(slurp(c.path).empty());
        {
            std::FILE *fp = std::fopen(c.path.c_str(), "w");
            ASSERT_NE(fp, nullptr);
            std::fputs("old\n", fp);
            std::fclose(fp);
        }
        ASSERT_EQ(chown(c.path.c_str(), c.owner, c.owner == 0 ? 0 : plain_gid), 0);
        ASSERT_EQ(chmod(c.path.c_str(), c.mode), 0);
        auto body = [&] { return edit_and_save(c.path) & 0xff; };
        int got = c.raised ? run_with_raised_ids(body) : run_as_plain_user(body);
        EXPECT_EQ(got, c.want & 0xff);
        EXPECT_EQ(slurp(c.path), c.left);
        EXPECT_EQ(facts(c.path).uid, c.owner);
        EXPECT_EQ(facts(c.path).mode, c.mode);
    }
}
