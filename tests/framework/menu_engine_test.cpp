// The menu engine at a real terminal: moving, choosing, the results of
// actions, cancel, the exit key, the description line, the mode window and
// the information line (tests/programs/menu_demo over
// tests/fixtures/menus/demo.menu).
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/compile_def.h"
#include "tests/support/sandbox.h"
#include "tests/support/terminal.h"

using testsupport::Sandbox;
using testsupport::Terminal;

namespace {

const char *const top_line = "Open  Jump  Browse  Nothing  Stay  Pick  Quit";
const char *const one_line = "Two  Back  Top  Nine  Enter  Again  Far";
const char *const two_line = "Back2  Back3  Top  Leave";

class MenuEngine : public ::testing::Test {
  protected:
    void start(const std::map<std::string, std::string> &extra = {}, const std::string &term = "xterm") {
        const std::string menu = sb_.base() + "/demo.bin";
        ASSERT_EQ(testsupport::compile_def("menuc", TESVAN_FIXTURES "/menus/demo.menu", menu), 0);
        log_ = sb_.base() + "/menu.log";
        testsupport::launch_options o;
        o.argv = {std::string(TESVAN_TEST_PROGRAMS) + "/menu_demo", menu, log_};
        o.env = sb_.env(extra);
        o.term = term;
        term_ = std::make_unique<Terminal>(o);
        ASSERT_TRUE(term_->wait_for_row(1, top_line));
    }

    // The log lines written so far.
    std::vector<std::string> log() {
        std::vector<std::string> lines;
        std::string all = sb_.read_file(log_);
        size_t pos = 0;
        while (pos < all.size()) {
            size_t nl = all.find('\n', pos);
            if (nl == std::string::npos)
                nl = all.size();
            lines.push_back(all.substr(pos, nl - pos));
            pos = nl + 1;
        }
        return lines;
    }
    // Waits until the log has a line starting with `prefix`.
    bool wait_log(const std::string &prefix) {
        return term_->wait_until(
            [&] {
                for (const std::string &l : log())
                    if (l.rfind(prefix, 0) == 0)
                        return true;
                return false;
            },
            "log line \"" + prefix + "\"");
    }
    // The log lines of one kind, without their bookkeeping fields.
    std::vector<std::string> calls() {
        std::vector<std::string> out;
        for (const std::string &l : log())
            out.push_back(l.substr(0, l.find(" depth")));
        return out;
    }
    // Waits until a row reads exactly `text` (output may arrive in several writes).
    bool row_is(int row, const std::string &text) {
        return term_->wait_until([&] { return term_->row_text(row) == text; },
                                 "row " + std::to_string(row) + " to read \"" + text + "\"");
    }
    bool desc_is(const std::string &text) { return row_is(2, text); }
    // The mode window is the last 13 columns of row 0, its text right-aligned.
    bool mode_is(const std::string &text) { return row_is(0, std::string(80 - text.size(), ' ') + text); }

    Sandbox sb_;
    std::string log_;
    std::unique_ptr<Terminal> term_;
};

TEST_F(MenuEngine, ShowsMenuLineDescriptionModeAndInformationLine) {
    start();
    EXPECT_TRUE(desc_is("Open level two through an action"));
    EXPECT_TRUE(mode_is("QuenDrix"));
    // The current item, with the blanks up to the next item, is in standout.
    for (int c = 0; c < 6; ++c)
        EXPECT_TRUE(term_->attrs_at(1, c).reverse) << "column " << c;
    EXPECT_FALSE(term_->attrs_at(1, 6).reverse);
    // Title at the left; date (format 4) and clock ending in the last column.
    // The row is written left to right: wait for its last part, the clock.
    const std::regex info_line(
        "Menu demo +[A-Z][a-z]{2} [A-Z][a-z]{2} [0-9]{1,2} [0-9]{4} [0-9]{2}:[0-9]{2}");
    EXPECT_TRUE(term_->wait_until([&] { return std::regex_match(term_->row_text(3), info_line); },
                                  "the title, date and clock on row 3"));
    const std::string info = term_->row_text(3);
    EXPECT_EQ(info.size(), 80u);
    EXPECT_TRUE(term_->attrs_at(3, 0).reverse);
}

TEST_F(MenuEngine, ArrowsSpaceAndBackspaceMoveAndWrap) {
    start();
    term_->send_key("Right");
    ASSERT_TRUE(term_->wait_for_row(2, "Enter two levels at once"));
    EXPECT_TRUE(term_->attrs_at(1, 6).reverse);
    term_->send_key("Left");
    term_->send_key("Left");
    ASSERT_TRUE(term_->wait_for_row(2, "Leave the demo")); // first to last
    term_->send(" ");
    ASSERT_TRUE(term_->wait_for_row(2, "Open level two through an action")); // last to first
    term_->send_key("Backspace");
    ASSERT_TRUE(term_->wait_for_row(2, "Leave the demo"));
    EXPECT_TRUE(term_->running());
    EXPECT_TRUE(log().empty()) << "moving calls no action";
}

TEST_F(MenuEngine, AMoveSendsOnlyWhatChangedAndLeavesTheCursorOnTheItem) {
    // What a move may send besides its text (the two items and the new
    // description): cursor moves and attribute changes.  In colour most of it
    // is curses' own: each attribute change resets the colours, which it then
    // sends again, and every update ends in the terminal's own colours.
    struct screen {
        const char *what;
        std::map<std::string, std::string> env;
        size_t control;
    };
    const screen screens[] = {{"in colour", {}, 74}, {"without colour", {{"QVNOCOLOR", "1"}}, 29}};
    for (const screen &s : screens) {
        SCOPED_TRACE(s.what);
        std::map<std::string, std::string> env = s.env;
        env["MENU_DEMO_TICK"] = "3600"; // no clock tick in the count
        start(env);
        ASSERT_TRUE(desc_is("Open level two through an action"));
        ASSERT_TRUE(term_->wait_until([&] { return term_->cursor_row() == 1 && term_->cursor_col() == 0; },
                                      "the cursor on the first item"));
        auto move = [&](const char *key, const std::string &desc, int col) {
            SCOPED_TRACE(key);
            const size_t before = term_->raw_output().size();
            term_->send_key(key);
            EXPECT_TRUE(desc_is(desc));
            EXPECT_TRUE(
                term_->wait_until([&] { return term_->cursor_row() == 1 && term_->cursor_col() == col; },
                                  "the cursor on the current item, where the next move draws"));
            const std::string sent = term_->raw_output().substr(before);
            for (const char *unchanged : {"Browse", "Nothing", "Stay", "Pick", "Quit", "\x1b[H"})
                EXPECT_EQ(sent.find(unchanged), std::string::npos) << "sent " << unchanged;
            const size_t text = std::string("Open  Jump  ").size() + desc.size();
            EXPECT_LE(sent.size(), text + s.control)
                << sent.size() << " bytes: " << ::testing::PrintToString(sent);
        };
        move("Right", "Enter two levels at once", 6);
        move("Left", "Open level two through an action", 0);
    }
}

// A terminal that cannot show standout over colours (ansi, here an xterm
// told so): curses would drop the standout, so the current item and the
// mode text must still show there as they do without colour.
TEST_F(MenuEngine, TheHighlightShowsWhereStandoutCannotMixWithColour) {
    const std::string dir = sb_.base() + "/terminfo";
    std::string err; // tic's warnings are not the test's business
    ASSERT_EQ(testsupport::compile_xterm_ncv(dir, &err), 0) << err;
    for (const char *colour : {"", "QVNOCOLOR"}) {
        SCOPED_TRACE(*colour ? "without colour" : "in colour");
        std::map<std::string, std::string> env{{"TERMINFO", dir}};
        if (*colour)
            env[colour] = "1";
        start(env, "xterm-ncv");
        ASSERT_TRUE(mode_is("QuenDrix"));
        EXPECT_TRUE(term_->attrs_at(0, 79).reverse) << "the mode text";
        EXPECT_TRUE(term_->attrs_at(1, 0).reverse) << "the first item";
        EXPECT_FALSE(term_->attrs_at(1, 6).reverse) << "the second item";
        term_->send_key("Right");
        ASSERT_TRUE(desc_is("Enter two levels at once"));
        EXPECT_TRUE(
            term_->wait_until([&] { return term_->attrs_at(1, 6).reverse; }, "the second item in reverse"));
        EXPECT_FALSE(term_->attrs_at(1, 0).reverse) << "the first item after the move";
    }
}

TEST_F(MenuEngine, HotKeysInEitherCaseAndReturnChoose) {
    start();
    term_->send("b"); // Browse: opens its submenu without an action
    ASSERT_TRUE(term_->wait_for_row(1, one_line));
    EXPECT_TRUE(mode_is("Browse"));
    term_->send_key("Escape");
    ASSERT_TRUE(term_->wait_for_row(1, top_line));
    EXPECT_TRUE(desc_is("Open level two without an action")) << "the chosen item stays current";
    term_->send_key("Right"); // Nothing
    ASSERT_TRUE(term_->wait_for_row(2, "An item that does nothing"));
    term_->send_key("Right"); // Stay
    ASSERT_TRUE(term_->wait_for_row(2, "Stay where you are"));
    term_->send_key("Return");
    ASSERT_TRUE(wait_log("act 1 -"));
    term_->send("O");
    ASSERT_TRUE(wait_log("act 10 enter"));
    ASSERT_TRUE(term_->wait_for_row(1, one_line));
    EXPECT_TRUE(mode_is("Open"));
}

TEST_F(MenuEngine, EachResultSteersTheMenu) {
    struct step {
        const char *what;
        const char *keys;
        const char *line; // menu line afterwards, or null when the program ends
        const char *desc; // description afterwards
        std::vector<std::string> calls;
    };
    const step steps[] = {
        {"1 stays", "s", top_line, "Stay where you are", {"act 1 -"}},
        {"1 with a preselection", "p", top_line, "Open level two without an action", {"act 13 -"}},
        {"2 backs one level",
         "ok",
         top_line,
         "Open level two through an action",
         {"act 10 enter", "act 2 -", "act 10 leave"}},
        {"3 enters the submenu", "ot", two_line, "Back two levels", {"act 10 enter", "act 11 enter"}},
        {"5 backs two levels",
         "otw",
         top_line,
         "Open level two through an action",
         {"act 10 enter", "act 11 enter", "act 5 -", "act 11 leave", "act 10 leave"}},
        {"6 from three deep leaves the top level too and ends the run",
         "oth",
         nullptr,
         nullptr,
         {"act 10 enter", "act 11 enter", "act 6 -", "act 11 leave", "act 10 leave", "run 6"}},
        {"7 goes to the top, deepest first",
         "otp",
         top_line,
         "Open level two through an action",
         {"act 10 enter", "act 11 enter", "act 7 -", "act 11 leave", "act 10 leave"}},
        {"4 enters two levels without calling the second action",
         "j",
         one_line,
         "Down to level three",
         {"act 4 enter"}},
        {"3 without a submenu stays",
         "oe",
         one_line,
         "Result 3 on an item without a submenu",
         {"act 10 enter", "act 3 -"}},
        {"4 without a submenu stays",
         "oa",
         one_line,
         "Result 4 on an item without a submenu",
         {"act 10 enter", "act 4 -"}},
        {"0 leaves", "q", nullptr, nullptr, {"act 0 -", "run 0"}},
        {"8 leaves like 0, every level told",
         "otl",
         nullptr,
         nullptr,
         {"act 10 enter", "act 11 enter", "act 8 -", "act 11 leave", "act 10 leave", "run 8"}},
        {"9 leaves like 0", "ox", nullptr, nullptr, {"act 10 enter", "act 9 -", "act 10 leave", "run 9"}},
    };
    for (const step &s : steps) {
        SCOPED_TRACE(s.what);
        std::remove(log_.c_str());
        start();
        term_->send(s.keys);
        if (s.line) {
            ASSERT_TRUE(wait_log(s.calls.back()));
            ASSERT_TRUE(term_->wait_for_row(1, s.line));
            EXPECT_TRUE(term_->wait_for_row(2, s.desc));
            EXPECT_TRUE(term_->running());
        } else {
            EXPECT_EQ(term_->wait_exit_code(), 0);
        }
        EXPECT_EQ(calls(), s.calls);
        term_.reset();
    }
}

TEST_F(MenuEngine, ChoicesThatEnterNothingLeaveNoTrace) {
    start();
    term_->send("s");
    ASSERT_TRUE(wait_log("act 1 -"));
    term_->send("nnns"); // Nothing, three times, then Stay again
    ASSERT_TRUE(term_->wait_until([&] { return log().size() == 2; }, "second Stay"));
    term_->send("oeeak"); // results 3, 3 and 4 without a submenu, then back
    ASSERT_TRUE(wait_log("act 2 -"));
    // Backing out tells the level it leaves after the action's own line.
    ASSERT_TRUE(wait_log("act 10 leave"));
    std::vector<std::string> l = log();
    ASSERT_EQ(l.size(), 8u);
    EXPECT_EQ(l[0], l[1]) << "key path and help depth as before";
    auto tail = [](const std::string &line) { return line.substr(line.find(" depth")); };
    EXPECT_EQ(l[3], l[4]) << "the second result 3 starts where the first did";
    EXPECT_EQ(tail(l[5]), tail(l[6])) << "result 4 without a submenu left nothing behind";
    EXPECT_EQ(l[4].substr(l[4].find(" path")), l[6].substr(l[6].find(" path")));
}

TEST_F(MenuEngine, JumpLevelCancelsBackToTheChosenItem) {
    start();
    term_->send("j");
    ASSERT_TRUE(term_->wait_for_row(1, one_line));
    EXPECT_TRUE(mode_is("Jump")) << "the item chosen two levels up";
    term_->send_key("Escape");
    ASSERT_TRUE(term_->wait_for_row(1, top_line));
    EXPECT_TRUE(desc_is("Enter two levels at once"));
    ASSERT_TRUE(wait_log("act 4 leave"));
    EXPECT_EQ(calls(), (std::vector<std::string>{"act 4 enter", "act 4 leave"}));
}

TEST_F(MenuEngine, CancelBacksOutAndAtTheTopEndsOrIsIgnored) {
    start();
    term_->send("o");
    ASSERT_TRUE(term_->wait_for_row(1, one_line));
    term_->send_key("Escape");
    ASSERT_TRUE(term_->wait_for_row(1, top_line));
    term_->send_key("Escape");
    EXPECT_EQ(term_->wait_exit_code(), 0);
    EXPECT_EQ(calls(), (std::vector<std::string>{"act 10 enter", "act 10 leave", "run 354"}));

    std::remove(log_.c_str());
    start({{"MENU_DEMO_FLAGS", "2"}});
    term_->send_key("Escape");
    term_->send("s"); // still there: the key after the ignored cancel is taken
    ASSERT_TRUE(wait_log("act 1 -"));
    EXPECT_TRUE(term_->running());
}

TEST_F(MenuEngine, UnhandledKeysGoToTheLevelsAction) {
    start();
    term_->send("o");
    ASSERT_TRUE(term_->wait_for_row(1, one_line));
    term_->send("z");
    ASSERT_TRUE(wait_log("act 10 key 122"));
    EXPECT_TRUE(term_->running());
}

TEST_F(MenuEngine, ActionBeyondTheTableIsNeverCalled) {
    start();
    term_->send("o");
    ASSERT_TRUE(term_->wait_for_row(1, one_line));
    term_->send("f"); // action 20: the demo's table ends at 13
    ASSERT_TRUE(desc_is("An action beyond the program's table"));
    term_->send("k"); // the menu still answers, from where it was
    ASSERT_TRUE(wait_log("act 10 leave"));
    std::vector<std::string> l = log();
    ASSERT_EQ(l.size(), 3u);
    const size_t d = l[0].find(" depth"), p = l[0].find(" path");
    EXPECT_EQ(l[1], "act 2 -" + l[0].substr(d, p - d) + " path 3")
        << "no key-path entry or help topic left behind";
}

TEST_F(MenuEngine, ExitKeyUnwindsAndChoosesTheTopMenusLastItem) {
    start({{"MENU_DEMO_FLAGS", "2"}});
    term_->send("ot");
    ASSERT_TRUE(term_->wait_for_row(1, two_line));
    term_->send_key("F2");
    EXPECT_EQ(term_->wait_exit_code(), 0);
    EXPECT_EQ(calls(), (std::vector<std::string>{"act 10 enter", "act 11 enter", "act 11 leave",
                                                 "act 10 leave", "act 0 -", "run 0"}));
}

} // namespace

namespace {

TEST_F(MenuEngine, IdleClockShowsDashesUntilTheNextKey) {
    // A message file whose idle limit (message 38 of section 5) is one tick,
    // and a tick every three seconds: after the key the clock shows for
    // three seconds before it goes idle again.
    std::string libstrs = sb_.read_file(std::string(TESVAN_FW_DIR) + "/libstrs");
    std::vector<std::string> lines;
    for (size_t pos = 0, nl; pos < libstrs.size(); pos = nl + 1) {
        nl = libstrs.find('\n', pos);
        lines.push_back(libstrs.substr(pos, nl - pos));
    }
    const size_t idle = static_cast<size_t>(std::stoi(lines.at(5))) + 38;
    lines.at(idle) = "1";
    std::string changed;
    for (const std::string &l : lines)
        changed += l + "\n";
    sb_.write_file("fw/libstrs", changed);
    start({{"QVLIB", sb_.base() + "/fw"}, {"MENU_DEMO_TICK", "3"}});
    const std::regex clock(".* [0-9]{2}:[0-9]{2}$");
    ASSERT_TRUE(term_->wait_until([&] { return term_->row_text(3).ends_with(" --:--"); }, "the idle clock"));
    term_->send_key("Right");
    ASSERT_TRUE(desc_is("Enter two levels at once"));
    EXPECT_TRUE(
        term_->wait_until([&] { return std::regex_match(term_->row_text(3), clock); }, "the clock back"));
}

} // namespace
