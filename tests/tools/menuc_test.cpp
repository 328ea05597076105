// The menu compiler's report of each authoring mistake: file and line, a clear
// message, status 1 and no output file.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "tests/support/compile_def.h"
#include "tests/support/temp_dir.h"

namespace {

// Feeds small menu sources to the menu compiler and checks the exit status, the error text and
// whether an output file appears. The fixture's compile writes the source, clears any old output,
// runs the compiler and fills a result that starts out as a failure. Sources at the size limits
// must pass silently, and a table of faulty ones must each be reported with the exact file and
// line. A last test bypasses compile to see what happens to an output left over from before.
struct run_result {
    int status = -1;
    std::string err;
    bool wrote = false;
};

class MenucTest : public ::testing::Test {
  protected:
    // Source and output keep the same names in the fixture's directory, so one test can call this
    // repeatedly; each call overwrites the source before running the compiler.
    run_result compile(const std::string &source) {
        const std::string src = dir_ + "/m.menu", out = dir_ + "/m.bin";
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the compiler reads it.
        std::ofstream(src) << source;
        // Without this, an output from an earlier call in the same test would make a refused
        // source look as if it had written one.
        std::remove(out.c_str());
        run_result r;
        r.status = testsupport::compile_def("menuc", src, out, &r.err);
        struct stat sb;
        r.wrote = ::stat(out.c_str(), &sb) == 0;
        return r;
    }
    std::string src_name() const { return dir_ + "/m.menu"; }

    // Must stay declared before dir_: members are initialised in declaration order, and dir_ takes
    // its path from this one.
    testsupport::TempDir tmp_{"menuc_test"};
    std::string dir_ = tmp_.path();
};

// The start of a source that is fine; each case appends its mistake.
const char *const good_top = "menu top\n"
                             "Files | F | -> files | 5 | Work with files\n"   // line 2
                             "Quit  | Q | 9        | - | Leave the program\n" // line 3
                             "menu files\n"                                   // line 4
                             "List  | L | 1        | 6 | List files\n";       // line 5

std::string many_items(int n) {
    std::string s = "menu top\n";
    for (int i = 0; i < n; ++i)
        s += std::string("I") + static_cast<char>('a' + i) + " | " + static_cast<char>('A' + i) + " | " +
             std::to_string(i) + " | - | item\n";
    return s;
}

std::string nested(int levels) {
    // level 1 is the top menu; each menu m<i> opens m<i+1>.
    std::string s;
    for (int i = 1; i <= levels; ++i) {
        s += i == 1 ? "menu top\n" : "menu m" + std::to_string(i) + "\n";
        if (i < levels)
            s += "Down | D | -> m" + std::to_string(i + 1) + " | - | deeper\n";
        else
            s += "Leaf | L | 1 | - | the bottom\n";
    }
    return s;
}

TEST_F(MenucTest, GoodSourceCompiles) {
    run_result r = compile(good_top);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(r.wrote);
    // Twenty levels here and sixteen items below are the largest sizes accepted; the table of
    // mistakes uses one more of each.
    r = compile(nested(20));
    EXPECT_EQ(r.status, 0) << r.err;
    r = compile(many_items(16));
    EXPECT_EQ(r.status, 0) << r.err;
}

TEST_F(MenucTest, EachMistakeNamesItsLine) {
    // The message must follow "file:line: " directly, so it gives the start of the compiler's
    // wording, not just any part of it.
    struct mistake {
        const char *what;
        std::string source;
        int line;
        const char *message;
    };
    // A std::string copy, because two character pointers cannot be joined with + in the table
    // below.
    const std::string top = good_top;
    const mistake cases[] = {
        {"17 items", many_items(17), 18, "menu 'top' has more than 16 items"},
        {"duplicate hot key", top + "Look | l | 2 | - | again\n", 6,
         "hot key 'L' is already used by 'List' at line 5"},
        {"digit hot key", top + "Two | 2 | 2 | - | x\n", 6, "hot key '2' is not a letter"},
        {"hot key from a label that starts with a digit", top + "2nd | | 2 | - | x\n", 6,
         "hot key '2' is not a letter (taken from the label"},
        {"shell escape as hot key", top + "Shell | ! | 2 | - | x\n", 6, "'!' cannot be a hot key"},
        {"label starting with !", top + "!sh | | 2 | - | x\n", 6, "'!' cannot be a hot key"},
        {"blank as hot key", top + "Space | space | 2 | - | x\n", 6, "a blank cannot be a hot key"},
        {"two-letter hot key", top + "Ab | AB | 2 | - | x\n", 6, "the hot key must be one letter"},
        {"missing submenu", top + "Gone | G | -> nowhere | - | x\n", 6, "submenu 'nowhere' is not defined"},
        {"top menu as submenu", top + "Up | U | -> top | - | x\n", 6,
         "the top menu 'top' cannot be a submenu"},
        {"nesting deeper than 20", nested(21), 40, "submenu 'm21' would be nested 21 levels deep"},
        {"submenus in a circle",
         "menu top\nA | A | -> a | - | x\nmenu a\nB | B | -> b | - | x\nmenu b\nBack | K | -> a | - | x\n", 6,
         "submenu 'a' leads back to a menu that opens it"},
        {"menu line too short",
         "width 20\nmenu top\nAccounts | A | 1 | - | x\nPrinters | P | 2 | - | y\nJobs | J | 3 | - | z\n", 2,
         "the menu line of 'top' needs 24 columns; the line has 20"},
        {"description too long", "width 20\nmenu top\nA | A | 1 | - | a description of 25 chars\n", 3,
         "the description is 25 characters long; the line has 20"},
        {"empty menu", top + "menu empty\n", 6, "menu 'empty' has no items"},
        {"duplicate menu", top + "menu files\nX | X | 1 | - | x\n", 6,
         "menu 'files' is already defined at line 4"},
        {"item before any menu", "A | A | 1 | - | x\nmenu top\nB | B | 1 | - | x\n", 1,
         "an item must follow a 'menu NAME' line"},
        {"too few fields", top + "Half | H | 2\n", 6, "an item has five fields"},
        {"bad target", top + "Bad | B | run | - | x\n", 6, "the target must be an action number"},
        {"negative action", top + "Neg | N | -3 | - | x\n", 6, "the target must be an action number"},
        {"arrow without a menu", top + "Arr | A | 3 -> | - | x\n", 6,
         "'->' must be followed by the name of a menu"},
        {"bad help topic", top + "Help | H | 2 | 0 | x\n", 6, "the help topic must be a number from 1"},
        {"empty label", top + " | E | 2 | - | x\n", 6, "the item has no label"},
        {"tab in label", top + "A\tB | T | 2 | - | x\n", 6, "the label holds a control character"},
        {"width after a menu", top + "width 60\n", 6, "'width' must come before the first menu"},
        {"bad width", "width wide\nmenu top\nA | A | 1 | - | x\n", 1,
         "width must be a number from 20 to 1000"},
        {"menu without a name", "menu\nA | A | 1 | - | x\n", 1, "a menu needs a name"},
        {"unknown line", top + "item Foo\n", 6, "expected 'menu NAME', 'width N' or an item"},
        {"no menus", "# nothing here\n", 1, "no menu defined"},
    };
    for (const mistake &m : cases) {
        SCOPED_TRACE(m.what);
        run_result r = compile(m.source);
        EXPECT_EQ(r.status, 1);
        EXPECT_FALSE(r.wrote);
        // Path, line and message are searched for as one string, so a right message reported at a
        // wrong line fails the case.
        std::string want = src_name() + ":" + std::to_string(m.line) + ": " + m.message;
        EXPECT_NE(r.err.find(want), std::string::npos) << "want: " << want << "\ngot: " << r.err;
    }
}

// Calls the compiler directly, since the fixture's compile would delete the old output that this
// test needs in place.
TEST_F(MenucTest, ReportsEveryMistakeAndRemovesAStaleOutput) {
    const std::string out = dir_ + "/m.bin";
    std::ofstream(out) << "old";
    const std::string src = dir_ + "/m.menu";
    std::ofstream(src) << "menu top\nA | 1 | 1 | - | x\nB | B | -> none | - | y\n";
    std::string err;
    EXPECT_EQ(testsupport::compile_def("menuc", src, out, &err), 1);
    EXPECT_NE(err.find(":2: hot key '1' is not a letter"), std::string::npos) << err;
    EXPECT_NE(err.find(":3: submenu 'none' is not defined"), std::string::npos) << err;
    struct stat sb;
    EXPECT_NE(::stat(out.c_str(), &sb), 0) << "a failed run must not leave the old output behind";
}

} // namespace
