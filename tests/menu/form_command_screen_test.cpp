// The form-command pattern at a real terminal: cancel runs nothing, the
// action key checks every field again and goes back to the first one
// refused, and Return on the last field runs the command without that pass.
#include "tests/support/sandbox.h"
#include "tests/support/slurp.h"
#include "tests/support/terminal.h"

#include <gtest/gtest.h>

using namespace testsupport;

namespace {

struct command_demo {
    Sandbox sb;
    std::string defs = sb.base() + "/defs";

    command_demo() {
        for (const char *name : {"libstrs", "help_menu", "syslibstrs"})
            sb.write_file("defs/" + std::string(name), slurp(std::string(TESVAN_DEF_DIR) + "/" + name));
        for (const char *name : {".cmdform", ".cmdmenu", ".cmdhelp", ".cmderrs", ".cmdprompts"})
            sb.write_file("defs/" + std::string(name), slurp(std::string(TESVAN_MENU_DEFS) + "/" + name));
    }
    launch_options opts() {
        launch_options o;
        o.argv = {std::string(TESVAN_TEST_PROGRAMS) + "/form_command_demo"};
        o.env = sb.env({{"TESVAN", defs}, {"QVLIB", ""}});
        o.cwd = sb.home();
        return o;
    }
};

void open_form(Terminal &t) {
    t.send("R");
    ASSERT_TRUE(t.wait_for_text("Second:"));
    ASSERT_TRUE(t.wait_for_text("bad"));
}

// The cursor starts at the beginning of a field's text.
void clear_field(Terminal &t) {
    for (int i = 0; i < 3; ++i)
        t.send_key("Delete");
}

TEST(FormCommand, CancelRunsNothingAndTheActionKeyChecksEveryFieldAgain) {
    command_demo d;
    Terminal t(d.opts());
    ASSERT_TRUE(t.wait_for_row(1, "Run  Quit"));
    open_form(t);
    t.send_key("Escape");
    ASSERT_TRUE(t.wait_for_gone("Second:"));
    EXPECT_EQ(t.screen_text().find("ran with"), std::string::npos);

    // Field 1 starts refused and is not edited, so only the pass after F10
    // refuses it; the form comes back on that field.
    open_form(t);
    t.send("abc");
    t.send_key("F10");
    ASSERT_TRUE(t.wait_for_text("The second value is bad"));
    t.send_key("Return");
    ASSERT_TRUE(t.wait_for_gone("The second value is bad"));
    clear_field(t);
    t.send("ok");
    t.send_key("F10");
    EXPECT_TRUE(t.wait_for_text("ran with abc ok, final checks 2 2"));
    ASSERT_TRUE(t.wait_for_gone("Second:"));

    // Return through the fields: each is checked as it is left, and no
    // second pass follows.
    open_form(t);
    t.send("xyz");
    t.send_key("Return");
    clear_field(t);
    t.send("fine");
    t.send_key("Return");
    EXPECT_TRUE(t.wait_for_text("ran with xyz fine, final checks 0 0"));
    t.send("Q");
    EXPECT_EQ(t.wait_exit_code(), 0);
    expect_no_sanitizer_report(t.stderr_text());
}

} // namespace
