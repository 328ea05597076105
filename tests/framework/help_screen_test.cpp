// The help key at a real terminal: the pop-up of the topic on top of the
// stack (the default topic when it is empty), its title and hint, and the
// screen exactly as it was after any other key; hp_open's refusal of a
// program whose help menu cannot be found.

#include <gtest/gtest.h>

#include "tests/support/compile_def.h"
#include "tests/support/sandbox.h"
#include "tests/support/slurp.h"
#include "tests/support/terminal.h"

using namespace testsupport;

namespace {

const std::string demo = std::string(TESVAN_TEST_PROGRAMS) + "/help_demo";

// The sandbox's library directory: the framework's messages, its help menu
// and the demo help file compiled from the fixture.
struct help_sandbox {
    Sandbox sb;
    std::string lib, help;
    // The demo help file, or one compiled from `source`.
    explicit help_sandbox(bool with_menu = true, const std::string &source = "") {
        sb.write_file("lib/libstrs", slurp(std::string(TESVAN_FW_DIR) + "/libstrs"));
        lib = sb.base() + "/lib";
        if (with_menu) {
            sb.write_file("lib/help_menu", slurp(std::string(TESVAN_FW_DIR) + "/help_menu"));
        }
        help = sb.base() + "/demo.hlp";
        std::string src = TESVAN_FIXTURES "/help/demo.help";
        if (!source.empty())
            src = sb.write_file("own.help", source);
        EXPECT_EQ(testsupport::compile_def("helpc", src, help), 0);
    }
    launch_options opts() {
        launch_options o;
        o.argv = {demo};
        o.env = sb.env({{"QVLIB", lib}, {"QVPATH", sb.home()}, {"DEMO_HELP", help}});
        return o;
    }
};

TEST(HelpScreen, PopUpShowsTheTopTopicAndLeavesTheScreenAsItWas) {
    help_sandbox h;
    Terminal t(h.opts());
    ASSERT_TRUE(t.wait_for_text("topic 2 depth 0"));
    std::string before = t.screen_text();

    // An empty stack shows the default topic.
    t.send_key("F1");
    ASSERT_TRUE(t.wait_for_text(" Demo main menu "));
    EXPECT_TRUE(t.wait_for_text("The demo main menu."));
    EXPECT_TRUE(t.wait_for_text("Choose an item with its letter."));
    EXPECT_TRUE(t.wait_for_text(" F1 for more help "));
    t.send("x");
    EXPECT_TRUE(t.wait_until([&] { return t.screen_text() == before; }, "the screen as it was"));

    // The topic on top of the stack; an alias shows the topic it names.
    t.send("5");
    ASSERT_TRUE(t.wait_for_text("topic 5 depth 1"));
    t.send_key("F1");
    ASSERT_TRUE(t.wait_for_text("Commands run with the screen handed over."));
    EXPECT_TRUE(t.wait_for_text(" Running commands "));
    t.send_key("Escape");
    ASSERT_TRUE(t.wait_for_gone("Running commands"));
    t.send("4");
    ASSERT_TRUE(t.wait_for_text("topic 4 depth 2"));
    t.send_key("F1");
    ASSERT_TRUE(t.wait_for_text(" Getting started "));
    EXPECT_TRUE(t.wait_for_text("Start here: move with the arrows."));
    t.send("x");
    ASSERT_TRUE(t.wait_for_gone("Getting started"));

    t.send("q");
    EXPECT_EQ(t.wait_exit_code(), 0);
    expect_no_sanitizer_report(t.stderr_text());
}

TEST(HelpScreen, MoreHelpHintOnlyWhenThereIsMoreAndItFits) {
    help_sandbox h(true, "@minimum 2\n"
                         "@topic 0 Index\n@short\n1 -1 Help\n1 -2 Long\n1 -3 Narrow\n1 -4 Plain\n"
                         "@topic 1 Help\n@short\nHelp on help.\n"
                         "@topic 2 Long\n@size 2 30\n@short\nLine one\nLine two\nLine three\nLine four\n"
                         "@topic 3 Narrow\n@size 1 10\n@short\nTiny\n@full\nThe whole story.\n"
                         "@topic 4 Plain\n@short\nAll there is.\n");
    Terminal t(h.opts());
    ASSERT_TRUE(t.wait_for_text("topic 2 depth 0"));
    struct {
        const char *push, *title;
        bool hint;
    } cases[] = {
        {"", " Long ", true},     // a short text longer than its pop-up
        {"3", " Narrow ", false}, // a full text, but the hint is wider than the border
        {"4", " Plain ", false},  // nothing more to read
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title);
        t.send(c.push);
        t.send_key("F1");
        // The bottom-right corner comes last: the bottom border is whole then.
        ASSERT_TRUE(t.wait_for_text(c.title));
        ASSERT_TRUE(t.wait_for_text("\u2518"));
        EXPECT_EQ(t.screen_text().find("F1 for") != std::string::npos, c.hint) << t.dump();
        t.send("x");
        ASSERT_TRUE(t.wait_for_gone("\u2518"));
    }
    // The narrow pop-up's bottom border is whole: corners and line only.
    t.send("3");
    t.send_key("F1");
    ASSERT_TRUE(t.wait_for_text(" Narrow "));
    ASSERT_TRUE(t.wait_for_text("\u2518"));
    EXPECT_EQ(t.char_at(14, 33), "\u2514");
    for (int c = 34; c < 46; ++c)
        EXPECT_EQ(t.char_at(14, c), "\u2500") << c;
    EXPECT_EQ(t.char_at(14, 46), "\u2518");
    t.send("x");
    t.send("q");
    EXPECT_EQ(t.wait_exit_code(), 0);
}

TEST(HelpScreen, HelpMenuNotFoundIsReasonFive) {
    help_sandbox h(false);
    Terminal t(h.opts());
    EXPECT_EQ(t.wait_exit_code(), 3);
    EXPECT_NE(t.stderr_text().find("hp_open failed: 5"), std::string::npos) << t.stderr_text();
}

} // namespace
