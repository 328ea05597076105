// The framework message strings: the line reader, look-ups by section, the
// fatal reports of a missing, unreadable or wrong-version file, and the
// shipped libstrs itself (version, formats, label lengths).
#include "framework/lib_path.h"
#include "framework/messages.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "tests/support/fresh_process.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

using testsupport::TempDir;

// A message file whose section 5 holds `version` as message 35 (or stops
// short of it).
std::string small_libstrs(const char *version) {
    std::string s = "6\n7\n8\n9\n10\n11\nshell\ndate\nspell\nform\nhelp\n";
    for (int i = 0; i < 35; ++i)
        s += "m" + std::to_string(i) + "\n";
    if (version)
        s += std::string(version) + "\n";
    return s;
}

} // namespace

TEST(MsgLoadLines, CountsOnlyLinesEndedByNewline) {
    TempDir d;
    // A tail after the last newline is not counted: "a\nb" gives one line, while "\n\n" gives two
    // empty ones. An empty file is no failure; it gives count 0 and an array with just its closing
    // null.
    struct Case {
        const char *text;
        int count;
        const char *last; // the last line read, or null for none
    } cases[] = {
        {"a\nb\n", 2, "b"},
        {"a\nb", 1, "a"},
        {"", 0, nullptr},
        {"\n\n", 2, ""},
    };
    for (const Case &c : cases) {
        std::string p = d.write("f", c.text);
        // Starts at -1 so that a count the loader leaves unset cannot pass for the empty file's 0.
        int n = -1;
        char **lines = msg_load_lines(p.c_str(), &n);
        ASSERT_NE(lines, nullptr) << c.text;
        EXPECT_EQ(n, c.count) << c.text;
        EXPECT_EQ(lines[n], nullptr);
        if (c.last) {
            EXPECT_STREQ(lines[n - 1], c.last);
        }
        msg_free_lines(lines);
    }
    EXPECT_EQ(msg_load_lines((d.path() + "/missing").c_str()), nullptr);
    EXPECT_EQ(msg_load_lines(d.path().c_str()), nullptr) << "a directory cannot be read whole";
}

TEST(MsgFormat, ChecksConversionsAgainstTheCallSite) {
    // convs has one letter per argument the call passes, in order. %% takes none, and flags, width
    // and precision are allowed, but %n, a * width, numbered arguments, length modifiers and a
    // lone % at the end are refused.
    struct Case {
        const char *text, *convs;
        bool ok;
    } cases[] = {
        {"%s: %s%s", "sss", true}, {"plain", "", true},   {"100%% %d", "d", true}, {"%-8.8s|", "s", true},
        {"%s", "ss", false},       {"%s %s", "s", false}, {"%d", "s", false},      {"%n", "", false},
        {"%*d", "d", false},       {"%1$s", "s", false},  {"%ld", "d", false},     {"trailing %", "", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(msg_format_matches(c.text, c.convs), c.ok) << c.text << " / " << c.convs;
}

// msg_lib_open() ends the process, so EXPECT_EXIT runs it in a child, which inherits the
// environment set here. The lib directory exists but is empty and the user directory is not
// created, so both places named in the report lack the file.
TEST(MsgLibOpen, MissingFileIsFatalWithStatus1) {
    if (testsupport::rerun_in_fresh_process())
        return;
    TempDir d;
    std::string lib = d.path() + "/lib", users = d.path() + "/u";
    fs::create_directories(lib);
    setenv("QVLIB", lib.c_str(), 1);
    setenv("QVPATH", users.c_str(), 1);
    std::string want = "Could not find <libstrs> in <" + users + "> or <" + lib + ">\n";
    EXPECT_EXIT(msg_lib_open(), testing::ExitedWithCode(1), testing::HasSubstr(want.substr(0, 80)));
}

TEST(MsgLibOpen, FatalTextsAreCutAt80Characters) {
    if (testsupport::rerun_in_fresh_process())
        return;
    TempDir d;
    // 120 characters make the report too long whatever the temporary path is. The text before the
    // lib path takes 47 characters, so the cut at 80 falls 33 characters into that path.
    std::string lib = d.path() + "/" + std::string(120, 'l');
    fs::create_directories(lib);
    setenv("QVLIB", lib.c_str(), 1);
    setenv("QVPATH", "/nonexistent", 1);
    std::string full = "Could not find <libstrs> in </nonexistent> or <" + lib + ">\n";
    // The printer appends the system error to the first 80 characters.
    EXPECT_EXIT(msg_lib_open(), testing::ExitedWithCode(1),
                testing::StartsWith(full.substr(0, 80) + ": No such file"));
}

TEST(MsgLibOpen, UnreadableFileIsFatalWithStatus1) {
    if (testsupport::rerun_in_fresh_process())
        return;
    TempDir d;
    fs::create_directories(d.path() + "/libstrs"); // found by stat, cannot be read
    setenv("QVLIB", d.path().c_str(), 1);
    setenv("QVPATH", "", 1);
    std::string want = "$QVLIB=" + d.path() + ", can't open \"" + d.path() + "/libstrs\"";
    EXPECT_EXIT(msg_lib_open(), testing::ExitedWithCode(1), testing::HasSubstr(want));
}

TEST(MsgLibOpen, WrongOrMissingVersionIsFatalWithStatus1) {
    if (testsupport::rerun_in_fresh_process())
        return;
    // The cast gives both list elements the type const char *, without which the list's type could
    // not be deduced. A file too short to hold message 35 must give the same report as one with
    // another version.
    for (const char *version : {"1.0", static_cast<const char *>(nullptr)}) {
        TempDir d;
        std::string p = d.write("libstrs", small_libstrs(version));
        setenv("QVLIB", d.path().c_str(), 1);
        setenv("QVPATH", "", 1);
        std::string want = "Error: wrong version of " + p + "\nexpected\t2.0.a\n";
        EXPECT_EXIT(msg_lib_open(), testing::ExitedWithCode(1), testing::HasSubstr(want));
    }
}

TEST(MsgLibOpen, UserDirectoryOverridesTheLibrary) {
    if (testsupport::rerun_in_fresh_process())
        return;
    TempDir d;
    std::string lib = d.path() + "/lib", users = d.path() + "/u";
    fs::create_directories(lib);
    fs::create_directories(users);
    // This file would fail the version check with status 1, so reaching std::exit() with 0 shows
    // that the user's copy was taken.
    d.write("lib/libstrs", "broken\n");
    d.write("u/libstrs", small_libstrs("2.0.a"));
    setenv("QVLIB", lib.c_str(), 1);
    setenv("QVPATH", users.c_str(), 1);
    EXPECT_EXIT(
        {
            msg_lib_open();
            std::exit(msg_get(0, 0) && std::strcmp(msg_get(0, 0), "shell") == 0 ? 0 : 3);
        },
        testing::ExitedWithCode(0), "");
}

TEST(MsgGet, LooksUpBySectionAndStaysInsideTheFile) {
    if (testsupport::rerun_in_fresh_process())
        return;
    TempDir d;
    std::string p = d.write("libstrs", small_libstrs("2.0.a"));
    EXPECT_EXIT(
        {
            if (msg_load(p.c_str()) != 1 || msg_load("/nonexistent") != 1)
                std::exit(2);
            bool ok = std::strcmp(msg_get(0, 1), "date") == 0 && std::strcmp(msg_get(34, 5), "m34") == 0 &&
                      std::strcmp(msg_get(35, 5), "2.0.a") == 0 && msg_get(36, 5) == nullptr &&
                      msg_get(-1, 5) == nullptr && msg_get(0, 6) == nullptr && msg_get(0, -1) == nullptr &&
                      msg_count() == 47;
            std::exit(ok ? 0 : 3);
        },
        testing::ExitedWithCode(0), "");
}

// The shipped message file: loaded the way every program loads it.
class ShippedLibstrs : public testing::Test {
  protected:
    static void SetUpTestSuite() { ASSERT_EQ(msg_load(TESVAN_FW_DIR "/libstrs"), 1); }
    static std::string get(int n, int s) {
        const char *m = msg_get(n, s);
        return m ? m : "<missing>";
    }
};

TEST_F(ShippedLibstrs, SectionsFollowEachOtherWithoutGaps) {
    // Messages each section must hold (the highest number any caller uses, plus 1).
    int sizes[] = {7, 14, 15, 19, 11, 44};
    int count = 0;
    char **lines = msg_load_lines(TESVAN_FW_DIR "/libstrs", &count);
    ASSERT_NE(lines, nullptr);
    int line = 6;
    for (int s = 0; s < 6; ++s) {
        EXPECT_EQ(std::string(lines[s]), std::to_string(line)) << "start of section " << s;
        for (int n = 0; n < sizes[s]; ++n)
            EXPECT_FALSE(get(n, s).empty()) << "message " << n << " of section " << s;
        line += sizes[s];
    }
    EXPECT_EQ(count, line) << "the file holds exactly the numbered messages";
    msg_free_lines(lines);
    EXPECT_EQ(get(35, 5), "2.0.a");
}

TEST_F(ShippedLibstrs, FormatsTakeWhatTheirCallersPass) {
    // A reworded message must keep its conversions in number, kind and order; {11, 3, "dd"}, for
    // one, has to take two %d.
    struct Case {
        int n, s;
        const char *convs;
    } cases[] = {
        {11, 3, "dd"}, {12, 3, "s"},   {13, 3, "s"},    {14, 2, "d"},
        {21, 5, "s"},  {36, 5, "sss"}, {37, 5, "ssss"},
    };
    for (const Case &c : cases)
        EXPECT_TRUE(msg_format_matches(msg_get(c.n, c.s), c.convs))
            << "message " << c.n << " of section " << c.s << ": " << get(c.n, c.s);
}

TEST_F(ShippedLibstrs, TextsFitWhereTheyAreShown) {
    for (int n : {24, 25, 26, 27, 28, 29, 30, 32, 34})
        EXPECT_LE(get(n, 5).size(), 8u) << "label text " << n;
    EXPECT_EQ(get(9, 5).size(), 2u) << "the two area delimiters";
    EXPECT_EQ(get(8, 5).size(), 3u) << "the overwrite indicator";
    EXPECT_LE(get(9, 4).size(), 15u) << "help mode title";
    EXPECT_LE(get(3, 5).size(), 12u) << "busy text";
    EXPECT_LE(get(5, 5).size(), 46u) << "print-screen title inside 50 columns";
    EXPECT_EQ(get(13, 1).size(), 20u) << "weekday header: seven 3-column cells";
    // atoi() gives 0 for a text that does not start with a number, so the lower bound of 1 also
    // catches an idle text that is no number.
    int idle = std::atoi(get(38, 5).c_str()), jitter = std::atoi(get(39, 5).c_str());
    EXPECT_TRUE(idle >= 1 && idle <= 1500);
    EXPECT_TRUE(jitter >= 0 && jitter <= 30);
    for (int n : {7, 10})
        EXPECT_TRUE(get(n, 1) == "0" || get(n, 1) == "1") << n;
    for (int n = 40; n <= 43; ++n) {
        std::string line = get(n, 5);
        EXPECT_GE(std::count(line.begin(), line.end(), ','), 3) << "old list line " << n;
    }
}
