// The screen layer driven as a user drives it: a screen of two pages with its
// confirm, execute and error steps counted, a page with nothing to enter, a
// list field edited in place, the pick dialog, and forms named too long.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/compile_def.h"
#include "tests/support/sandbox.h"
#include "tests/support/slurp.h"
#include "tests/support/terminal.h"

using namespace testsupport;

namespace {

// Each test drives its own run of the demo program in a terminal, with message, menu and help
// files compiled into a sandbox beforehand. The program appends a line to a log for each step it
// carries out, so the tests compare what the user sees with what was really executed. Program and
// test run side by side: a test waits for a text before sending the next key, and checks that
// something is absent only after a later event has been seen.
const std::string demo = std::string(TESVAN_TEST_PROGRAMS) + "/screen_demo";

struct screens : testing::Test {
    // Members are built in this order, and progdir and log need the sandbox's path. They are
    // destroyed in reverse, so the terminal goes before the directory its program uses.
    Sandbox sb;
    std::string progdir = sb.base() + "/prog";
    std::string log = sb.base() + "/steps.log";
    std::unique_ptr<Terminal> t;

    void SetUp() override {
        const std::string fx = std::string(TESVAN_FIXTURES) + "/seclayer";
        sb.write_file("prog/.scrdform", slurp(fx + "/screens.forms"));
        // A failed ASSERT in SetUp keeps the test body from running, so no test drives a
        // half-built program.
        ASSERT_EQ(compile_def("msgc", fx + "/screens.msgs", progdir + "/.scrderror"), 0);
        ASSERT_EQ(compile_def("menuc", fx + "/screens.menu", progdir + "/.scrdmenu"), 0);
        ASSERT_EQ(
            compile_def("helpc", std::string(TESVAN_FIXTURES) + "/help/demo.help", progdir + "/.scrdhelp"),
            0);
        launch_options o;
        o.argv = {demo, "-e", progdir};
        o.env = sb.env({{"SCREEN_DEMO_LOG", log}});
        t = std::make_unique<Terminal>(o);
        // The menu must be up before a test sends its first key.
        ASSERT_TRUE(t->wait_for_text("A screen of two pages"));
    }

    // The log is read anew on each call, so a vector taken earlier does not grow.
    std::vector<std::string> steps() {
        std::vector<std::string> lines;
        std::istringstream in(slurp(log));
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    bool wait_for_steps(size_t n) {
        // At least n lines are enough to end the wait; a test that needs an exact number checks it
        // afterwards.
        return t->wait_until([&] { return steps().size() >= n; }, std::to_string(n) + " logged steps");
    }

    // Opens the two-page screen and fills in its first page.
    void first_page(const std::string &name) {
        t->send("R");
        // A failed ASSERT leaves only this helper, and the calling test carries on.
        ASSERT_TRUE(t->wait_for_text("Demo record"));
        t->send(name);
        t->send_key("Return");
        ASSERT_TRUE(t->wait_for_text("Demo outcome"));
    }
    // Both pages; the confirm dialog comes when a name was typed.
    void fill_record(const std::string &name, const std::string &outcome) {
        first_page(name);
        t->send(outcome);
        t->send_key("Return");
    }
    void expect_screen_closed() {
        EXPECT_TRUE(t->wait_for_gone("Demo outcome"));
        EXPECT_TRUE(t->wait_for_gone("Demo record"));
    }
};

} // namespace

TEST_F(screens, UnchangedPagesCloseWithoutConfirmOrExecute) {
    fill_record("", "");
    expect_screen_closed();
    // An open confirm dialog would have waited for a key and kept the pages up.
    EXPECT_EQ(t->screen_text().find("Confirm"), std::string::npos);
    EXPECT_TRUE(steps().empty());
}

TEST_F(screens, ChangeOnTheFirstPageIsConfirmedAfterTheLastWithItsSubject) {
    first_page("bob");
    // The second page is already showing here, so the change to the first has not brought up the
    // dialog by itself.
    EXPECT_EQ(t->screen_text().find("Confirm"), std::string::npos);
    t->send_key("Return");
    ASSERT_TRUE(t->wait_for_text("Confirm"));
    EXPECT_TRUE(t->wait_for_text("Changing  record bob"));
    t->send("g");
    expect_screen_closed();
    EXPECT_EQ(steps(), std::vector<std::string>{"execute name=bob outcome="});
}

TEST_F(screens, EmptyExecuteResultKeepsThePageWithItsValues) {
    fill_record("bob", "again");
    ASSERT_TRUE(t->wait_for_text("Confirm"));
    t->send("g");
    // The log shows that the execute step ran, which the screen alone does not: the page looks the
    // same before and after it.
    ASSERT_TRUE(wait_for_steps(1));
    EXPECT_TRUE(t->wait_for_gone("Confirm"));
    // The closing bracket is left out of the search, since the field may be wider than its text.
    EXPECT_NE(t->screen_text().find("Outcome: [again"), std::string::npos) << t->dump();
    t->send_key("Escape");
    expect_screen_closed();
    // Leaving by Escape must not execute again, so the count stays at 1.
    EXPECT_EQ(steps().size(), 1u);
}

TEST_F(screens, ErrorDialogRetriesTheExecuteStepThenGivesUp) {
    fill_record("bob", "fail");
    ASSERT_TRUE(t->wait_for_text("Confirm"));
    t->send("g");
    ASSERT_TRUE(t->wait_for_text("The change was refused"));
    EXPECT_TRUE(t->wait_for_text("Error"));
    t->send("r");
    // The first error text may still be on the screen, so the second log line is awaited before
    // looking for the text again.
    ASSERT_TRUE(wait_for_steps(2));
    ASSERT_TRUE(t->wait_for_text("The change was refused"));
    // The same key that confirmed the change gives up here, and no third execute line follows.
    t->send("g");
    expect_screen_closed();
    EXPECT_EQ(steps(),
              (std::vector<std::string>{"execute name=bob outcome=fail", "execute name=bob outcome=fail"}));
}

TEST_F(screens, LongErrorScrollsAndCannotBeEdited) {
    fill_record("bob", "long");
    ASSERT_TRUE(t->wait_for_text("Confirm"));
    t->send("g");
    ASSERT_TRUE(t->wait_for_text("BEGIN-----"));
    EXPECT_TRUE(t->wait_for_text("Problem description truncated; arrow keys scroll message"));
    t->send_key("Up"); // from the choice to the text
    t->send("X");      // typed over the text
    // The typed character takes the place of the text on the screen; moving off the field brings
    // the text back, which shows that the edit was not kept.
    ASSERT_TRUE(t->wait_for_gone("BEGIN-----"));
    t->send_key("Down");
    ASSERT_TRUE(t->wait_for_text("BEGIN-----"));
    t->send_key("Up");
    for (int i = 0; i < 200; ++i)
        t->send_key("Right");
    EXPECT_TRUE(t->wait_for_text("-----END"));
    // The cursor has to return to the choice, or the "g" would be typed over the text.
    t->send_key("Down");
    t->send("g");
    expect_screen_closed();
    EXPECT_TRUE(t->wait_for_gone("Problem description truncated"));
}

TEST_F(screens, CancelOnTheSecondPageClosesBoth) {
    first_page("bob");
    t->send_key("Escape");
    expect_screen_closed();
    // The name was typed and accepted on the first page, yet cancelling the second drops it
    // without an execute step.
    EXPECT_TRUE(steps().empty());
    t->send_key("F2");
    EXPECT_EQ(t->wait_exit_code(), 0);
}

TEST_F(screens, PageWithNothingToEnterIsReportedOnceAndClosed) {
    t->send("H");
    ASSERT_TRUE(t->wait_for_text("Cannot show the form: Hidden page"));
    t->send("x");
    ASSERT_TRUE(t->wait_for_gone("Cannot show the form"));
    // The exit key works at once, so neither the page nor a second report is in the way.
    t->send_key("F2");
    EXPECT_EQ(t->wait_exit_code(), 0);
    EXPECT_TRUE(steps().empty());
}

TEST_F(screens, ListFieldEditsChangesDeletesAndAddsLines) {
    t->send("I");
    ASSERT_TRUE(t->wait_for_text("<ESC> to exit;  Movement keys are active"));
    EXPECT_TRUE(t->wait_for_text("gamma"));
    // The list starts as alpha, beta, gamma. beta is overwritten with bravo, gamma is blanked and
    // dropped on leaving it, and delta goes on the new last line, giving alpha,bravo,delta.
    t->send_key("Down");
    t->send("bravo"); // the first character typed replaces the line
    t->send_key("Down");
    t->send(" "); // a blank line goes
    t->send_key("Down");
    t->send("delta");
    t->send_key("Return"); // a new line at the end, then an empty one
    ASSERT_TRUE(t->wait_for_gone("gamma"));
    t->send_key("Return"); // Return on the empty line ends the editing
    ASSERT_TRUE(t->wait_for_gone("<ESC> to exit"));
    t->send_key("Return"); // and the note accepts the page
    ASSERT_TRUE(wait_for_steps(1));
    EXPECT_EQ(steps(), std::vector<std::string>{"list alpha,bravo,delta"});
    EXPECT_TRUE(t->wait_for_gone("Demo list"));
}

TEST_F(screens, ListFieldTakesChosenLinesAndUpOnTheFirstLineLeavesIt) {
    t->send("I");
    ASSERT_TRUE(t->wait_for_text("<ESC> to exit;  Movement keys are active"));
    t->send_key("F3");
    ASSERT_TRUE(t->wait_for_text("chosen"));
    // The chosen line joins the end of the list while the cursor stays on the first, so a single
    // Up leaves the field.
    t->send_key("Up");
    ASSERT_TRUE(t->wait_for_gone("<ESC> to exit"));
    t->send_key("Return");
    ASSERT_TRUE(wait_for_steps(1));
    EXPECT_EQ(steps(), std::vector<std::string>{"list alpha,beta,gamma,chosen"});
}

TEST_F(screens, PickDialogSkipsRowsThatCannotBePicked) {
    t->send("P");
    ASSERT_TRUE(t->wait_for_text("Pick a row"));
    EXPECT_TRUE(t->wait_for_text("two (cannot be picked)"));
    // One Down from row 0 passes row 1 and lands on row 2, hence index=2.
    t->send_key("Down");
    t->send_key("Return");
    ASSERT_TRUE(wait_for_steps(1));
    EXPECT_EQ(steps(), std::vector<std::string>{"pick key=352 index=2"});

    t->send("N");
    ASSERT_TRUE(t->wait_for_text("Nothing here can be picked"));
    // With no row to pick, the message stands in place of the list, and the logged index is -1.
    EXPECT_EQ(t->screen_text().find("only row"), std::string::npos);
    t->send("x");
    ASSERT_TRUE(wait_for_steps(2));
    EXPECT_EQ(steps()[1], "pick key=354 index=-1");

    // Several rows: the preselection keeps only rows that can be picked.
    t->send("M");
    ASSERT_TRUE(t->wait_for_text("Pick rows"));
    // The keys mark only one row, so the other index in "0,2" comes from the preselection; -1 ends
    // the list.
    t->send_key("Down");
    t->send(" ");
    t->send_key("Return");
    ASSERT_TRUE(wait_for_steps(3));
    EXPECT_EQ(steps()[2], "many key=352 chosen=0,2,-1");
}

TEST_F(screens, FormNamesTooLongEndTheRunNamingEachForm) {
    t->send("B");
    // The exit is awaited first, so that the error text is complete when it is read.
    EXPECT_EQ(t->wait_exit_code(), 3);
    EXPECT_NE(t->stderr_text().find("screen_demo: The form name is too long: LONGSCREENX-form0\n"
                                    "screen_demo: 1 problem(s) with the forms in " +
                                    progdir + "/.scrdform\n"),
              std::string::npos)
        << t->stderr_text();
}
