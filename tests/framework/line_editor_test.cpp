// The line editor driven through a real terminal: a table of key scripts
// with the text, cursor and ending key each leaves, then what the screen
// shows (the overwrite indicator, the clear-first highlight, scrolling), and
// a form read from a fixture file edited in place.
#include "tests/support/key_script.h"
#include "tests/support/sandbox.h"
#include "tests/support/terminal.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace testsupport;

namespace {

const std::string demo = std::string(TESVAN_TEST_PROGRAMS) + "/editline_demo";

// One run of the demo program at its own terminal. The sandbox is declared first, so it is
// destroyed last and outlives the terminal that uses it.
struct editor_run {
    Sandbox sb;
    std::unique_ptr<Terminal> term;

    // Starts the demo with the given options and returns once its title is on the screen, so that
    // no key is sent before the program is up. LANG is set explicitly because the editor treats
    // bytes above ASCII differently under C and UTF-8 locales.
    explicit editor_run(const std::vector<std::string> &args, const std::string &lang = "C") {
        launch_options o;
        o.argv = {demo};
        o.argv.insert(o.argv.end(), args.begin(), args.end());
        o.env = sb.env({{"LANG", lang}});
        term = std::make_unique<Terminal>(o);
        term->wait_for_text("editline demo");
    }

    // The report lines of the editors, after the program ended.
    std::vector<std::string> results() {
        // Waiting for the end comes first, since the error output is complete only then. The key
        // script must therefore have ended every editor the demo opened, or the program keeps
        // waiting for input.
        EXPECT_EQ(term->wait_exit_code(), 0);
        std::string err = term->stderr_text();
        expect_no_sanitizer_report(err);
        std::vector<std::string> lines;
        std::istringstream in(err);
        // Keeps just the report lines and passes over anything else the program wrote there.
        for (std::string line; std::getline(in, line);)
            if (line.rfind("key=", 0) == 0)
                lines.push_back(line);
        return lines;
    }
};

} // namespace

// Without -c the cursor starts at the end of the text, as the "ab" cases ending with cursor=2
// show. In the word case, \x0e moves from 0 to 4, the start of "two", and \x17 removes "two " with
// its blank, which leaves "one three" with the cursor still at 4. The tab case passes a backslash
// and a t, which the demo turns into a tab; after "abc" five blanks fill up to column 8.
TEST(LineEditor, KeyScripts) {
    // The want field has one line per editor, in the order they ended, so the case with -n 2
    // expects two. Without scrolling, ten letters fill the ten columns and the cursor stays on the
    // last one, 9; with scrolling it may stand after the last letter, at 15.
    struct {
        const char *what;
        std::vector<std::string> args;
        std::vector<std::string> keys;
        std::vector<std::string> want;
    } cases[] = {
        {"a first letter cuts the text at the cursor",
         {"-t", "abc", "-c", "0"},
         {"z", "<Return>"},
         {"key=352 text=[z] cursor=1"}},
        {"after a move a letter is inserted",
         {"-t", "abc", "-c", "0"},
         {"<Right>", "X", "<Return>"},
         {"key=352 text=[aXbc] cursor=2"}},
        {"in overwrite mode it replaces",
         {"-t", "abc", "-c", "0"},
         {"<Insert>", "<Right>", "X", "<Return>"},
         {"key=352 text=[aXc] cursor=2"}},
        {"without clear-first the first letter is inserted",
         {"-t", "abc", "-c", "0", "-C"},
         {"z", "<Return>"},
         {"key=352 text=[zabc] cursor=1"}},
        {"overwrite mode carries over to the next editor",
         {"-n", "2", "-t", "abc", "-c", "0"},
         {"<Insert>", "<Return>", "<Right>", "Q", "<Return>"},
         {"key=352 text=[abc] cursor=0", "key=352 text=[aQc] cursor=2"}},
        {"without scrolling the window width is the limit",
         {"-w", "10"},
         {"abcdefghijklmno", "<Return>"},
         {"key=352 text=[abcdefghij] cursor=9"}},
        {"a longer initial text is cut to the window",
         {"-w", "10", "-t", "abcdefghijklmno", "-c", "0"},
         {"<Return>"},
         {"key=352 text=[abcdefghij] cursor=0"}},
        {"with scrolling the text grows past the window",
         {"-w", "10", "-s", "1"},
         {"abcdefghijklmno", "<Return>"},
         {"key=352 text=[abcdefghijklmno] cursor=15"}},
        {"backspace in a scrolled text",
         {"-w", "10", "-s", "1"},
         {"abcdefghijklmno", "<Backspace>", "<Backspace>", "<Backspace>", "<Return>"},
         {"key=352 text=[abcdefghijkl] cursor=12"}},
        {"the spelling key without a checker: a notice takes one key, the text stays",
         {"-t", "ab"},
         {"<F4>", "x", "c", "<Return>"},
         {"key=352 text=[abc] cursor=3"}},
        {"word right then delete word",
         {"-t", "one two three", "-c", "0"},
         {"\x0e", "\x17", "<Return>"},
         {"key=352 text=[one three] cursor=4"}},
        {"word left twice from the end",
         {"-t", "one two three"},
         {"\x10", "\x10", "<Return>"},
         {"key=352 text=[one two three] cursor=4"}},
        {"delete word on a non-word character",
         {"-t", "a - b", "-c", "2"},
         {"\x17", "<Return>"},
         {"key=352 text=[a b] cursor=2"}},
        {"word moves fail at the ends", {"-t", "ab"}, {"\x0e", "<Return>"}, {"key=352 text=[ab] cursor=2"}},
        {"prefix u undoes every edit",
         {"-t", "abc"},
         {"x", "<Backspace>", "<Backspace>", "q", "\x07u", "<Return>"},
         {"key=352 text=[abc] cursor=3"}},
        {"prefix left goes to the start",
         {"-t", "abc"},
         {"\x07", "<Left>", "X", "<Return>"},
         {"key=352 text=[Xabc] cursor=1"}},
        {"delete character under the cursor",
         {"-t", "abc", "-c", "0"},
         {"<Delete>", "<Return>"},
         {"key=352 text=[bc] cursor=0"}},
        {"delete line", {"-t", "abc"}, {"\x19", "z", "<Return>"}, {"key=352 text=[z] cursor=1"}},
        {"a filter refuses a character", {"-f"}, {"1a2", "<Return>"}, {"key=352 text=[12] cursor=2"}},
        {"a tab in the initial text becomes blanks",
         {"-t", "abc\\tdef", "-c", "0"},
         {"<Return>"},
         {"key=352 text=[abc     def] cursor=0"}},
        {"left at the start fails and stays",
         {"-t", "ab", "-c", "0"},
         {"<Left>", "<Return>"},
         {"key=352 text=[ab] cursor=0"}},
        {"tab ends the editing", {"-t", "ab"}, {"<Tab>"}, {"key=353 text=[ab] cursor=2"}},
        {"escape ends the editing and keeps the text",
         {"-t", "ab"},
         {"c", "<Escape>"},
         {"key=354 text=[abc] cursor=3"}},
        {"choices key", {"-t", "ab"}, {"<F3>"}, {"key=705 text=[ab] cursor=2"}},
        {"command key", {"-t", "ab"}, {"<F10>"}, {"key=272 text=[ab] cursor=2"}},
        {"up ends", {"-t", "ab"}, {"<Up>"}, {"key=258 text=[ab] cursor=2"}},
        {"down ends", {"-t", "ab"}, {"<Down>"}, {"key=257 text=[ab] cursor=2"}},
        {"page down ends", {"-t", "ab"}, {"<PgDn>"}, {"key=267 text=[ab] cursor=2"}},
        {"home ends", {"-t", "ab"}, {"<Home>"}, {"key=261 text=[ab] cursor=2"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A new process for each case keeps the overwrite mode, which carries over between editors
        // of one process, from leaking into the next case.
        editor_run run(c.args);
        send_script(*run.term, c.keys);
        EXPECT_EQ(run.results(), c.want);
    }
}

// "\xc3\xa9" is one character of two bytes under a UTF-8 locale.
TEST(LineEditor, Utf8CharactersAreNeverSplit) {
    // Joined to other text with + instead of written inside one literal: a hex escape takes in
    // every hex digit that follows, so a "b" right after \xa9 would become part of it.
    const std::string e = "\xc3\xa9";
    // Cursor and width count bytes, not characters. In the second case the text "a", e, "b" has
    // four bytes: Left goes from 4 to 3, the next Left to 1, and Delete then takes both bytes.
    // With a width of 3, "ab" leaves room for one byte, so the two-byte character is refused; with
    // a width of 4, "abc" plus the character would need five, so the cut falls before it.
    struct {
        const char *what, *lang;
        std::vector<std::string> args;
        std::vector<std::string> keys;
        std::string want;
    } cases[] = {
        {"backspace takes the whole character",
         "C.UTF-8",
         {"-t", "a" + e},
         {"<Backspace>", "<Return>"},
         "key=352 text=[a] cursor=1"},
        {"left steps over it, delete takes it",
         "C.UTF-8",
         {"-t", "a" + e + "b"},
         {"<Left>", "<Left>", "<Delete>", "<Return>"},
         "key=352 text=[ab] cursor=1"},
        {"overwrite replaces it whole",
         "C.UTF-8",
         {"-t", e + "b", "-c", "0"},
         {"<Insert>", "x", "<Return>"},
         "key=352 text=[xb] cursor=1"},
        {"a typed character that does not fit goes in not at all",
         "C.UTF-8",
         {"-w", "3", "-t", "ab"},
         {e, "<Return>"},
         "key=352 text=[ab] cursor=2"},
        {"a word may hold it",
         "C.UTF-8",
         {"-t", "caf" + e + " bar", "-c", "0"},
         {"\x17", "<Return>"},
         "key=352 text=[bar] cursor=0"},
        {"a longer initial text is cut before it",
         "C.UTF-8",
         {"-w", "4", "-t", "abc" + e, "-c", "0"},
         {"<Return>"},
         "key=352 text=[abc] cursor=0"},
        {"under the C locale bytes stay bytes",
         "C",
         {"-t", "a" + e},
         {"<Backspace>", "<Return>"},
         "key=352 text=[a\xc3] cursor=2"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The locale matters as much as the keys: the first and last cases send the same text and
        // the same keys, yet under C Backspace removes only the second byte.
        editor_run run(c.args, c.lang);
        send_script(*run.term, c.keys);
        EXPECT_EQ(run.results(), std::vector<std::string>{c.want});
    }
}

// The byte offset of the cursor and its screen column differ here. The text is drawn from column
// 10, so offset 2, the second character, belongs in column 11 and not 12.
TEST(LineEditor, Utf8CursorStandsWhereItsCharacterIsDrawn) {
    const std::string e = "\xc3\xa9";
    editor_run run({"-w", "6", "-s", "1", "-t", e + e + e, "-c", "2"}, "C.UTF-8");
    Terminal &t = *run.term;
    ASSERT_TRUE(
        t.wait_until([&] { return t.row_text(5) == "          " + e + e + e && t.cursor_col() == 11; },
                     "the cursor on the second character"));
    // One step moves two bytes, from offset 2 to 4, but only one column. It also ends the
    // clear-first state, so the letters typed next are inserted and replace nothing.
    t.send_key("Right");
    ASSERT_TRUE(t.wait_until([&] { return t.cursor_col() == 12; }, "the cursor on the third character"));
    // The letters go in before the third character. The first one then scrolls out of view, and
    // the cursor stands four characters after column 10, in column 14.
    t.send("xyz");
    // Scrolled: six bytes shown from the second character on.
    ASSERT_TRUE(
        t.wait_until([&] { return t.row_text(5) == "          " + e + "xyz" + e && t.cursor_col() == 14; },
                     "the view scrolled by whole characters"));
    // The report gives the offset in the whole text, whatever part is in view: two characters of
    // two bytes and three letters make 7.
    t.send_key("Return");
    EXPECT_EQ(run.results(), std::vector<std::string>{"key=352 text=[" + e + e + "xyz" + e + "] cursor=7"});
}

// Follows the marks on the screen while the text itself stays unchanged. Each step waits for its
// effect before the next key is sent, so a mark that shows only briefly is not missed.
TEST(LineEditor, OverwriteIndicatorAndClearFirstHighlight) {
    editor_run run({"-t", "abc", "-c", "0"});
    Terminal &t = *run.term;
    // The text from the cursor on is marked: the first letter replaces it.
    ASSERT_TRUE(t.wait_until([&] { return t.attrs_at(5, 10).reverse && t.attrs_at(5, 12).reverse; },
                             "highlighted text"));
    t.send_key("Insert");
    ASSERT_TRUE(t.wait_until([&] { return t.row_text(0).find("OVR") == 62 && t.attrs_at(0, 64).reverse; },
                             "indicator in standout"));
    // The same key switches back to insert mode, which must also erase the indicator.
    t.send_key("Insert");
    ASSERT_TRUE(t.wait_for_gone("OVR"));
    // A cursor move ends the clear-first state, so the highlight that announced it has to go as
    // well.
    t.send_key("Right");
    ASSERT_TRUE(t.wait_until([&] { return !t.attrs_at(5, 10).reverse; }, "highlight gone"));
    t.send_key("Return");
    EXPECT_EQ(run.results(), std::vector<std::string>{"key=352 text=[abc] cursor=1"});
}

// The prompt takes its columns out of the width given with -w. With "> " in columns 10 and 11, the
// text has columns 12 to 19, and one of these is needed for the cursor after the last letter.
TEST(LineEditor, ScrollingKeepsTheCursorOnTheLastColumn) {
    editor_run run({"-w", "10", "-s", "1", "-p", "> "});
    Terminal &t = *run.term;
    t.send("abcdefghijklmno");
    // Prompt of two columns, eight for the text: the last seven typed and
    // the cursor on the last column.
    ASSERT_TRUE(t.wait_until([&] { return t.row_text(5) == "          > ijklmno" && t.cursor_col() == 19; },
                             "the last seven characters, the cursor after them"));
    // The view starts at offset 8, the letter i. Seven steps bring the cursor from 15 to that
    // letter in column 12 without scrolling; the eighth reaches h at offset 7 and has to move the
    // view.
    for (int i = 0; i < 8; ++i)
        t.send_key("Left");
    // Eight to the left: the view scrolled back by one.
    ASSERT_TRUE(t.wait_until([&] { return t.row_text(5) == "          > hijklmno" && t.cursor_col() == 12; },
                             "the view scrolled back by one"));
    t.send_key("Return");
    EXPECT_EQ(run.results(), std::vector<std::string>{"key=352 text=[abcdefghijklmno] cursor=7"});
}

// Here the editor works inside a drawn form rather than on a line of its own, so the test checks
// the screen position of the typed text as well as the report.
TEST(LineEditor, EditsAFieldOfAFormFromAFile) {
    editor_run run(
        {"-F", std::string(TESVAN_FIXTURES) + "/forms/example.form", "-N", "((example", "-i", "0"});
    Terminal &t = *run.term;
    // Both labels must be on the screen before typing starts, so that the later check of row 3
    // sees the letters within a finished layout.
    ASSERT_TRUE(t.wait_for_text("Group name:"));
    ASSERT_TRUE(t.wait_for_text("Local    Shared"));
    t.send("staff");
    // The area begins one column after the opening delimiter (column 15 of
    // the row), and the layout is drawn from column 2.
    ASSERT_TRUE(t.wait_until([&] { return t.row_text(3).find("staff") == 17; }, "typed text in the area"));
    t.send_key("Return");
    // Only the content of the field is reported, without the labels or blanks around it.
    EXPECT_EQ(run.results(), std::vector<std::string>{"key=352 text=[staff] cursor=5"});
}
