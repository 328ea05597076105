// The file chooser's listing: directory reading with patterns and modes,
// sorting, short and long lines (mode letters, device numbers), real names
// kept whole beside cut display lines, globbing and path cleaning.
#include "framework/file_chooser.h"
#include "framework/messages.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <optional>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char *const long_name = "a-name-much-longer-than-the-column.txt";

// A small tree: directories, plain files, a long name, a name with blanks,
// hidden entries and a FIFO.
struct Tree {
    testsupport::TempDir dir{"fseltest"};
    std::string path = dir.path();
    Tree() {
        fs::create_directory(path + "/sub");
        fs::create_directory(path + "/Beta dir");
        fs::create_directory(path + "/.hiddendir");
        for (const char *f : {"zeta.c", "alpha.c", "notes.txt", "with blanks.txt", ".profile", long_name})
            std::ofstream(path + "/" + f) << "x";
        mkfifo((path + "/pipe.c").c_str(), 0600);
    }
    void set_mtime(const std::string &name, time_t t) const {
        struct timeval tv[2] = {{t, 0}, {t, 0}};
        utimes((path + "/" + name).c_str(), tv);
    }
};

std::vector<std::string> names(const fsel_listing &v) {
    std::vector<std::string> out;
    for (const fsel_entry e : v)
        out.emplace_back(e.name);
    return out;
}

class FileChooserListing : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(msg_load(TESVAN_FW_DIR "/libstrs"));
        setlocale(LC_COLLATE, "C");
        fsel_set_flags(FSEL_SLASH);
    }
    void TearDown() override { fsel_set_flags(FSEL_SLASH); }
    Tree tree;
};

TEST_F(FileChooserListing, ModesPatternsAndOrder) {
    struct row {
        int mode;
        const char *pattern;
        bool up;
        std::vector<std::string> expect;
    };
    const std::vector<row> rows = {
        // Directories are listed in every mode, even when the pattern
        // matches files only; ".." comes first, then directories, then files.
        {FSEL_DIRS, "*.c", true, {"..", "Beta dir", "sub"}},
        {FSEL_BOTH, "*.c", false, {"Beta dir", "sub", "alpha.c", "pipe.c", "zeta.c"}},
        {FSEL_FILES,
         "*",
         true,
         {"..", "Beta dir", "sub", long_name, "alpha.c", "notes.txt", "pipe.c", "with blanks.txt", "zeta.c"}},
        {FSEL_FILES, "?????.c", false, {"Beta dir", "sub", "alpha.c"}},
        // A pattern that begins with "." shows the hidden names.
        {FSEL_FILES, ".*", false, {".", ".hiddendir", "Beta dir", "sub", ".profile"}},
    };
    for (const auto &r : rows) {
        fsel_listing out;
        ASSERT_TRUE(fsel_read_dir(tree.path.c_str(), r.pattern, r.mode, r.up, nullptr, out));
        EXPECT_EQ(names(out), r.expect) << "mode " << r.mode << " pattern " << r.pattern;
    }
}

TEST_F(FileChooserListing, SortOptions) {
    tree.set_mtime("zeta.c", 1000);
    tree.set_mtime("pipe.c", 2000);
    tree.set_mtime("alpha.c", 3000);
    fsel_listing out;
    fsel_set_flags(FSEL_SLASH | FSEL_BY_TIME);
    ASSERT_TRUE(fsel_read_dir(tree.path.c_str(), "*.c", FSEL_FILES, false, nullptr, out));
    EXPECT_EQ(names(out)[2], "zeta.c");
    EXPECT_EQ(names(out)[4], "alpha.c");
    fsel_set_flags(FSEL_SLASH | FSEL_BY_TIME | FSEL_REVERSE);
    ASSERT_TRUE(fsel_read_dir(tree.path.c_str(), "*.c", FSEL_FILES, true, nullptr, out));
    // Reversing keeps ".." and the directories ahead of the files.
    EXPECT_EQ(names(out), (std::vector<std::string>{"..", "sub", "Beta dir", "alpha.c", "pipe.c", "zeta.c"}));
}

TEST_F(FileChooserListing, ShortLinesMarkDirectoriesAndKeepRealNames) {
    fsel_listing out;
    ASSERT_TRUE(fsel_read_dir(tree.path.c_str(), "*", FSEL_FILES, true, "(extra)", out));
    ASSERT_GE(out.size(), 4u);
    EXPECT_EQ(out[0].line, "(extra)");
    EXPECT_EQ(out[1].line, "../");
    EXPECT_EQ(out[2].line, "Beta dir/");
    EXPECT_EQ(out[2].name, "Beta dir");
    EXPECT_TRUE(out[2].dir);
    EXPECT_EQ(fsel_column_width(out, 200), static_cast<int>(std::string(long_name).size()));
    EXPECT_EQ(fsel_column_width(out, 20), 20);
    fsel_set_flags(0); // neither option: plain names, the wide column
    ASSERT_TRUE(fsel_read_dir(tree.path.c_str(), "*", FSEL_FILES, false, nullptr, out));
    EXPECT_EQ(out[0].line, "Beta dir");
    EXPECT_EQ(fsel_column_width(out, 200), 76);
}

TEST_F(FileChooserListing, LongLines) {
    fsel_set_flags(FSEL_LONG);
    fsel_listing out;
    ASSERT_TRUE(fsel_read_dir(tree.path.c_str(), "*", FSEL_FILES, false, nullptr, out));
    std::optional<fsel_entry> longf, blank, dir, fifo;
    for (const fsel_entry e : out) {
        if (e.name == long_name)
            longf = e;
        if (e.name == "with blanks.txt")
            blank = e;
        if (e.name == "Beta dir")
            dir = e;
        if (e.name == "pipe.c")
            fifo = e;
    }
    ASSERT_TRUE(longf && blank && dir && fifo);
    // The name is cut to its column, but the entry keeps the whole name.
    EXPECT_EQ(longf->line.substr(0, 16), std::string(long_name).substr(0, 15) + " ");
    EXPECT_EQ(longf->name, long_name);
    EXPECT_EQ(blank->line.substr(0, 16), "with blanks.txt ");
    EXPECT_EQ(dir->line.substr(0, 16), "Beta dir/       ");
    EXPECT_EQ(dir->line.substr(16, 1), "d");
    EXPECT_EQ(fifo->line.substr(16, 1), "p");

    // Owner, group, size and date columns of a file we made.
    struct stat st {};
    ASSERT_EQ(stat((tree.path + "/notes.txt").c_str(), &st), 0);
    st.st_mode = S_IFREG | 0644;
    st.st_nlink = 1;
    st.st_uid = 54321; // in no password entry: the number stands
    st.st_gid = 54322;
    st.st_size = 1234;
    std::string line = fsel_long_line("notes.txt", st, false);
    EXPECT_EQ(line.substr(0, 26 + 3 + 10 + 9 + 9),
              "notes.txt       -rw-r--r--  1 54321    54322       1234  ")
        << line;
}

TEST_F(FileChooserListing, DeviceNumbersAndModeLetters) {
    struct stat st {};
    ASSERT_EQ(stat("/dev/null", &st), 0);
    std::string line = fsel_long_line("null", st, false);
    EXPECT_EQ(line.substr(16, 1), "c");
    // /dev/null is 1,3 on Linux: a device number wider than 16 bits would
    // still split correctly through major() and minor().
    EXPECT_EQ(line.substr(48, 9), "  1,  3  ") << line;
    struct stat big = st;
    big.st_rdev = makedev(300, 70000);
    line = fsel_long_line("big", big, false);
    EXPECT_NE(line.find("300,70000"), std::string::npos) << line;

    struct {
        mode_t mode;
        const char *text;
    } rows[] = {
        {S_IFREG | 0755, "-rwxr-xr-x"},  {S_IFDIR | 01777, "drwxrwxrwt"}, {S_IFDIR | 01770, "drwxrwx--T"},
        {S_IFREG | 04755, "-rwsr-xr-x"}, {S_IFREG | 04644, "-rwSr--r--"}, {S_IFREG | 02711, "-rwx--s--x"},
        {S_IFREG | 02600, "-rw---S---"}, {S_IFBLK | 0660, "brw-rw----"},  {S_IFIFO | 0600, "prw-------"},
    };
    for (const auto &r : rows)
        EXPECT_EQ(fsel_mode_string(r.mode), r.text);
}

TEST_F(FileChooserListing, GrowsPastWhatTheDirectorySizeSuggests) {
    // Directory sizes on Linux say nothing of their entry count: 600 entries
    // in a tmpfs or ext4 directory of a few blocks must all be listed.
    std::string dir = tree.path + "/many";
    fs::create_directory(dir);
    for (int i = 0; i < 600; ++i)
        std::ofstream(dir + "/file" + std::to_string(i) + std::string(60, 'x'));
    fsel_listing out;
    ASSERT_TRUE(fsel_read_dir(dir.c_str(), "*", FSEL_FILES, false, nullptr, out));
    EXPECT_EQ(out.size(), 600u);
    EXPECT_FALSE(fsel_read_dir((tree.path + "/missing").c_str(), "*", FSEL_FILES, false, nullptr, out));
}

TEST(FileChooserGlob, Cases) {
    struct {
        const char *pattern, *name;
        int match;
    } rows[] = {
        {"*", "anything", 1}, {"*", "", 1},
        {"*.c", "a.c", 1},    {"*.c", "a.cc", 0},
        {"a?c", "abc", 1},    {"a?c", "ac", 0},
        {"**?", "x", 1},      {"*?", "", 0},
        {"*?x", "abx", 1},    {"a*b*c", "aXbYc", 1},
        {"a*b*c", "aXbY", 0}, {"[ab]", "a", 0},
        {"[ab]", "[ab]", 1},  {"*ab", "aab", 1},
        {"abc", "abcd", 0},   {"with ?lanks*", "with blanks.txt", 1},
    };
    for (const auto &r : rows)
        EXPECT_EQ(fsel_glob_match(r.pattern, r.name), r.match) << r.pattern << " on " << r.name;
}

TEST(FileChooserPaths, NormaliseAndSplit) {
    struct {
        const char *in, *out;
        int len;
    } rows[] = {
        {"/usr//lib/./x", "/usr/lib/x/", 11},
        {"/usr/lib/..", "/usr/", 5},
        {"/..", "/", 1},
        {"/", "/", 1},
        {"//host/a/../..", "//host/", 1},
        {"a/../..", "../", 3},
        {"a/..", "./", 2},
        {"", "./", 2},
        {"/a/b/", "/a/b/", 5},
    };
    for (const auto &r : rows) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%s", r.in);
        EXPECT_EQ(fsel_normalise_path(buf), r.len) << r.in;
        EXPECT_STREQ(buf, r.out) << r.in;
    }
    struct {
        const char *path, *dir, *name;
    } splits[] = {{"/etc", "/", "etc"},
                  {"/etc/passwd", "/etc", "passwd"},
                  {"notes", ".", "notes"},
                  {"a/b c", "a", "b c"}};
    for (const auto &s : splits) {
        std::string d, n;
        fsel_split_path(s.path, d, n);
        EXPECT_EQ(d, s.dir);
        EXPECT_EQ(n, s.name);
    }
}

} // namespace

// ---- the chooser on the screen --------------------------------------------------

#include "tests/support/sandbox.h"
#include "tests/support/slurp.h"
#include "tests/support/terminal.h"

namespace {

using namespace testsupport;

const std::string fsel_demo = std::string(TESVAN_TEST_PROGRAMS) + "/file_chooser_demo";

// The screen tests' tree, inside the sandbox: "sub" holds one file.
std::string make_tree(Sandbox &sb) {
    sb.write_file("tree/sub/inner.txt", "x");
    for (const char *f : {"alpha.c", "notes.txt", "with blanks.txt", long_name})
        sb.write_file(std::string("tree/") + f, "x");
    fs::create_directory(sb.base() + "/tree/Beta dir");
    return sb.base() + "/tree";
}

launch_options fsel_opts(Sandbox &sb, std::vector<std::string> args) {
    launch_options o;
    o.argv = {fsel_demo};
    o.argv.insert(o.argv.end(), args.begin(), args.end());
    o.env = sb.env();
    o.cwd = sb.base();
    return o;
}

} // namespace

TEST(FileChooserScreen, FilesModeWalksDownAndUpAndChoosesANameWithBlanks) {
    Sandbox sb;
    std::string tree = make_tree(sb);
    Terminal t(fsel_opts(sb, {"--mode", "2", "--start", tree}));
    ASSERT_TRUE(t.wait_for_text("Beta dir/"));
    EXPECT_TRUE(t.wait_for_text("../"));
    EXPECT_TRUE(t.wait_for_text(long_name)); // the short listing shows whole names
    // Return on a directory enters it in this mode; "<" comes back.
    t.send_key("Down");
    t.send_key("Down");
    t.send_key("Return");
    ASSERT_TRUE(t.wait_for_text("inner.txt"));
    EXPECT_TRUE(t.wait_for_gone("notes.txt"));
    t.send("<");
    ASSERT_TRUE(t.wait_for_text("notes.txt"));
    t.send_key("End");
    t.send_key("Return");
    ASSERT_TRUE(t.wait_for_row(0, "chosen " + tree));
    EXPECT_TRUE(t.wait_for_row(15, "= with blanks.txt"));
    EXPECT_TRUE(t.wait_for_row(1, "cwd " + sb.base())) << "the working directory is put back";
    t.send("q");
    EXPECT_EQ(t.wait_exit_code(), 0);
}

TEST(FileChooserScreen, DirectoriesModeListsOnlyDirectories) {
    Sandbox sb;
    std::string tree = make_tree(sb);
    Terminal t(fsel_opts(sb, {"--mode", "0", "--start", tree}));
    ASSERT_TRUE(t.wait_for_text("Beta dir/"));
    EXPECT_TRUE(t.wait_for_text("sub/"));
    EXPECT_EQ(t.screen_text().find("alpha.c"), std::string::npos) << t.dump();
    // ">" goes into "sub" (nothing to list there), "<" back, Return chooses.
    t.send_key("Down");
    t.send_key("Down");
    t.send(">");
    ASSERT_TRUE(t.wait_for_gone("Beta dir/"));
    t.send("<");
    ASSERT_TRUE(t.wait_for_text("Beta dir/"));
    t.send_key("Down");
    t.send_key("Return");
    ASSERT_TRUE(t.wait_for_row(0, "chosen " + tree));
    EXPECT_TRUE(t.wait_for_row(15, "= Beta dir"));
    t.send("q");
    EXPECT_EQ(t.wait_exit_code(), 0);
}

TEST(FileChooserScreen, MultipleChoiceInTheLongListingReturnsWholeNames) {
    Sandbox sb;
    std::string tree = make_tree(sb);
    Terminal t(fsel_opts(sb, {"--mode", "1", "--multi", "--long", "--start", tree}));
    // The long lines: the name cut at 15 columns, then the mode column.
    std::string cut = std::string(long_name).substr(0, 15);
    ASSERT_TRUE(t.wait_for_text(cut + " -rw-r--r--"));
    EXPECT_TRUE(t.wait_for_text("sub/            drwx"));
    EXPECT_EQ(t.screen_text().find(long_name), std::string::npos);
    // Items: ../ Beta dir/ sub/ <long> alpha.c notes.txt with blanks.txt
    t.send_key("Down");
    t.send_key("Down");
    t.send_key("Down");
    t.send(" "); // marks the long name and moves to alpha.c
    t.send_key("End");
    t.send(" ");
    t.send_key("Return");
    ASSERT_TRUE(t.wait_for_row(0, "chosen " + tree));
    EXPECT_TRUE(t.wait_for_row(15, std::string("= ") + long_name));
    EXPECT_TRUE(t.wait_for_row(16, "= with blanks.txt"));
    t.send("q");
    EXPECT_EQ(t.wait_exit_code(), 0);
}

TEST(FileChooserScreen, TypedGlobListsMatchingFilesOnce) {
    Sandbox sb;
    std::string tree = make_tree(sb);
    Terminal t(fsel_opts(sb, {"--mode", "2", "--prompt", "--start", tree}));
    ASSERT_TRUE(t.wait_for_row(22, "Path: " + tree + "/"));
    ASSERT_TRUE(t.wait_for_text("notes.txt"));
    t.send("*.c");
    t.send_key("Return");
    ASSERT_TRUE(t.wait_for_gone("notes.txt"));
    EXPECT_TRUE(t.wait_for_text("alpha.c"));
    EXPECT_TRUE(t.wait_for_text("sub/")) << "directories stay listed";
    // The next change of directory lists everything again.
    t.send_key("Down");
    t.send_key("Down");
    t.send(">");
    ASSERT_TRUE(t.wait_for_text("inner.txt"));
    ASSERT_TRUE(t.wait_for_row(22, "Path: " + tree + "/sub/"));
    t.send("<");
    ASSERT_TRUE(t.wait_for_text("notes.txt"));
    // A typed name is the result, split into directory and name.
    t.send("sub/new file");
    t.send_key("Return");
    ASSERT_TRUE(t.wait_for_row(0, "chosen " + tree + "/sub"));
    EXPECT_TRUE(t.wait_for_row(15, "= new file"));
    t.send("q");
    EXPECT_EQ(t.wait_exit_code(), 0);
}

TEST(FileChooserScreen, TheCallersCheckRefusesAName) {
    Sandbox sb;
    std::string tree = make_tree(sb);
    Terminal t(fsel_opts(sb, {"--mode", "2", "--start", tree, "--refuse", "notes.txt"}));
    ASSERT_TRUE(t.wait_for_text("notes.txt"));
    // ../ Beta dir/ sub/ <long> alpha.c notes.txt with blanks.txt
    for (int i = 0; i < 5; ++i)
        t.send_key("Down");
    t.send_key("Return");
    ASSERT_TRUE(t.wait_for_row(23, "refused notes.txt"));
    EXPECT_TRUE(t.wait_for_text("alpha.c")) << "the list stays on the screen";
    t.send_key("Up");
    t.send_key("Return");
    ASSERT_TRUE(t.wait_for_row(0, "chosen " + tree));
    EXPECT_TRUE(t.wait_for_row(15, "= alpha.c"));
    t.send("q");
    EXPECT_EQ(t.wait_exit_code(), 0);
}

TEST(FileChooserScreen, UpFromTheRootGoesBackToTheStartAndEscapeCancels) {
    Sandbox sb;
    std::string tree = make_tree(sb);
    Terminal t(fsel_opts(sb, {"--mode", "2", "--start", tree}));
    ASSERT_TRUE(t.wait_for_text("notes.txt"));
    int depth = static_cast<int>(std::count(tree.begin(), tree.end(), '/'));
    for (int i = 0; i < depth; ++i)
        t.send("<");
    ASSERT_TRUE(t.wait_for_text("etc/")); // the machine's root
    t.send("<");
    ASSERT_TRUE(t.wait_for_text("notes.txt"));
    t.send_key("Escape");
    ASSERT_TRUE(t.wait_for_row(0, "cancelled"));
    EXPECT_TRUE(t.wait_for_row(1, "cwd " + sb.base()));
    t.send("q");
    EXPECT_EQ(t.wait_exit_code(), 0);
}

TEST(FileChooserScreen, FixedRootAndExtraEntry) {
    Sandbox sb;
    std::string tree = make_tree(sb);
    Terminal t(fsel_opts(sb, {"--mode", "1", "--start", tree, "--root", tree, "--extra", "(none)"}));
    ASSERT_TRUE(t.wait_for_text("(none)"));
    EXPECT_EQ(t.screen_text().find("../"), std::string::npos) << "no way up from the root";
    // (none) Beta dir/ sub/ ...
    t.send_key("Down");
    t.send_key("Down");
    t.send(">");
    ASSERT_TRUE(t.wait_for_text("inner.txt"));
    EXPECT_TRUE(t.wait_for_text("../"));
    EXPECT_TRUE(t.wait_for_text("(none)")) << "the extra entry heads every listing";
    t.send("<");
    ASSERT_TRUE(t.wait_for_text("notes.txt"));
    t.send("<"); // at the root: nothing happens
    t.send_key("Down");
    t.send(">");
    ASSERT_TRUE(t.wait_for_gone("notes.txt")) << "still in the root: Down then > enters Beta dir";
    t.send("<");
    ASSERT_TRUE(t.wait_for_text("notes.txt"));
    t.send_key("Home");
    t.send_key("Return");
    ASSERT_TRUE(t.wait_for_row(0, "chosen " + tree));
    EXPECT_TRUE(t.wait_for_row(15, "= (none)"));
    t.send("q");
    EXPECT_EQ(t.wait_exit_code(), 0);
}

// ---- marks in the multiple choice -----------------------------------------------

TEST(FileChooserScreen, MarkingANameTheCheckRefusesBeepsAndLeavesItUnmarked) {
    Sandbox sb;
    std::string tree = make_tree(sb);
    Terminal t(fsel_opts(sb, {"--mode", "1", "--multi", "--start", tree, "--refuse", "notes.txt"}));
    ASSERT_TRUE(t.wait_for_text("notes.txt"));
    // ../ Beta dir/ sub/ <long> alpha.c notes.txt with blanks.txt
    for (int i = 0; i < 5; ++i)
        t.send_key("Down");
    t.send(" "); // refused: no mark, and the list stays on notes.txt
    ASSERT_TRUE(t.wait_for_row(23, "refused notes.txt"));
    t.send_key("Down");
    t.send(" ");
    t.send_key("Return");
    ASSERT_TRUE(t.wait_for_row(0, "chosen " + tree));
    EXPECT_TRUE(t.wait_for_row(15, "= with blanks.txt"));
    t.send("q");
    EXPECT_EQ(t.wait_exit_code(), 0);
}

TEST(FileChooserScreen, OneMarkOnTheCurrentEntryStillHoldsUpAndDownAndIsKept) {
    Sandbox sb;
    std::string tree = make_tree(sb);
    Terminal t(fsel_opts(sb, {"--mode", "1", "--multi", "--start", tree}));
    ASSERT_TRUE(t.wait_for_text("notes.txt"));
    // ../ Beta dir/ sub/ <long> alpha.c notes.txt with blanks.txt
    for (int i = 0; i < 4; ++i)
        t.send_key("Down");
    t.send(" ");      // marks alpha.c and moves to notes.txt
    t.send_key("Up"); // back: the one mark is the current entry
    t.send("<");      // refused while an entry is marked
    t.send_key("Up");
    t.send_key("Up");
    t.send(">"); // on sub/: refused as well
    for (int i = 0; i < 3; ++i)
        t.send_key("Down");
    t.send_key("Return"); // on notes.txt: the kept mark is what is chosen
    ASSERT_TRUE(t.wait_for_row(0, "chosen " + tree));
    EXPECT_TRUE(t.wait_for_row(15, "= alpha.c"));
    t.send("q");
    EXPECT_EQ(t.wait_exit_code(), 0);
}

TEST(FileChooserScreen, ALargeDirectoryCostsLittleMoreThanItsNames) {
    Sandbox sb;
    const int count = 20000;
    fs::create_directory(sb.base() + "/empty");
    fs::create_directory(sb.base() + "/many");
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/many/file_%05d", i);
        std::ofstream(sb.base() + name);
    }
    // The most memory the program has held, in KiB, once the list is up.
    auto peak_kib = [&](const std::string &dir, const std::string &shown) {
        Terminal t(fsel_opts(sb, {"--start", sb.base() + dir}));
        EXPECT_TRUE(t.wait_for_text(shown));
        std::string status = testsupport::slurp("/proc/" + std::to_string(t.pid()) + "/status");
        size_t at = status.find("VmHWM:");
        return at == std::string::npos ? -1L : std::atol(status.c_str() + at + 6);
    };
    long small = peak_kib("/empty", "../"), large = peak_kib("/many", "file_00000");
    ASSERT_GT(small, 0);
    // Eleven characters a name; the listing, the list's item array and its
    // marks add a few dozen bytes more, not a copy of the listing.
    EXPECT_LT((large - small) * 1024 / count, 120)
        << small << " KiB empty, " << large << " KiB with " << count;
}
