// The key reader in a real pseudo-terminal: the codes each key's bytes give
// under two terminfo entries, the escape delay, the control keys, the
// interrupt and exit requests unwinding nested screens, help, user key slots,
// the soft-label key menu, print screen and the minute alarm.
#include "tests/support/compile_def.h"
#include "tests/support/sandbox.h"
#include "tests/support/slurp.h"
#include "tests/support/terminal.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

using namespace testsupport;

namespace {

const std::string demo = std::string(TESVAN_TEST_PROGRAMS) + "/keys_demo";

launch_options demo_opts(const Sandbox &sb, std::vector<std::string> args,
                         std::map<std::string, std::string> env = {}, const std::string &term = "xterm") {
    launch_options o;
    o.argv = {demo};
    o.argv.insert(o.argv.end(), args.begin(), args.end());
    o.env = sb.env(env);
    o.term = term;
    return o;
}

// The demo under a job-control shell, as a login shell runs it: the stop key
// stops it, the shell writes "stopped" into `trace`, runs `before_fg` and
// continues it with fg.
launch_options job_control_opts(const Sandbox &sb, const std::string &trace, std::vector<std::string> args,
                                const std::string &before_fg = ":") {
    launch_options o = demo_opts(sb, {}, {{"KEYS_TRACE", trace}});
    o.argv = {"/bin/bash", "-c",
              "exec 3>&2 2>&1; set -m; \"$0\" \"$@\" 2>&3; echo stopped >> \"$KEYS_TRACE\"; " + before_fg +
                  "; fg",
              demo};
    o.argv.insert(o.argv.end(), args.begin(), args.end());
    return o;
}

// Reads the next key: it is the n-th the program reports, and shows `code`.
struct reader {
    Terminal &t;
    int count = 0;
    int level = 1;
    bool expect(int code, const std::string &what) {
        ++count;
        std::string row =
            "L" + std::to_string(level) + " #" + std::to_string(count) + " key " + std::to_string(code);
        bool ok = t.wait_for_row(10 + (count - 1) % 14, row);
        if (!ok)
            ADD_FAILURE() << "after " << what;
        return ok;
    }
};

struct named_key {
    const char *name;
    int code;
};

// With the start-up's default bindings (F1 help, F2 exit, F3 choices, F10
// command) and read without hot keys.
const named_key named_keys[] = {
    {"F1", 356},     {"F2", 741},     {"F3", 705},        {"F4", 284},   {"F5", 285},
    {"F9", 289},     {"F10", 272},    {"Up", 258},        {"Down", 257}, {"Left", 259},
    {"Right", 260},  {"Home", 261},   {"End", 270},       {"PgUp", 268}, {"PgDn", 267},
    {"Insert", 265}, {"Delete", 264}, {"Backspace", 262}, {"Tab", 353},  {"Return", 352},
};

void check_named_keys(const std::string &term) {
    Sandbox sb;
    Terminal t(demo_opts(sb, {"--raw"}, {}, term));
    ASSERT_TRUE(t.wait_for_row(0, "keys demo ready"));
    reader r{t};
    for (const named_key &k : named_keys) {
        SCOPED_TRACE(term + " " + k.name);
        if (t.key_bytes(k.name).empty())
            continue; // the entry has no string for this key
        t.send_key(k.name);
        ASSERT_TRUE(r.expect(k.code, k.name));
    }
    t.send("a");
    ASSERT_TRUE(r.expect('a', "a"));
    t.send("q");
    EXPECT_EQ(t.wait_exit_code(), 0);
}

} // namespace

TEST(KeyReader, NamedKeysGiveTheirFrameworkCodesUnderXterm) {
    check_named_keys("xterm");
}
TEST(KeyReader, NamedKeysGiveTheirFrameworkCodesUnderScreen) {
    check_named_keys("screen");
}

TEST(KeyReader, EscapeDelayComesFromMsecdelay) {
    struct delay_case {
        const char *value; // null: unset
        int delay;
    };
    for (const delay_case &c : {delay_case{nullptr, 250}, {"1000", 1000}, {"0", 0}, {"soon", 0}}) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        Sandbox sb;
        std::map<std::string, std::string> env;
        if (c.value)
            env["MSECDELAY"] = c.value;
        Terminal t(demo_opts(sb, {"--raw"}, env));
        EXPECT_TRUE(t.wait_for_row(0, "keys demo ready delay " + std::to_string(c.delay)));
    }
}

TEST(KeyReader, EscapeAloneIsCancelAfterTheDelay) {
    Sandbox sb;
    Terminal t(demo_opts(sb, {"--raw"}, {{"MSECDELAY", "1000"}}));
    ASSERT_TRUE(t.wait_for_row(0, "keys demo ready delay 1000"));
    reader r{t};
    auto start = std::chrono::steady_clock::now();
    t.send("\033");
    ASSERT_TRUE(r.expect(354, "Escape"));
    // It cannot come before the reader has waited the whole delay.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(950));
    // Escape and another key sent together: both, in order.
    t.send("\033a");
    ASSERT_TRUE(r.expect(354, "Escape a"));
    ASSERT_TRUE(r.expect('a', "Escape a"));
}

TEST(KeyReader, TheRestOfASequenceWithinTheDelayCompletesIt) {
    // The rest of the up-arrow's string follows its Escape after a pause:
    // within a long delay it is still the arrow; with no delay the Escape
    // stands alone and the rest are plain characters.
    const std::chrono::milliseconds gap(300);
    {
        Sandbox sb;
        Terminal t(demo_opts(sb, {"--raw"}, {{"MSECDELAY", "1000"}}));
        ASSERT_TRUE(t.wait_for_row(0, "keys demo ready delay 1000"));
        std::string up = t.key_bytes("Up");
        ASSERT_GT(up.size(), 1u);
        reader r{t};
        t.send(up.substr(0, 1));
        std::this_thread::sleep_for(gap); // the pause is what is being tested
        t.send(up.substr(1));
        ASSERT_TRUE(r.expect(258, "split up arrow, delay 1000"));
    }
    {
        Sandbox sb;
        Terminal t(demo_opts(sb, {"--raw"}, {{"MSECDELAY", "0"}}));
        ASSERT_TRUE(t.wait_for_row(0, "keys demo ready delay 0"));
        std::string up = t.key_bytes("Up");
        reader r{t};
        t.send(up.substr(0, 1));
        ASSERT_TRUE(r.expect(354, "Escape, delay 0"));
        t.send(up.substr(1));
        for (char c : up.substr(1))
            ASSERT_TRUE(r.expect(static_cast<unsigned char>(c), "rest of the arrow, delay 0"));
    }
}

TEST(KeyReader, ControlKeysFollowTheTable) {
    struct ctl_case {
        const char *bytes;
        int code;
    };
    // xterm's backspace key sends DEL, so DEL reads as backspace and
    // control-H (not the backspace key there) as backspace through the table.
    const ctl_case cases[] = {
        {"\001", 347}, {"\002", 262}, {"\004", 267}, {"\005", 270}, {"\006", 280}, {"\007", 275},
        {"\010", 262}, {"\011", 353}, {"\012", 257}, {"\013", 258}, {"\014", 260}, {"\015", 352},
        {"\016", 273}, {"\017", 263}, {"\020", 274}, {"\022", 276}, {"\024", 261}, {"\025", 268},
        {"\026", 265}, {"\027", 277}, {"\030", 272}, {"\031", 278}, {"\033", 354}, {"\035", 269},
        {"\036", 271}, {"\177", 262},
    };
    Sandbox sb;
    Terminal t(demo_opts(sb, {"--raw"}, {{"MSECDELAY", "0"}}));
    ASSERT_TRUE(t.wait_for_row(0, "keys demo ready"));
    reader r{t};
    for (const ctl_case &c : cases) {
        SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(c.bytes[0])));
        t.send(c.bytes);
        ASSERT_TRUE(r.expect(c.code, "control key"));
    }
    // A NUL byte is the seventh extra character.
    t.send(std::string(1, '\0'));
    ASSERT_TRUE(r.expect(350, "NUL"));
}

TEST(KeyReader, ControlHFollowsTheTerminalsBackspaceKey) {
    // vt220's backspace key sends control-H, so DEL is delete-character.
    {
        Sandbox sb;
        Terminal t(demo_opts(sb, {"--raw"}, {{"MSECDELAY", "0"}}, "vt220"));
        ASSERT_TRUE(t.wait_for_row(0, "keys demo ready"));
        reader r{t};
        t.send("\010");
        ASSERT_TRUE(r.expect(262, "control-H under vt220"));
        t.send("\177");
        ASSERT_TRUE(r.expect(264, "DEL under vt220"));
    }
    // A terminal whose backspace key sends the same as its left arrow.
    {
        Sandbox sb;
        std::string dir = sb.base() + "/terminfo";
        std::string src = sb.write_file("bsleft.src", "bsleft|backspace key sends the left arrow,\n"
                                                      "\tkbs=^H, kcub1=^H, use=xterm,\n");
        std::string err; // tic's warnings are not the test's business
        ASSERT_EQ(compile_terminfo(src, dir, &err), 0) << err;
        Terminal t(demo_opts(sb, {"--raw"}, {{"MSECDELAY", "0"}, {"TERMINFO", dir}}, "bsleft"));
        ASSERT_TRUE(t.wait_for_row(0, "keys demo ready"));
        reader r{t};
        t.send("\010");
        ASSERT_TRUE(r.expect(259, "control-H when it is the left arrow"));
    }
}

TEST(KeyReader, QuitKeyRaisesSigquit) {
    Sandbox sb;
    Terminal t(demo_opts(sb, {"--raw"}));
    ASSERT_TRUE(t.wait_for_row(0, "keys demo ready"));
    t.send("\034");
    EXPECT_EQ(t.wait_exit_code(), 128 + SIGQUIT);
    EXPECT_NE(t.stderr_text().find("Internal Error 3"), std::string::npos) << t.stderr_text();
    EXPECT_TRUE(same_tty_modes(t.tty_modes(), t.initial_tty_modes()));
}

TEST(KeyReader, InterruptUnwindsNestedScreensToTheTop) {
    Sandbox sb;
    Terminal t(demo_opts(sb, {}));
    ASSERT_TRUE(t.wait_for_row(0, "keys demo ready"));
    reader r{t};
    t.send("n");
    ASSERT_TRUE(r.expect('n', "n"));
    r.level = 2;
    t.send("n");
    ASSERT_TRUE(r.expect('n', "n"));
    r.level = 3;
    t.send("\003");
    ASSERT_TRUE(r.expect(354, "interrupt at level 3"));
    r.level = 2;
    ASSERT_TRUE(r.expect(354, "pending request at level 2"));
    ASSERT_TRUE(t.wait_for_row(4, "back at L1"));
    // At the top the request is cleared and keys read normally again.
    r.level = 1;
    t.send("a");
    ASSERT_TRUE(r.expect('a', "a at the top"));
    t.send("q");
    EXPECT_EQ(t.wait_exit_code(), 0);
}

TEST(KeyReader, InterruptWithNoMenuRunningCancelsOnceThenReadsAgain) {
    // No menu engine to unwind to: the interrupt is one cancel for the screen
    // that reads, and the next read waits for a key instead of cancelling on.
    Sandbox sb;
    Terminal t(demo_opts(sb, {"--no-menu-run"}));
    ASSERT_TRUE(t.wait_for_row(0, "keys demo ready"));
    reader r{t};
    t.send("n");
    ASSERT_TRUE(r.expect('n', "n"));
    r.level = 2;
    t.send("\003");
    ASSERT_TRUE(r.expect(354, "interrupt at level 2"));
    ASSERT_TRUE(t.wait_for_row(4, "back at L1"));
    r.level = 1;
    t.send("a");
    ASSERT_TRUE(r.expect('a', "a after the one cancel"));
    t.send("q");
    EXPECT_EQ(t.wait_exit_code(), 0);
}

TEST(KeyReader, InterruptBetweenTwoReadsIsNotLost) {
    // The interrupt key pressed while the program works between reads: the
    // next read gives cancel at once, without waiting for another key.
    Sandbox sb;
    Terminal t(demo_opts(sb, {}));
    ASSERT_TRUE(t.wait_for_row(0, "keys demo ready"));
    reader r{t};
    t.send("w");
    ASSERT_TRUE(r.expect('w', "w"));
    t.send("\003");
    ASSERT_TRUE(r.expect(354, "interrupt while working"));
}

TEST(KeyReader, InterruptRequestDecidesWhatTheTopLevelGets) {
    struct request_case {
        const char *option;        // null: the default request
        std::vector<int> top_keys; // what level 1 reads after the interrupt at level 2, before "a"
    };
    const request_case cases[] = {
        {nullptr, {}},               // unwind, then read normally
        {"--exit-request", {'X'}},   // unwind and choose the top menu's last item
        {"--cancel-request", {354}}, // unwind and cancel once more at the top
    };
    for (const request_case &c : cases) {
        SCOPED_TRACE(c.option ? c.option : "(default)");
        Sandbox sb;
        std::vector<std::string> args;
        if (c.option)
            args.push_back(c.option);
        Terminal t(demo_opts(sb, args));
        ASSERT_TRUE(t.wait_for_row(0, "keys demo ready"));
        reader r{t};
        t.send("n");
        ASSERT_TRUE(r.expect('n', "n"));
        r.level = 2;
        t.send("\003");
        ASSERT_TRUE(r.expect(354, "interrupt at level 2"));
        r.level = 1;
        for (int k : c.top_keys)
            ASSERT_TRUE(r.expect(k, "the request at the top"));
        t.send("a");
        ASSERT_TRUE(r.expect('a', "a at the top"));
    }
}

TEST(KeyReader, ExitKeyUnwindsAndChoosesTheTopMenusLastItem) {
    Sandbox sb;
    Terminal t(demo_opts(sb, {}));
    ASSERT_TRUE(t.wait_for_row(0, "keys demo ready"));
    reader r{t};
    t.send("n");
    ASSERT_TRUE(r.expect('n', "n"));
    r.level = 2;
    t.send("n");
    ASSERT_TRUE(r.expect('n', "n"));
    r.level = 3;
    t.send_key("F2");
    ASSERT_TRUE(r.expect(354, "exit key at level 3"));
    r.level = 2;
    ASSERT_TRUE(r.expect(354, "exit request at level 2"));
    r.level = 1;
    ASSERT_TRUE(r.expect('X', "the top menu's quit key"));
    t.send("a");
    ASSERT_TRUE(r.expect('a', "a"));
}

// The demo help file, compiled into the sandbox.
std::string demo_help(Sandbox &sb) {
    std::string out = sb.base() + "/demo.hlp";
    EXPECT_EQ(testsupport::compile_def("helpc", TESVAN_FIXTURES "/help/demo.help", out), 0);
    return out;
}

TEST(KeyReader, HelpKeyShowsHelpAndSlotsRunInPlaceOfTheirKeys) {
    {
        // Without a help file the help key does nothing, and is consumed.
        Sandbox sb;
        Terminal t(demo_opts(sb, {}));
        ASSERT_TRUE(t.wait_for_row(0, "keys demo ready"));
        reader r{t};
        t.send_key("F1");
        t.send("a");
        ASSERT_TRUE(r.expect('a', "a after help"));
        EXPECT_EQ(t.screen_text().find("Demo main menu"), std::string::npos);
    }
    {
        Sandbox sb;
        Terminal t(demo_opts(sb, {"--help", demo_help(sb)}));
        ASSERT_TRUE(t.wait_for_row(0, "keys demo ready"));
        reader r{t};
        t.send_key("F1");
        ASSERT_TRUE(t.wait_for_text(" Demo main menu "));
        // Help inside help reaches the help screen, which "L" leaves.
        t.send_key("F1");
        ASSERT_TRUE(t.wait_for_text("The demo main menu lists the demo items."));
        t.send("L");
        ASSERT_TRUE(t.wait_for_gone("The demo main menu lists the demo items."));
        t.send("a");
        ASSERT_TRUE(r.expect('a', "a after help"));
        // Redraw is consumed as well.
        t.send("\022");
        t.send("b");
        ASSERT_TRUE(r.expect('b', "b after redraw"));
    }
    for (const char *slot : {"1", "4"}) {
        SCOPED_TRACE(slot);
        Sandbox sb;
        Terminal t(demo_opts(sb, {"--slot", slot, "--help", demo_help(sb)}));
        ASSERT_TRUE(t.wait_for_row(0, "keys demo ready"));
        reader r{t};
        t.send_key(std::string("F") + slot);
        ASSERT_TRUE(t.wait_for_row(7, std::string("slot ") + slot + " ran 1"));
        t.send("a");
        ASSERT_TRUE(r.expect('a', "a after the slot")); // the slot's key was consumed
        EXPECT_EQ(t.screen_text().find("Demo main menu"), std::string::npos);
    }
}

TEST(KeyReader, ControlFShowsTheLabelMenuAndADigitBecomesItsFunctionKey) {
    Sandbox sb;
    sb.write_file(sb.home() + "/.tesvancolor",
                  "Quendrix.menu_window: 3 4\nQuendrix.desc_window: 2 0\nQuendrix.prompt_window: 1 7\n");
    Terminal t(demo_opts(sb, {"--raw", "--menu"}));
    ASSERT_TRUE(t.wait_for_row(1, "Menu line"));
    reader r{t};
    struct pick {
        const char *digit;
        int code;
    };
    for (const pick &p : {pick{"1", 356}, pick{"3", 705}, pick{"0", 272}, pick{"x", 'x'}}) {
        SCOPED_TRACE(p.digit);
        t.send("\006");
        ASSERT_TRUE(t.wait_until(
            [&] {
                return t.row_text(1).find(" 3=Choices") != std::string::npos &&
                       t.row_text(2).find(" 8=Command") != std::string::npos;
            },
            "labels on the menu lines"));
        // Twelve columns a label: label 3 starts at column 24, label 8 at 36.
        EXPECT_EQ(t.row_text(1).find(" 1="), 0u) << t.row_text(1);
        EXPECT_EQ(t.row_text(1).find(" 3=Choices"), 24u) << t.row_text(1);
        EXPECT_EQ(t.row_text(2).find(" 8=Command"), 36u) << t.row_text(2);
        EXPECT_TRUE(t.attrs_at(1, 27).reverse) << "label texts in standout";
        t.send(p.digit);
        ASSERT_TRUE(r.expect(p.code, "label menu"));
        ASSERT_TRUE(t.wait_for_row(1, "Menu line"));
        // The menu windows still hold their own text, not the labels.
        t.send("m");
        ASSERT_TRUE(r.expect('m', "redraw of the menu windows"));
        EXPECT_EQ(t.row_text(1), "Menu line");
        EXPECT_EQ(t.row_text(2), "Description line");
        // What they draw next has their own colours again, not the labels'.
        t.send("d");
        ASSERT_TRUE(r.expect('d', "fresh texts in the menu windows"));
        EXPECT_EQ(t.attrs_at(1, 0).fg, 3);
        EXPECT_EQ(t.attrs_at(2, 0).fg, 2);
    }
}

TEST(KeyReader, ControlFHangsUpWhenInputEnds) {
    // The label menu reads on after control-F; input that has ended must not
    // keep it spinning.
    Sandbox sb;
    std::string keys = sb.write_file("keys", "\006");
    launch_options o = demo_opts(sb, {});
    o.argv = {"/bin/sh", "-c", "exec \"$0\" --menu < \"$1\"", demo, keys};
    Terminal t(o);
    EXPECT_EQ(t.wait_exit_code(), 128 + SIGHUP) << t.stderr_text();
}

TEST(KeyReader, ControlFWithoutMenuWindowsStaysItself) {
    Sandbox sb;
    Terminal t(demo_opts(sb, {"--raw"}));
    ASSERT_TRUE(t.wait_for_row(0, "keys demo ready"));
    reader r{t};
    t.send("\006");
    ASSERT_TRUE(r.expect(280, "control-F"));
}

TEST(KeyReader, PrintScreenAppendsToPrintscr) {
    Sandbox sb;
    std::string out = sb.write_file("dump.txt", "earlier\n");
    Terminal t(demo_opts(sb, {}, {{"PRINTSCR", out}}));
    ASSERT_TRUE(t.wait_for_row(0, "keys demo ready"));
    reader r{t};
    t.send("\035");
    t.send("a");
    ASSERT_TRUE(r.expect('a', "a after print screen"));
    std::string text = slurp(out);
    EXPECT_EQ(text.rfind("earlier\nkeys demo ready delay 250\n", 0), 0u) << text;
    // One line a screen row, trailing blanks dropped.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1 + 25) << text;
    EXPECT_EQ(text.find(" \n"), std::string::npos) << text;
}

TEST(KeyReader, PrintScreenRefusesLinksAndNonRegularFiles) {
    Sandbox sb;
    std::string target = sb.write_file("target.txt", "keep\n");
    std::string link = sb.base() + "/link.txt";
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    std::string fifo = sb.base() + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string &name : {link, fifo, sb.base() + "/no/such/dir/file"}) {
        SCOPED_TRACE(name);
        Terminal t(demo_opts(sb, {}, {{"PRINTSCR", name}}));
        ASSERT_TRUE(t.wait_for_row(0, "keys demo ready"));
        reader r{t};
        t.send("\035");
        t.send("a");
        ASSERT_TRUE(r.expect('a', "a after print screen"));
        t.send("q");
        EXPECT_EQ(t.wait_exit_code(), 0);
    }
    EXPECT_EQ(slurp(target), "keep\n");
}

TEST(KeyReader, PrintScreenAsksForAFileNameAndReplacesIt) {
    Sandbox sb;
    std::string out = sb.write_file("named.txt", "old contents\n");
    Terminal t(demo_opts(sb, {}));
    ASSERT_TRUE(t.wait_for_row(0, "keys demo ready"));
    reader r{t};
    t.send("\035");
    ASSERT_TRUE(t.wait_for_text("Print screen to file"));
    ASSERT_TRUE(t.wait_for_text("File name:"));
    t.send(out);
    t.send("\r");
    ASSERT_TRUE(t.wait_for_gone("Print screen to file"));
    std::string text = slurp(out);
    EXPECT_EQ(text.rfind("keys demo ready", 0), 0u) << text;
    EXPECT_EQ(text.find("old contents"), std::string::npos);
    EXPECT_EQ(text.find("File name"), std::string::npos) << "the pop-up is not in the dump";
    // Cancel writes nothing.
    std::string other = sb.base() + "/other.txt";
    t.send("\035");
    ASSERT_TRUE(t.wait_for_text("File name:"));
    t.send(other);
    t.send("\033");
    ASSERT_TRUE(t.wait_for_gone("File name:"));
    t.send("a");
    ASSERT_TRUE(r.expect('a', "a after cancel"));
    EXPECT_FALSE(std::filesystem::exists(other));
}

TEST(KeyReader, MinuteTickRunsBetweenKeysWithoutAKey) {
    Sandbox sb;
    Terminal t(demo_opts(sb, {"--tick", "1"}));
    ASSERT_TRUE(t.wait_for_row(0, "keys demo ready"));
    ASSERT_TRUE(t.wait_for_row(5, "ticks 2"));
    reader r{t};
    t.send("a");
    ASSERT_TRUE(r.expect('a', "a between ticks"));
    ASSERT_TRUE(t.wait_for_row(5, "ticks 3"));
}

TEST(KeyReader, IdleLimitStopsTheClockUntilTheNextKey) {
    Sandbox sb;
    Terminal t(demo_opts(sb, {"--tick", "1", "--idle", "2"}));
    ASSERT_TRUE(t.wait_for_row(0, "keys demo ready"));
    // The first tick draws the clock; the second makes the reader idle.
    ASSERT_TRUE(t.wait_for_row(6, "idle after 1 ticks"));
    EXPECT_EQ(t.row_text(5), "ticks 1");
    reader r{t};
    t.send("a");
    // The next key restarts the clock at once.
    ASSERT_TRUE(t.wait_for_row(5, "ticks 2"));
    ASSERT_TRUE(r.expect('a', "a after idle"));
}

TEST(KeyReader, XterminalReportBecomesAPlatformEvent) {
    // An X terminal window (WINDOWID set): control-A control-R starts a
    // position report; the mouse is never started there and start-up works.
    Sandbox sb;
    Terminal t(demo_opts(sb, {"--raw"}, {{"WINDOWID", "4711"}}));
    ASSERT_TRUE(t.wait_for_row(0, "keys demo ready"));
    reader r{t};
    t.send("\001\02212;34R");
    ASSERT_TRUE(r.expect(506, "report"));
    EXPECT_TRUE(t.wait_for_row(8, "report row 12 col 34"));
    // A broken report: the character that broke it comes next.
    t.send("\001\0221x");
    ASSERT_TRUE(r.expect('x', "broken report"));
    // Control-A alone is still its own key after the delay, and followed by
    // an unrelated character both come, the prefix first.
    t.send("\001");
    ASSERT_TRUE(r.expect(347, "control-A"));
    t.send("\001y");
    ASSERT_TRUE(r.expect(347, "control-A y"));
    ASSERT_TRUE(r.expect('y', "control-A y"));
    t.send("q");
    EXPECT_EQ(t.wait_exit_code(), 0);
}

TEST(KeyReader, MinuteAlarmStopsWhileThePrintScreenPopUpWaits) {
    Sandbox sb;
    Terminal t(demo_opts(sb, {"--tick", "1"}));
    ASSERT_TRUE(t.wait_for_row(5, "ticks 1"));
    t.send("\035");
    ASSERT_TRUE(t.wait_for_text("File name:"));
    std::string at_open = t.row_text(5);
    // While the pop-up waits no tick may come.
    t.set_quiet(true);
    EXPECT_FALSE(t.wait_until([&] { return t.row_text(5) != at_open; }, "a tick", 2500ms)) << t.row_text(5);
    t.set_quiet(false);
    t.send("\033");
    ASSERT_TRUE(t.wait_for_gone("File name:"));
    // Restarted afterwards, because it was running.
    EXPECT_TRUE(t.wait_until([&] { return t.row_text(5) != at_open; }, "ticks again"));
}

TEST(KeyReader, OnlyTheMinuteAlarmCountsAsAnIdleMinute) {
    // A suspension breaks the blocking read too; it must not count towards the
    // idle limit (here one tick, with ticks a long way apart).
    Sandbox sb;
    std::string trace = sb.base() + "/trace";
    Terminal t(job_control_opts(sb, trace, {"--tick", "600", "--idle", "1"}));
    ASSERT_TRUE(t.wait_for_row(0, "keys demo ready"));
    t.send("\x1a");
    ASSERT_TRUE(t.wait_until([&] { return slurp(trace) == "stopped\n"; }, "the shell saw the stop"));
    ASSERT_TRUE(t.wait_for_row(0, "keys demo ready"));
    reader r{t};
    t.send("a");
    ASSERT_TRUE(r.expect('a', "a after the suspension"));
    EXPECT_EQ(t.screen_text().find("idle after"), std::string::npos) << t.dump();
}

TEST(KeyReader, ClockGoesOnAfterASuspension) {
    // The user stays away longer than the alarm's interval: the tick that
    // falls due while the program is stopped is lost, and continuing must
    // re-arm the alarm.
    Sandbox sb;
    std::string trace = sb.base() + "/trace";
    Terminal t(job_control_opts(sb, trace, {"--tick", "1"}, "sleep 2"));
    ASSERT_TRUE(t.wait_for_row(5, "ticks 1"));
    t.send("\x1a");
    ASSERT_TRUE(t.wait_until([&] { return slurp(trace) == "stopped\n"; }, "the shell saw the stop"));
    ASSERT_TRUE(t.wait_for_row(0, "keys demo ready"));
    ASSERT_TRUE(t.wait_for_row(5, "ticks"));
    std::string at_resume = t.row_text(5);
    EXPECT_TRUE(t.wait_until([&] { return t.row_text(5) != at_resume; }, "a tick after the resume"));
    t.send("q");
    EXPECT_EQ(t.wait_exit_code(), 0);
}

TEST(KeyReader, OtherXterminalEmulatorAndNoselectStillReadKeys) {
    // WINDOWID with a TERM that is not xterm wants the mouse, which cannot
    // start here; NOSELECT reads through the pending-input count and naps.
    // Either way the keyboard works as before.
    struct run_case {
        std::map<std::string, std::string> env;
        std::string term;
    };
    const run_case cases[] = {{{{"WINDOWID", "4711"}}, "screen"}, {{{"NOSELECT", "1"}}, "xterm"}};
    for (const run_case &c : cases) {
        SCOPED_TRACE(c.term + (c.env.count("NOSELECT") ? " NOSELECT" : " WINDOWID"));
        Sandbox sb;
        Terminal t(demo_opts(sb, {"--raw"}, c.env, c.term));
        ASSERT_TRUE(t.wait_for_row(0, "keys demo ready"));
        reader r{t};
        t.send_key("Up");
        ASSERT_TRUE(r.expect(258, "Up"));
        t.send("\033");
        ASSERT_TRUE(r.expect(354, "Escape"));
        t.send("\033b");
        ASSERT_TRUE(r.expect(354, "Escape b"));
        ASSERT_TRUE(r.expect('b', "Escape b"));
        t.send("q");
        EXPECT_EQ(t.wait_exit_code(), 0);
        EXPECT_TRUE(same_tty_modes(t.tty_modes(), t.initial_tty_modes()));
    }
}

TEST(KeyReader, EndOfInputEndsTheProgramInsteadOfSpinning) {
    // Standard input at its end (a terminal that went away reads the same):
    // the reader gives up with a hang-up instead of retrying for ever.
    Sandbox sb;
    launch_options o = demo_opts(sb, {});
    o.argv = {"/bin/sh", "-c", "exec \"$0\" < /dev/null", demo};
    Terminal t(o);
    EXPECT_EQ(t.wait_exit_code(), 128 + SIGHUP) << t.stderr_text();
}
