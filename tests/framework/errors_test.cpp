// The error box and the prompt line at a real terminal: the text in standout,
// other keys refused, Return and cancel close it and the screen comes back;
// help inside shows the error's own topic, and only for the error read for
// that box.
#include "tests/support/compile_def.h"
#include "tests/support/sandbox.h"
#include "tests/support/terminal.h"

#include <gtest/gtest.h>

using namespace testsupport;

namespace {

const std::string demo = std::string(TESVAN_TEST_PROGRAMS) + "/errors_demo";

struct errors_demo {
    Sandbox sb;
    std::unique_ptr<Terminal> t;
    errors_demo() {
        std::string errs = sb.base() + "/errs";
        EXPECT_EQ(testsupport::compile_def("errc", TESVAN_FIXTURES "/errors/sample.src", errs), 0);
        // Help topics 1 to 14, each saying its own number.
        std::string src = "@topic 0 Index\n@short\n1 0 All topics\n";
        for (int n = 1; n <= 14; ++n)
            src += "1 -" + std::to_string(n) + " Topic " + std::to_string(n) + "\n";
        for (int n = 1; n <= 14; ++n)
            src += "@topic " + std::to_string(n) + " Topic " + std::to_string(n) + "\n@short\nHelp topic " +
                   std::to_string(n) + "\n";
        std::string help = sb.base() + "/help";
        sb.write_file("help.src", "@minimum 1\n" + src);
        EXPECT_EQ(testsupport::compile_def("helpc", sb.base() + "/help.src", help), 0);
        launch_options o;
        o.argv = {demo, errs, std::string(TESVAN_FIXTURES) + "/errors/demo.prompts", help};
        o.env = sb.env();
        t = std::make_unique<Terminal>(o);
        EXPECT_TRUE(t->wait_for_row(0, "errors demo ready"));
    }
};

} // namespace

TEST(ErrorBox, ShowsInStandoutWaitsAndPutsTheScreenBack) {
    errors_demo d;
    Terminal &t = *d.t;
    t.send("e");
    ASSERT_TRUE(t.wait_for_row(23, "The directory cannot be read"));
    EXPECT_TRUE(t.attrs_at(23, 0).reverse);
    EXPECT_TRUE(t.attrs_at(23, 27).reverse);
    EXPECT_FALSE(t.attrs_at(23, 40).reverse);
    // Keys other than Return, cancel and break are refused.
    t.send("x");
    t.send("\t");
    t.send_key("Return");
    ASSERT_TRUE(t.wait_for_row(0, "result 1 depth 1 top 5"));
    EXPECT_EQ(t.row_text(23), "background row 23");
    EXPECT_FALSE(t.attrs_at(23, 0).reverse);
    t.send("k");
    ASSERT_TRUE(t.wait_for_row(0, "key 107 n 2")) << "the box kept x, Tab and Return";

    t.send("m");
    ASSERT_TRUE(t.wait_for_row(23, "The file does not exist"));
    t.send_key("Escape");
    ASSERT_TRUE(t.wait_for_row(23, "background row 23"));
    ASSERT_TRUE(t.wait_for_row(0, "result 1 depth 1 top 5"));

    // Error 0 shows the box without a text.
    t.send("z");
    ASSERT_TRUE(t.wait_until([&] { return t.row_text(23).empty(); }, "the empty box"));
    t.send_key("Return");
    ASSERT_TRUE(t.wait_for_row(23, "background row 23"));
    t.send("q");
    EXPECT_EQ(t.wait_exit_code(), 0);
}

TEST(ErrorBox, HelpShowsTheErrorsTopicOnlyForThatError) {
    errors_demo d;
    Terminal &t = *d.t;
    t.send("e");
    ASSERT_TRUE(t.wait_for_row(23, "The directory cannot be read"));
    t.send_key("F1");
    ASSERT_TRUE(t.wait_for_text("Help topic 14"));
    t.send(" ");
    ASSERT_TRUE(t.wait_for_gone("Help topic 14"));
    // The pop-up's cells may go before the rest of the restore arrives.
    EXPECT_TRUE(t.wait_until([&] { return t.row_text(23) == "The directory cannot be read"; },
                             "the box still waiting on row 23"))
        << "the box still waits";
    t.send_key("Return");
    ASSERT_TRUE(t.wait_for_row(0, "result 1 depth 1 top 5")) << "the program's own topic is back on top";

    // A box of the program's own text after it: help is the program's topic.
    // (Another key first, so that the result line read after the box is its
    // own and not the one still standing from the box before.)
    t.send("k");
    ASSERT_TRUE(t.wait_for_row(0, "key 107"));
    t.send("t");
    ASSERT_TRUE(t.wait_for_row(23, "a text of the program's own"));
    t.send_key("F1");
    ASSERT_TRUE(t.wait_for_text("Help topic 5"));
    t.send(" ");
    ASSERT_TRUE(t.wait_for_gone("Help topic 5"));
    t.send_key("Return");
    ASSERT_TRUE(t.wait_for_row(0, "result 1 depth 1 top 5"));

    // An error without a topic pushes none either.
    t.send("k");
    ASSERT_TRUE(t.wait_for_row(0, "key 107"));
    t.send("m");
    ASSERT_TRUE(t.wait_for_row(23, "The file does not exist"));
    t.send_key("F1");
    ASSERT_TRUE(t.wait_for_text("Help topic 5"));
    t.send(" ");
    ASSERT_TRUE(t.wait_for_gone("Help topic 5"));
    t.send_key("Return");
    ASSERT_TRUE(t.wait_for_row(0, "result 1 depth 1 top 5"));
    t.send("q");
    EXPECT_EQ(t.wait_exit_code(), 0);
}

TEST(PromptLine, ShownAndFlashedPrompts) {
    errors_demo d;
    Terminal &t = *d.t;
    t.send("p");
    ASSERT_TRUE(t.wait_for_row(0, "prompt shown"));
    EXPECT_EQ(t.row_text(21), "shown prompt") << "the rest of the line is cleared";
    t.send("f");
    ASSERT_TRUE(t.wait_for_row(0, "prompt flashed"));
    EXPECT_EQ(t.row_text(21), "flashed prompt");
    t.send("k");
    ASSERT_TRUE(t.wait_for_row(0, "key 107"));
    EXPECT_EQ(t.row_text(21), "") << "the next key cleared the flashed prompt";
    t.send("q");
    EXPECT_EQ(t.wait_exit_code(), 0);
}
