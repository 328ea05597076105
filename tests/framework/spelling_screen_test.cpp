// Key 284 in the line editor through a real terminal, against the stand-in
// spelling program: an unknown word is highlighted and a suggestion or a
// typed replacement takes its place, a known word is reported on row 0, a
// word is asked for on blanks, and a missing program is reported once and
// afterwards only refused.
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
const std::string fake = std::string(TESVAN_TEST_PROGRAMS) + "/spell_ruvidar_fake";
// Screen position of the first character of the demo's field; the tests add a text offset to the
// column.
constexpr int editor_row = 5, editor_col = 10;

// One run of the demo in a sandbox of its own. The sandbox is declared first so that it is
// destroyed last, after the terminal that uses its files.
struct spell_run {
    Sandbox sb;
    std::unique_ptr<Terminal> term;

    spell_run(const std::vector<std::string> &args, bool install) {
        if (install) {
            sb.write_file(sb.home() + "/ruvidar", "#!/bin/sh\nexec '" + fake + "' \"$@\"\n", 0755);
            // A line with a word alone makes it known; a word followed by colons is misspelt, and
            // the rest are its suggestions in order.
            sb.write_file(sb.home() + "/ruvidar.dict", "fox\nthe\nquikc:quick:quack\nlng:lengthiest\n");
        }
        launch_options o;
        o.argv = {demo, "-w", "30", "-C"};
        // A case's own arguments follow the defaults, so a second "-w", as in the 12-column case,
        // comes after the "30".
        o.argv.insert(o.argv.end(), args.begin(), args.end());
        o.env = sb.env();
        term = std::make_unique<Terminal>(o);
        // No key is sent until the demo has drawn its screen.
        term->wait_for_text("editline demo");
    }

    // Waits for the demo to end and returns the first line of its stderr that starts with "key=".
    // Without such a line the result is empty, and the caller's comparison fails.
    std::string result() {
        EXPECT_EQ(term->wait_exit_code(), 0);
        std::string err = term->stderr_text();
        expect_no_sanitizer_report(err);
        std::istringstream in(err);
        for (std::string line; std::getline(in, line);)
            if (line.rfind("key=", 0) == 0)
                return line;
        return {};
    }
};

} // namespace

// "quikc" covers offsets 4 to 8, so columns 14 to 18 are in standout, while offsets 0 and 10 are
// in the words beside it. The first suggestion, "quick", is current when the pop-up opens, so one
// Down reaches "quack". The cursor ends just after the replacement, at 4 + 5 = 9.
TEST(SpellingScreen, UnknownWordIsHighlightedAndAChosenSuggestionReplacesIt) {
    spell_run r({"-t", "the quikc fox", "-c", "9"}, true); // just after the word
    r.term->send_key("F4");
    ASSERT_TRUE(r.term->wait_for_text("quack"));
    EXPECT_TRUE(r.term->attrs_at(editor_row, editor_col + 4).reverse); // "quikc" in standout
    EXPECT_TRUE(r.term->attrs_at(editor_row, editor_col + 8).reverse);
    EXPECT_FALSE(r.term->attrs_at(editor_row, editor_col).reverse);               // "the" is not
    EXPECT_FALSE(r.term->attrs_at(editor_row, editor_col + 10).reverse);          // nor "fox"
    EXPECT_NE(r.term->row_text(editor_row + 2).find("quick"), std::string::npos); // pop-up below
    r.term->send_key("Down");
    r.term->send_key("Return");
    ASSERT_TRUE(r.term->wait_for_row(editor_row, std::string(editor_col, ' ') + "the quack fox"));
    // The line now reads "quack", so "quick" can only be in the pop-up; once it is gone, the next
    // Return goes to the editor and ends it.
    r.term->wait_for_gone("quick");
    r.term->send_key("Return");
    EXPECT_EQ(r.result(), "key=352 text=[the quack fox] cursor=9");
}

TEST(SpellingScreen, ReplacementsTypedOrCancelled) {
    // Each case is a script of keys and waits; besides the two forms noted below, "!text" waits
    // until the text is gone, and anything else is typed as it stands. On blanks, "quick" goes in
    // at offset 2 and leaves the cursor at 2 + 5 = 7. In the 12-column field "a fox lengthiest b"
    // is cut to "a fox length", with the cursor on its last column, 11.
    struct {
        const char *what;
        std::vector<std::string> args;
        std::vector<std::string> keys; // "<Name>" a named key; "?text" waits for text
        std::string want;
    } cases[] = {
        {"no suggestions: the replacement is typed",
         {"-t", "zzz fox", "-c", "1"},
         {"<F4>", "?(no suggestions)", "?Replace with:", "abc", "<Return>", "!Replace with:", "<Return>"},
         "key=352 text=[abc fox] cursor=3"},
        {"on blanks a word is asked for and inserted at the cursor",
         {"-t", "a  b", "-c", "2"},
         {"<F4>", "?Word to check:", "quikc", "<Return>", "?quack", "<Return>", "!quack", "<Return>"},
         "key=352 text=[a quick b] cursor=7"},
        {"an empty word gives up quietly",
         {"-t", "a  b", "-c", "2"},
         {"<F4>", "?Word to check:", "<Return>", "!Word to check:", "<Return>"},
         "key=352 text=[a  b] cursor=2"},
        {"a field that does not scroll keeps the start of its line",
         {"-w", "12", "-t", "a fox lng b", "-c", "7"},
         {"<F4>", "?lengthiest", "<Return>", "!lengthiest", "<Return>"},
         "key=352 text=[a fox length] cursor=11"},
        {"cancel leaves the line and the cursor",
         {"-t", "the quikc fox", "-c", "6"},
         {"<F4>", "?quack", "<Escape>", "!quack", "<Return>"},
         "key=352 text=[the quikc fox] cursor=6"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        spell_run r(c.args, true);
        for (const std::string &k : c.keys) {
            if (k[0] == '?')
                ASSERT_TRUE(r.term->wait_for_text(k.substr(1)));
            else if (k[0] == '!')
                ASSERT_TRUE(r.term->wait_for_gone(k.substr(1)));
            else if (k.size() > 2 && k.front() == '<' && k.back() == '>')
                r.term->send_key(k.substr(1, k.size() - 2));
            else
                r.term->send(k);
        }
        EXPECT_EQ(r.result(), c.want);
    }
}

// The key that ends the message is not lost: "s" also goes into the text at offset 5, inside
// "fox", and moves the cursor to 6.
TEST(SpellingScreen, KnownWordIsReportedUntilTheNextKey) {
    spell_run r({"-t", "the fox", "-c", "5"}, true);
    r.term->send_key("F4");
    ASSERT_TRUE(r.term->wait_for_row(0, "\"fox\" is spelt correctly"));
    r.term->send("s");
    ASSERT_TRUE(r.term->wait_for_gone("spelt correctly"));
    r.term->send_key("Return");
    EXPECT_EQ(r.result(), "key=352 text=[the fsox] cursor=6");
}

// Without the wrapper there is no program to start. The notice swallows the "x" that ends it, but
// after the second F4 the "y" must reach the text, giving "foxy"; a second notice would have taken
// that key as well.
TEST(SpellingScreen, MissingProgramIsReportedOnceThenRefused) {
    spell_run r({"-t", "fox"}, false);
    r.term->send_key("F4");
    ASSERT_TRUE(r.term->wait_for_row(24, "The spelling checker is not available"));
    r.term->send("x"); // ends the notice
    ASSERT_TRUE(r.term->wait_for_gone("not available"));
    r.term->send_key("F4"); // only a beep now: the next key reaches the editor
    r.term->send("y");
    ASSERT_TRUE(r.term->wait_for_row(editor_row, std::string(editor_col, ' ') + "foxy"));
    r.term->send_key("Return");
    EXPECT_EQ(r.result(), "key=352 text=[foxy] cursor=4");
}
