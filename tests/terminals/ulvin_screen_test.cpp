// The terminal program started on the sample host: every item of its menus,
// the terminal defaults screen over the System Defaults database, a carried
// screen in the terminal program's own words, and the start-up failures of
// its message file.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/compile_def.h"
#include "tests/support/sandbox.h"
#include "tests/support/slurp.h"
#include "tests/support/terminal.h"

using namespace testsupport;

namespace {

const std::string ulvin = std::string(TESVAN_STAGE_DIR) + "/bin/ulvin";
const std::string defaults_path = "/etc/auth/system/default";

launch_options run(const Sandbox &sb, std::vector<std::string> args = {}) {
    launch_options o;
    o.argv = {ulvin};
    o.argv.insert(o.argv.end(), args.begin(), args.end());
    o.env = sb.env();
    return o;
}

// Newlines around both strings make only a whole line match, the first and last included:
// "max_tries=5" is not found in "tty_max_tries=5" or "max_tries=50".
bool has_line(const std::string &text, const std::string &line) {
    return ("\n" + text + "\n").find("\n" + line + "\n") != std::string::npos;
}

// The System Defaults of the sample host without its terminal part.
const char *defaults_without_terminal_part = "[default]\n"
                                             "nice=0\n"
                                             "kernel_privs=0x10\n"
                                             "max_tries=5\n"
                                             "sys_length=10\n";

} // namespace

TEST(Ulvin, RunsEveryItemOfItsMenus) {
    Sandbox sb;
    Terminal t(run(sb));
    ASSERT_TRUE(t.wait_for_text("Terminals  Assignments  Defaults  Quit")) << t.dump();
    EXPECT_TRUE(t.wait_for_text("ulvin"));
    // An empty menu means the item's key is typed at the top menu itself.
    struct {
        const char *menu, *item, *title;
    } items[] = {
        {"t", "e", "Terminal Control"},  {"t", "c", "Terminal Control"},
        {"t", "d", "Delete a Terminal"}, {"t", "l", "Lock a Terminal"},
        {"t", "u", "Unlock a Terminal"}, {"a", "m", "Device Assignment"},
        {"a", "c", "Device Assignment"}, {"a", "d", "Delete a Device Assignment"},
        {"", "d", "Terminal Defaults"},
    };
    for (auto &i : items) {
        t.send(i.menu);
        t.send(i.item);
        ASSERT_TRUE(t.wait_for_text(i.title)) << i.menu << i.item << t.dump();
        t.send_key("Escape");
        // Neighbouring rows can share a title, as the first two do, so the old screen has to be
        // gone before the next wait could mean anything.
        ASSERT_TRUE(t.wait_for_gone(i.title)) << i.menu << i.item << t.dump();
        if (*i.menu) {
            // The two blanks tell the submenu's item from titles such as "Delete a Terminal",
            // where a single blank follows the word.
            ASSERT_TRUE(t.wait_for_text("Delete  ")) << t.dump(); // still in the submenu
            t.send("b");
            ASSERT_TRUE(t.wait_for_gone("Delete  ")) << t.dump();
        }
    }
    t.send("q");
    EXPECT_EQ(t.wait_exit_code(), 0) << t.dump();
    // Read after the exit, when standard error is complete.
    expect_no_sanitizer_report(t.stderr_text());
}

namespace {

// The terminal defaults screen opened from the top menu, over the sample
// host's System Defaults or over `defaults` when given.
struct terminal_defaults : testing::Test {
    Sandbox sb;
    std::unique_ptr<Terminal> t;

    // The database is written before the program starts, so the program finds it at its first
    // read. Null keeps the sample host's file, while an empty string is not null and empties it.
    void open(const char *defaults = nullptr) {
        if (defaults)
            sb.write_file(sb.host(defaults_path), defaults);
        t = std::make_unique<Terminal>(run(sb));
        ASSERT_TRUE(t->wait_for_text("Terminals  Assignments")) << t->dump();
        t->send("d");
    }
    // Return through the fields left, then Go ahead in the confirm dialog.
    void confirm(int fields_left) {
        // The count includes the field the cursor is in: Return on the last one brings up the
        // confirm dialog.
        for (int i = 0; i < fields_left; ++i)
            t->send_key("Return");
        ASSERT_TRUE(t->wait_for_text("Confirm")) << t->dump();
        t->send("g");
        // Callers read the stored file next, so the screen must have closed first.
        ASSERT_TRUE(t->wait_for_gone("Terminal Defaults")) << t->dump();
    }
    std::string stored() const { return sb.read_file(sb.host(defaults_path)); }
    void expect_stored(std::initializer_list<const char *> lines) const {
        const std::string text = stored();
        for (const char *line : lines)
            EXPECT_TRUE(has_line(text, line)) << line << " in\n" << text;
    }
};

} // namespace

TEST_F(terminal_defaults, NotStoredYetTheyAreShownAssumedAndStoredOnConfirming) {
    open(defaults_without_terminal_part);
    ASSERT_TRUE(t->wait_for_text("the values shown are assumed")) << t->dump();
    EXPECT_TRUE(t->wait_for_text("Unsuccessful tries per terminal:   [10")) << t->dump();
    // The blank after the 2 rules out a longer number such as 20.
    EXPECT_TRUE(t->wait_for_text("Delay between tries (seconds):     [2 ")) << t->dump();
    EXPECT_TRUE(t->wait_for_text("Login timeout (seconds):           [40")) << t->dump();
    // Nothing typed: the assumed values are changes all the same.
    confirm(3);
    EXPECT_TRUE(t->wait_for_gone("the values shown are assumed")) << t->dump();
    // The account part's max_tries is still there beside the three new lines, so storing adds to
    // the entry and does not replace it.
    expect_stored({"tty_max_tries=10", "tty_delay=2", "tty_timeout=40", "max_tries=5"});
    t->send("q");
    EXPECT_EQ(t->wait_exit_code(), 0) << t->dump();
}

TEST_F(terminal_defaults, WhatWasChangedMeanwhileIsKeptAndTheKeywordStoresNoLimit) {
    open();
    ASSERT_TRUE(t->wait_for_text("Unsuccessful tries per terminal:   [10")) << t->dump();
    EXPECT_EQ(t->screen_text().find("assumed"), std::string::npos) << t->dump();
    // Another administrator changes the account part of the entry now.
    std::string meanwhile = stored();
    ASSERT_TRUE(has_line(meanwhile, "max_tries=5")) << meanwhile;
    // The 13 characters replaced are the 11 of "max_tries=5" and the newline on each side. The
    // leading newline keeps the search from stopping inside a tty_max_tries line.
    meanwhile.replace(meanwhile.find("\nmax_tries=5\n"), 13, "\nmax_tries=7\n");
    // Written while the form is open, after it has shown its values. Finding max_tries=7 at the
    // end shows that storing starts from the file as it is then, not from a copy read on opening.
    sb.write_file(sb.host(defaults_path), meanwhile);

    t->send("inf");
    t->send_key("Return");
    ASSERT_TRUE(t->wait_for_text("Unsuccessful tries per terminal:   [Infinite")) << t->dump();
    // Return has moved on to the delay, where the typed 9 takes the place of the old value. Delay
    // and timeout are then the two fields left to confirm.
    t->send("9");
    confirm(2);
    expect_stored({"tty_max_tries=0", "tty_delay=9", "tty_timeout=40", "max_tries=7"});
}

TEST_F(terminal_defaults, ABadValueIsRefusedInTheTerminalProgramsWords) {
    open();
    ASSERT_TRUE(t->wait_for_text("Unsuccessful tries per terminal:   [10")) << t->dump();
    // Passes the tries field unchanged to reach the delay, whose limit 601 exceeds by one.
    t->send_key("Return");
    t->send("601");
    t->send_key("Return");
    ASSERT_TRUE(t->wait_for_text("The delay is a number of seconds from 0 to 600")) << t->dump();
    t->send_key("Escape");
    ASSERT_TRUE(t->wait_for_gone("Terminal Defaults")) << t->dump();
    // Leaving with Escape after the refusal stores nothing, so the delay is still the sample
    // host's 2.
    expect_stored({"tty_delay=2"});
}

TEST_F(terminal_defaults, AMissingEntryIsSaidAndNoFormShown) {
    open("");
    ASSERT_TRUE(t->wait_for_text("System Defaults database missing: default")) << t->dump();
    // Looked at only once the message is up, since a screen not yet drawn would lack the form as
    // well.
    EXPECT_EQ(t->screen_text().find("Unsuccessful tries per terminal"), std::string::npos) << t->dump();
}

TEST(Ulvin, ACarriedScreenSpeaksInTheTerminalProgramsWords) {
    Sandbox sb;
    Terminal t(run(sb));
    ASSERT_TRUE(t.wait_for_text("Terminals  Assignments")) << t.dump();
    // Both keys go in one write: t opens the Terminals menu and d picks its delete item.
    t.send("td");
    ASSERT_TRUE(t.wait_for_text("Delete a Terminal")) << t.dump();
    t.send("ttynone");
    t.send_key("Return");
    ASSERT_TRUE(t.wait_for_text("There is no entry for this terminal")) << t.dump();
}

TEST(Ulvin, FromAnotherMenuItSaysWhatItIs) {
    Sandbox sb;
    Terminal t(run(sb, {"-s"}));
    ASSERT_TRUE(t.wait_for_text("Terminals  Assignments")) << t.dump();
    EXPECT_TRUE(t.wait_for_row(0, "Terminals")) << t.dump();
    t.send_key("F2");
    // Started with -s, the program answers F2 by exiting with status 22, where q at the top menu
    // of a plain start gives 0.
    EXPECT_EQ(t.wait_exit_code(), 22);
}

TEST(Ulvin, AWrongOrIncompleteMessageFileEndsTheStart) {
    Sandbox sb;
    const std::string progdir = sb.base() + "/prog";
    // Everything but .termerror is copied as installed; each case compiles its own, so the message
    // file is all that differs from a working set.
    for (const char *file : {".termform", ".termmenu", ".termmenus", ".termhelp"})
        sb.write_file(progdir + "/" + file, slurp(std::string(TESVAN_DEF_DIR) + "/" + file));
    // The first source has the wrong version and is refused for that alone. The second has the
    // wanted version, so the check goes on to the messages themselves and names the four it lacks
    // before giving their count.
    struct {
        const char *source;
        std::vector<std::string> lines;
    } cases[] = {
        {"version,*,term\t@(#) 1\n",
         {"ulvin: Wrong TERM message file loaded: " + progdir + "/.termerror",
          "ulvin: Wanted version: @(#) 29155175", "ulvin: Loaded version: @(#) 1"}},
        {"version,*,term\t@(#) 29155175\nNEVER,*,term\tNever\n",
         {"alloc-audit,*,term", "allocfailed,*,term", "nodefault,*,term", "infinite,*,term",
          "4 standard TERM message(s) missing"}},
    };
    for (auto &c : cases) {
        const std::string src = sb.write_file("bad.msgs", c.source);
        ASSERT_EQ(compile_def("msgc", src, progdir + "/.termerror"), 0);
        Terminal t(run(sb, {"-e", progdir}));
        EXPECT_EQ(t.wait_exit_code(), 3) << c.source;
        std::string err = t.stderr_text();
        size_t at = 0;
        for (const auto &line : c.lines) {
            // Each search starts behind the previous match, so the lines must come in this order,
            // though other text may stand between them. After a miss the position stays, and the
            // remaining lines are still looked for.
            size_t found = err.find(line, at);
            EXPECT_NE(found, std::string::npos) << line << "\nin:\n" << err;
            if (found != std::string::npos)
                at = found + line.size();
        }
    }
}
