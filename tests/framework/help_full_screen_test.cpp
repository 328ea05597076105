// The full help screen at a real terminal, reached from a menu program: the
// pop-up of the chosen item's topic, the second help key, paging, back and
// forward through the topic stack, the index, related topics, the searches
// (aliases never found) and the help on help; leaving puts the menu back
// exactly.  Also the "!" shell escape from the same menu.

#include <gtest/gtest.h>

#include <unistd.h>

#include "tests/support/compile_def.h"
#include "tests/support/login_name.h"
#include "tests/support/sandbox.h"
#include "tests/support/slurp.h"
#include "tests/support/terminal.h"

using namespace testsupport;

namespace {

const std::string demo = std::string(TESVAN_TEST_PROGRAMS) + "/help_demo";

// A library directory with the framework's messages and help menu, the demo
// help file and the demo menu compiled from their fixtures.
struct menu_sandbox {
    Sandbox sb;
    std::string lib, help, menu;
    explicit menu_sandbox(const char *allowshell = nullptr) {
        sb.write_file("lib/libstrs", slurp(std::string(TESVAN_FW_DIR) + "/libstrs"));
        sb.write_file("lib/help_menu", slurp(std::string(TESVAN_FW_DIR) + "/help_menu"));
        if (allowshell)
            sb.write_file("lib/allowshell", allowshell);
        lib = sb.base() + "/lib";
        help = sb.base() + "/demo.hlp";
        menu = sb.base() + "/demo.mnu";
        EXPECT_EQ(testsupport::compile_def("helpc", TESVAN_FIXTURES "/help/demo.help", help), 0);
        EXPECT_EQ(testsupport::compile_def("menuc", TESVAN_FIXTURES "/help/demo.menu", menu), 0);
    }
    launch_options opts() {
        launch_options o;
        o.argv = {demo};
        o.env = sb.env({{"QVLIB", lib},
                        {"QVPATH", sb.home()},
                        {"DEMO_HELP", help},
                        {"DEMO_MENU", menu},
                        {"SHELL", "/bin/sh"}});
        return o;
    }
};

// The program in the "Commands" submenu (topic 5 pushed) with the full help
// screen open on that topic.
struct full_screen {
    menu_sandbox box;
    std::unique_ptr<Terminal> t;
    std::string menu_screen; // the screen before help
    full_screen() {
        t = std::make_unique<Terminal>(box.opts());
        EXPECT_TRUE(t->wait_for_row(1, "Commands"));
        t->send("C");
        EXPECT_TRUE(t->wait_for_row(1, "Run"));
        EXPECT_TRUE(t->wait_for_row(2, "Run nothing"));
        menu_screen = t->screen_text();
        t->send_key("F1");
        EXPECT_TRUE(t->wait_for_text(" Running commands "));
        t->send_key("F1");
        EXPECT_TRUE(t->wait_for_row(4, "A command runs in shell mode"));
        EXPECT_TRUE(t->wait_for_row(1, "Next"));
    }
    // Topic shown: its title on row 3 from column 40.
    bool shows(const std::string &title) {
        return t->wait_until(
            [&] {
                return t->row_text(3).substr(0, 40).find("Demo") == 0 && t->row_text(3).size() > 40 &&
                       t->row_text(3).substr(40).find(title) == 0;
            },
            "topic " + title + " on row 3");
    }
    void quit() {
        t->send("L");
        EXPECT_TRUE(t->wait_until([&] { return t->screen_text() == menu_screen; }, "the menu as it was"));
        t->send_key("Escape");
        EXPECT_TRUE(t->wait_for_row(1, "Commands"));
        t->send("Q");
        EXPECT_EQ(t->wait_exit_code(), 0);
        expect_no_sanitizer_report(t->stderr_text());
    }
};

TEST(HelpFullScreen, PopUpThenFullScreenAndLeaveBringsTheMenuBackExactly) {
    full_screen f;
    Terminal &t = *f.t;
    EXPECT_TRUE(f.shows("Running commands"));
    EXPECT_TRUE(t.attrs_at(3, 0).reverse) << "the title bar is in standout";
    EXPECT_TRUE(t.attrs_at(3, 60).reverse) << "the padding after the topic's title too";
    EXPECT_EQ(t.row_text(0).find("F1 for more help"), 0u) << t.row_text(0);
    EXPECT_TRUE(t.wait_for_row(0, "Help")) << "the mode window's title";
    EXPECT_NE(t.screen_text().find("The word marmalade"), std::string::npos);
    EXPECT_EQ(t.screen_text().find("HELP MENU DEMO"), std::string::npos) << "the help screen covers all";
    // The whole text is shown: the last item, Leave, is preselected.
    EXPECT_TRUE(t.wait_until([&] { return t.attrs_at(1, t.row_text(1).find("Leave")).reverse; },
                             "Leave preselected"));
    f.quit();
}

TEST(HelpFullScreen, AnyOtherKeyClosesThePopUpAndAKindThreeTopicSkipsIt) {
    menu_sandbox box;
    Terminal t(box.opts());
    ASSERT_TRUE(t.wait_for_row(1, "Commands"));
    t.send("L"); // the "Leaving" submenu pushes topic 7, of kind 3
    ASSERT_TRUE(t.wait_for_row(1, "Go"));
    ASSERT_TRUE(t.wait_for_row(2, "Go nowhere")); // the description comes last
    std::string before = t.screen_text();
    t.send_key("F1");
    ASSERT_TRUE(t.wait_for_row(4, "Escape leaves a menu; at the top it ends the program."));
    EXPECT_TRUE(t.wait_for_row(3, "Leaving a menu"));
    t.send("L");
    ASSERT_TRUE(t.wait_until([&] { return t.screen_text() == before; }, "the submenu as it was"));
    t.send_key("Escape");
    ASSERT_TRUE(t.wait_for_row(2, "How to leave"));
    // At the top nothing is pushed: the default topic's pop-up, closed by
    // another key.
    before = t.screen_text();
    t.send_key("F1");
    ASSERT_TRUE(t.wait_for_text(" Demo main menu "));
    t.send("x");
    ASSERT_TRUE(t.wait_until([&] { return t.screen_text() == before; }, "the menu as it was"));
    t.send("Q");
    EXPECT_EQ(t.wait_exit_code(), 0);
    expect_no_sanitizer_report(t.stderr_text());
}

TEST(HelpFullScreen, RelatedTopicsNextPageBackAndForward) {
    full_screen f;
    Terminal &t = *f.t;
    // Topic 5 is related to 6 and 3: both are marked and chosen.
    t.send("R");
    ASSERT_TRUE(t.wait_for_text(" Related topics "));
    EXPECT_TRUE(t.wait_for_text("Choosing items"));
    EXPECT_TRUE(t.wait_for_text("Getting started"));
    t.send("  ");
    t.send_key("Return");
    ASSERT_TRUE(f.shows("Choosing items"));
    EXPECT_TRUE(t.wait_for_row(4, "Choosing items, page 1."));
    EXPECT_EQ(t.screen_text().find("last page"), std::string::npos);
    EXPECT_TRUE(
        t.wait_until([&] { return t.attrs_at(1, 0).reverse; }, "Next preselected while there is more"));
    t.send("N");
    ASSERT_TRUE(t.wait_for_text("Choosing items, last page."));
    EXPECT_EQ(t.screen_text().find("page 1."), std::string::npos);
    // Forward steps to the second chosen topic, then there is no more.
    t.send("F");
    ASSERT_TRUE(f.shows("Getting started"));
    EXPECT_TRUE(t.wait_for_row(4, "Start here: move with the arrows."));
    t.send("F");
    ASSERT_TRUE(t.wait_for_row(0, "No more topics that way"));
    // Back: topic 6, then the topic help opened on, then the bottom.
    t.send("B");
    ASSERT_TRUE(f.shows("Choosing items"));
    EXPECT_TRUE(t.wait_for_row(4, "Choosing items, page 1.")) << "a topic is shown from its start";
    t.send("B");
    ASSERT_TRUE(f.shows("Running commands"));
    t.send("R"); // clears nothing; the list comes and goes
    ASSERT_TRUE(t.wait_for_text(" Related topics "));
    t.send_key("Escape");
    ASSERT_TRUE(t.wait_for_gone(" Related topics "));
    EXPECT_TRUE(f.shows("Running commands")) << "cancel keeps the topic";
    t.send("B");
    ASSERT_TRUE(t.wait_for_row(0, "No more topics that way"));
    f.quit();
}

TEST(HelpFullScreen, IndexOpensAGroupAndATopic) {
    full_screen f;
    Terminal &t = *f.t;
    t.send("I");
    ASSERT_TRUE(t.wait_for_text(" Help index "));
    EXPECT_TRUE(t.wait_for_text("Demo topics"));
    EXPECT_TRUE(t.wait_for_text("Running commands"));
    // The heading cannot be chosen: the list starts on "Menus", a group.
    t.send_key("Return");
    ASSERT_TRUE(t.wait_for_text("Menu topics"));
    EXPECT_TRUE(t.wait_for_text("Leaving a menu"));
    EXPECT_EQ(t.screen_text().find("Demo topics"), std::string::npos);
    // Cancel goes back one group; the group opens again.
    t.send_key("Escape");
    ASSERT_TRUE(t.wait_for_text("Demo topics"));
    t.send_key("Return");
    ASSERT_TRUE(t.wait_for_text("Menu topics"));
    t.send_key("Down");
    t.send_key("Return");
    ASSERT_TRUE(f.shows("Leaving a menu"));
    EXPECT_TRUE(t.wait_for_gone(" Help index "));
    EXPECT_TRUE(t.wait_for_row(4, "Escape leaves a menu; at the top it ends the program."));
    // Back returns to the topic shown before the index.
    t.send("B");
    ASSERT_TRUE(f.shows("Running commands"));
    // Cancel in the first group leaves the index with the topic unchanged.
    t.send("I");
    ASSERT_TRUE(t.wait_for_text(" Help index "));
    t.send_key("Escape");
    ASSERT_TRUE(t.wait_for_gone(" Help index "));
    EXPECT_TRUE(f.shows("Running commands"));
    EXPECT_TRUE(t.wait_for_row(4, "A command runs in shell mode"));
    f.quit();
}

TEST(HelpFullScreen, SearchesFindTitlesAndTextsAndSkipAliases) {
    full_screen f;
    Terminal &t = *f.t;
    auto search = [&](const char *item, const std::string &pattern) {
        t.send("S");
        EXPECT_TRUE(t.wait_for_row(1, "Titles"));
        t.send(item);
        EXPECT_TRUE(t.wait_for_row(1, "Search for:"));
        t.send(pattern + "\r");
    };
    // "start" is in the titles of topic 3 and of its alias 4: one topic found.
    search("T", "start");
    ASSERT_TRUE(f.shows("Getting started"));
    EXPECT_TRUE(t.wait_for_row(4, "Start here: move with the arrows."));
    // A word only in topic 5's text.
    search("C", "marmalade");
    ASSERT_TRUE(f.shows("Running commands"));
    // Only the alias's text says "alias": nothing is found.
    search("C", "alias");
    ASSERT_TRUE(t.wait_for_row(0, "No topic matches"));
    EXPECT_TRUE(f.shows("Running commands"));
    // A bad pattern is refused and asked for again; Escape gives up.
    search("T", "[");
    ASSERT_TRUE(t.wait_for_row(0, "That is not a valid search pattern"));
    EXPECT_TRUE(t.wait_for_row(1, "Search for:"));
    t.send_key("Escape");
    ASSERT_TRUE(t.wait_for_row(1, "Next"));
    // Titles or texts: "menu" is in topics 2, 5 and 7.
    search("A", "menu");
    ASSERT_TRUE(t.wait_for_text(" Topics found "));
    EXPECT_TRUE(t.wait_for_text("Demo main menu"));
    EXPECT_TRUE(t.wait_for_text("Leaving a menu"));
    std::string list = t.screen_text();
    EXPECT_EQ(list.find("Help on help"), std::string::npos) << "topic 1 is never searched";
    // Two of the three marked: the first is shown, forward shows the second.
    t.send(" ");
    t.send_key("Down");
    t.send(" ");
    t.send_key("Return");
    ASSERT_TRUE(f.shows("Demo main menu"));
    EXPECT_TRUE(t.wait_for_row(4, "The demo main menu lists the demo items."));
    t.send("F");
    ASSERT_TRUE(f.shows("Leaving a menu"));
    // Topic 8 shows its linked topic 9 in the full screen.
    search("T", "reports");
    ASSERT_TRUE(f.shows("Report details"));
    EXPECT_TRUE(t.wait_for_row(4, "Every report is written to a file you name."));
    f.quit();
}

TEST(HelpFullScreen, HelpOnHelpOnceAndTheHelpKeyInsideHelp) {
    full_screen f;
    Terminal &t = *f.t;
    t.send("H");
    ASSERT_TRUE(f.shows("Help on help"));
    EXPECT_TRUE(t.wait_for_row(4, "The full help screen has its own menu:"));
    t.send("H");
    ASSERT_TRUE(t.wait_for_row(0, "This is the help on help already"));
    t.send("B");
    ASSERT_TRUE(f.shows("Running commands"));
    t.send_key("F1");
    ASSERT_TRUE(f.shows("Help on help"));
    f.quit();
}

TEST(HelpFullScreen, ShellEscapeFromTheMenu) {
    menu_sandbox box(("someone\n" + login_name() + "\n").c_str());
    Terminal t(box.opts());
    ASSERT_TRUE(t.wait_for_row(2, "Commands of the demo"));
    std::string before = t.screen_text();
    // An empty line runs nothing.
    t.send("!");
    ASSERT_TRUE(t.wait_for_row(2, "Type a shell command and press Return; Escape cancels"));
    t.send("\r");
    ASSERT_TRUE(t.wait_until([&] { return t.screen_text() == before; }, "the menu as it was"));
    t.send("!");
    ASSERT_TRUE(t.wait_for_row(2, "Type a shell command and press Return; Escape cancels"));
    EXPECT_TRUE(t.wait_until([&] { return t.row_text(1) == "!"; }, "the prompt alone"));
    t.send("echo HANDED-OVER\r");
    ASSERT_TRUE(t.wait_for_text("HANDED-OVER"));
    ASSERT_TRUE(t.wait_for_text("Press any key to return"));
    t.send("x");
    ASSERT_TRUE(t.wait_until([&] { return t.screen_text() == before; }, "the menu as it was"));
    // The last command comes back; Escape runs nothing.
    t.send("!");
    ASSERT_TRUE(t.wait_for_row(1, "!echo HANDED-OVER"));
    t.send_key("Escape");
    ASSERT_TRUE(t.wait_until([&] { return t.screen_text() == before; }, "the menu as it was"));
    t.send("Q");
    EXPECT_EQ(t.wait_exit_code(), 0);
    expect_no_sanitizer_report(t.stderr_text());
}

TEST(HelpFullScreen, ShellEscapeRefusedForAUserNotListed) {
    menu_sandbox box("someone\n");
    Terminal t(box.opts());
    ASSERT_TRUE(t.wait_for_row(1, "Commands"));
    t.send("!");
    t.send("C"); // the next key reaches the menu at once
    ASSERT_TRUE(t.wait_for_row(1, "Run"));
    EXPECT_EQ(t.screen_text().find("Type a shell command"), std::string::npos);
    t.send_key("Escape");
    ASSERT_TRUE(t.wait_for_row(1, "Commands"));
    t.send("Q");
    EXPECT_EQ(t.wait_exit_code(), 0);
}

} // namespace
