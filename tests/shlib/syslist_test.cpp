// The lists behind the pick lists: columns cut from command output, lines
// that cannot be chosen, files read into lists, names joined for a field and
// paths made relative to the working directory.
#include "shlib/syslist.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>

namespace {

// Checks the list helpers from raw text to a chosen line: parse_columns feeds selectfield,
// iarray2enable builds the mask of selectable lines, file2array and syslist_concat fill a syslist,
// and array2line and make_one_line join items again. Fatal cases run as death tests that expect
// status 1 and the routine's name on standard error. The relative path test changes the working
// directory of the whole process and must put it back.
TEST(Syslist, SelectfieldCutsTheWantedColumns) {
    struct row {
        const char *line;
        const char *columns;
        char sep;
        const char *expected;
    } rows[] = {
        {"x:y z:w", "2", ':', "y z"},           // blanks inside a field stay
        {"root  tty01 Mar", "2", ' ', "tty01"}, // a run of blanks is one gap
        {"root  tty01 Mar 3", "2 3", ' ', "tty01 Mar"},
        {"a:b:c:d", "1 3", ':', "a c"},
        {"a:b:c:d", "2 3", ':', "b c"},       // neighbouring fields
        {"  PID TTY", "0", ' ', "  PID TTY"}, // 0 is the whole line
        {"one two", "", ' ', ""},
        {"one two", "5", ' ', ""}, // past the end of the line
    };
    for (const row &r : rows) {
        SCOPED_TRACE(std::string(r.line) + " / " + r.columns);
        // Fields are joined with one blank whatever the separator was: "a:b:c:d" with columns 1
        // and 3 gives "a c".
        EXPECT_EQ(selectfield(r.line, parse_columns(r.columns, 19), r.sep), r.expected);
    }
}

TEST(Syslist, FieldNumbersThatDoNotAscendAreFatal) {
    // A repeated number is refused just like a descending one.
    EXPECT_EXIT(selectfield("a b c", {2, 2}, ' '), ::testing::ExitedWithCode(1), "selectfield");
    EXPECT_EXIT(iarray2enable({3, 1}, 5), ::testing::ExitedWithCode(1), "iarray2enable");
}

TEST(Syslist, ParseColumnsStopsAtTheLimitAndAtAWordThatIsNoNumber) {
    // The limit counts numbers, not their values: with 2, the 1 and the 3 are kept and the 5 is
    // dropped.
    EXPECT_EQ(parse_columns("1 3 5", 2), (std::vector<int>{1, 3}));
    EXPECT_EQ(parse_columns(" 2 x 4", 19), (std::vector<int>{2}));
    EXPECT_TRUE(parse_columns(nullptr, 19).empty());
}

TEST(Syslist, EnableMaskMarksTheListedLinesAndIgnoresLinesBeyondTheList) {
    // One byte for each line, counted from 1, where 0 marks a listed line that cannot be chosen.
    // The explicit length is needed because the literal starts with a zero byte and would
    // otherwise become an empty string.
    EXPECT_EQ(iarray2enable({1, 2}, 4), std::string("\0\0\1\1", 4));
    EXPECT_EQ(iarray2enable({2, 9}, 3), std::string("\1\0\1", 3));
    EXPECT_EQ(iarray2enable({1}, 0), "") << "an empty output is no failure";
    EXPECT_EQ(iarray2enable({0, 2}, 3), "") << "0 first: every line selectable";
    EXPECT_EQ(iarray2enable({}, 3), "");
}

TEST(Syslist, File2arrayReadsAtMost500WholeLinesWithTabsExpanded) {
    testsupport::TempDir dir;
    std::string many;
    for (int i = 1; i <= 600; ++i)
        many += "line " + std::to_string(i) + "\n";
    syslist list;
    file2array(dir.write("many", many).c_str(), list);
    ASSERT_EQ(list.count(), SYSLIST_MAX);
    EXPECT_EQ(list.items.back(), "line 500");

    std::string longline(400, 'x');
    // The list still holds 500 items here, so this also shows that reading replaces the old
    // content. The tab runs to column 8, which puts seven blanks between a and b.
    file2array(dir.write("odd", "a\tb\n" + longline + "\n\nlast").c_str(), list);
    EXPECT_EQ(list.items, (std::vector<std::string>{"a       b", longline, "", "last"}))
        << "a last line without a newline keeps its last character";
    // The width is the longest item plus 6: 400 + 6.
    EXPECT_EQ(list.width, 406);

    EXPECT_EXIT(file2array(dir.file("missing").c_str(), list), ::testing::ExitedWithCode(1), "file2array");
}

TEST(Syslist, ConcatCopiesUpTo500Items) {
    syslist a, b;
    for (int i = 0; i < 300; ++i) {
        a.items.push_back("a" + std::to_string(i));
        b.items.push_back("b" + std::to_string(i));
    }
    a.width = 10;
    b.width = 12;
    // With 300 items already in a, only b0 to b199 fit below the limit of 500, at positions 300 to
    // 499.
    syslist_concat(a, b);
    ASSERT_EQ(a.count(), 500);
    EXPECT_EQ(a.items[499], "b199");
    EXPECT_EQ(a.width, 12);
    b.items.assign(1, "refilled"); // the source refilled: the copies stay
    EXPECT_EQ(a.items[300], "b0");
    syslist_clear(a);
    EXPECT_EQ(a.count(), 0);
    EXPECT_EQ(a.width, 0);
}

TEST(Syslist, Array2lineJoinsTheChosenItemsWithin255Characters) {
    std::vector<std::string> items = {"root", "bin", "daemon"};
    EXPECT_EQ(array2line(items, {0, 2}, ","), "root,daemon");
    std::vector<std::string> long_items = {std::string(200, 'a'), std::string(60, 'b'), "c"};
    // 200 letters and a blank make 201; 60 more would give 261, so joining stops there. The "c"
    // would still fit but is not tried, and the separator already added stays.
    EXPECT_EQ(array2line(long_items, {0, 1, 2}, " "), std::string(200, 'a') + " ")
        << "the item that would pass 255 characters and those after it are left out";
    EXPECT_EQ(make_one_line({"a b", "c"}, "./"), "./a b ./c");
}

TEST(Syslist, RelativePathFromTheWorkingDirectory) {
    testsupport::TempDir dir;
    dir.write("sub/deeper/f", "");
    char real[PATH_MAX];
    // getcwd reports a path with links resolved, so the base must be resolved too or the two might
    // share no prefix.
    ASSERT_TRUE(realpath(dir.path().c_str(), real));
    std::string base = real;
    char old[PATH_MAX];
    ASSERT_TRUE(getcwd(old, sizeof old));
    ASSERT_EQ(chdir((base + "/sub").c_str()), 0);
    // For a base of "/tmp/d" the two slashes add two steps to the first, giving "../../.." for
    // tmp, d and sub.
    std::string up_to_root = ".."; // one ".." for each component of base/sub
    for (char c : base)
        if (c == '/')
            up_to_root += "/..";
    struct row {
        std::string path, expected;
    } rows[] = {
        {base + "/sub", "."}, {base + "/sub/deeper", "deeper"},
        {base, ".."},         {base + "/other/x", "../other/x"},
        {"/", up_to_root},    {"rel/name", "rel/name"},
    };
    for (const row &r : rows)
        EXPECT_EQ(relative_path(r.path.c_str()).value_or("?"), r.expected) << r.path;
    // Later tests must not start in a directory that is removed along with dir.
    ASSERT_EQ(chdir(old), 0);
}

TEST(Syslist, ListDirGivesTheVisibleNames) {
    testsupport::TempDir dir;
    dir.write(".hidden", "");
    dir.write("shown", "");
    // Each name is followed by a blank, the last one included.
    EXPECT_EQ(list_dir(dir.path().c_str()).value_or("?"), "shown ");
    EXPECT_FALSE(list_dir(dir.file("missing").c_str()));
}

} // namespace
