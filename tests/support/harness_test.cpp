// The terminal harness and the sandbox, tested through a small program that
// draws with raw escape sequences: what the screen tests rely on (text,
// attributes, cursor, title, keys, exit statuses, modes after exit, failure
// reports on timeout) must itself be right.
#include "tests/support/compile_def.h"
#include "tests/support/sandbox.h"
#include "tests/support/terminal.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

using namespace testsupport;

namespace {

// Starts small helper programs under Terminal, each in a Sandbox of its own, and compares what the
// harness reports with what the program is known to have drawn, read or returned. The first
// argument picks what the echo helper does, and the arguments after it are operands. Where a test
// has both objects, the Sandbox is declared first, so it is destroyed last and the program is gone
// before its directories are. Checks that expect the harness to record a failure run inside
// failures_of, which keeps that failure from counting against the test.
const std::string echo_prog = std::string(TESVAN_TEST_PROGRAMS) + "/harness_echo";

// The messages of the gtest failures `body` records, kept from the test.
std::vector<std::string> failures_of(const std::function<void()> &body) {
    // The array must outlive the reporter that fills it. Leaving the inner block destroys the
    // reporter and puts the test's own one back, so assertions made after this call count again.
    // Failures raised on another thread are not intercepted.
    testing::TestPartResultArray results;
    {
        testing::ScopedFakeTestPartResultReporter reporter(
            testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
        body();
    }
    std::vector<std::string> msgs;
    for (int i = 0; i < results.size(); ++i)
        msgs.push_back(results.GetTestPartResult(i).message());
    return msgs;
}

launch_options echo_opts(const Sandbox &sb, std::vector<std::string> args) {
    launch_options o;
    o.argv = {echo_prog};
    o.argv.insert(o.argv.end(), args.begin(), args.end());
    o.env = sb.env();
    return o;
}

bool has(const std::string &hay, const std::string &needle) {
    return hay.find(needle) != std::string::npos;
}

} // namespace

TEST(Terminal, ShowsTextAttributesCursorTitleAndEchoesAKey) {
    Sandbox sb;
    Terminal t(echo_opts(sb, {"screen", "7"}));
    ASSERT_TRUE(t.wait_for_row(2, "COLOUR"));
    // The row can be complete before the bytes that hide and move the cursor have been read, so
    // the cursor gets a wait of its own before its column is checked.
    ASSERT_TRUE(t.wait_until([&] { return !t.cursor_visible() && t.cursor_row() == 10; }, "hidden cursor"));
    EXPECT_EQ(t.row_text(2), "    BOLD REVERSE COLOUR");
    EXPECT_EQ(t.char_at(2, 4), "B");
    EXPECT_EQ(t.char_at(0, 0), " ");
    EXPECT_EQ(t.cursor_col(), 20);
    EXPECT_EQ(t.window_title(), "harness title");

    // The columns follow from the row text: four blanks, BOLD in 4 to 7, a blank in 8, REVERSE in
    // 9 to 15, a blank in 16, COLOUR from 17. The blank in column 8 shows that attributes stop at
    // the end of their word.
    cell_attrs bold = t.attrs_at(2, 4), rev = t.attrs_at(2, 9), col = t.attrs_at(2, 17),
               plain = t.attrs_at(2, 8);
    EXPECT_TRUE(bold.bold);
    EXPECT_FALSE(bold.reverse);
    EXPECT_TRUE(rev.reverse);
    EXPECT_FALSE(rev.bold);
    EXPECT_EQ(col.fg, 1);
    EXPECT_EQ(col.bg, 2);
    EXPECT_FALSE(plain.bold || plain.reverse || plain.underline);
    // A cell drawn without a colour reports -1, which keeps the default apart from palette entry
    // 0.
    EXPECT_EQ(plain.fg, -1);
    EXPECT_EQ(plain.bg, -1);

    // Standard error arrives separately from the screen, so having seen the row says nothing about
    // whether this line has been collected yet.
    ASSERT_TRUE(t.wait_until([&] { return has(t.stderr_text(), "a line on stderr\n"); }, "stderr line"));
    EXPECT_FALSE(has(t.screen_text(), "stderr")) << "standard error must not reach the screen";

    // F1 goes out as ESC O P. The echo shows those three bytes between the brackets, without the
    // full stop sent after them.
    t.send_key("F1");
    t.send(".");
    EXPECT_TRUE(t.wait_for_text("key: [^[OP]"));
    EXPECT_TRUE(t.wait_for_gone("REVERSE"));
    EXPECT_TRUE(t.cursor_visible());
    // The 7 given on the helper's command line comes back as its exit status.
    EXPECT_EQ(t.wait_exit_code(), 7);
    EXPECT_FALSE(t.running());
    EXPECT_EQ(t.stderr_text(), "a line on stderr\n");
    std::string why;
    EXPECT_TRUE(same_tty_modes(t.initial_tty_modes(), t.tty_modes(), &why)) << why;
}

TEST(Terminal, StartsInSaneCookedModes) {
    Sandbox sb;
    Terminal t(echo_opts(sb, {"env"}));
    const termios &m = t.initial_tty_modes();
    // Comparing the masked value with the whole mask demands all three bits; a plain truth test
    // would pass with any one of them set. The cast keeps both sides unsigned.
    EXPECT_EQ(m.c_lflag & (ICANON | ECHO | ISIG), tcflag_t(ICANON | ECHO | ISIG));
    EXPECT_TRUE(m.c_iflag & ICRNL);
    EXPECT_TRUE(m.c_oflag & ONLCR);
    // Octal 003 is ^C and 0177 is DEL, the same bytes that other tests send as the interrupt key
    // and expect for Backspace.
    EXPECT_EQ(m.c_cc[VINTR], 003);
    EXPECT_EQ(m.c_cc[VERASE], 0177);
    EXPECT_EQ(t.wait_exit_code(), 0);
}

TEST(Terminal, ModesLeftChangedAreSeenAfterExit) {
    Sandbox sb;
    Terminal t(echo_opts(sb, {"modes"}));
    EXPECT_EQ(t.wait_exit_code(), 3);
    EXPECT_TRUE(t.wait_for_text("modes changed"));
    // The settings belong to the terminal, not to the process, so what the program left behind can
    // still be read after it has ended.
    termios after = t.tty_modes();
    EXPECT_FALSE(after.c_lflag & ICANON);
    EXPECT_FALSE(after.c_lflag & ECHO);
    std::string why;
    EXPECT_FALSE(same_tty_modes(t.initial_tty_modes(), after, &why));
    // The explanation names each differing flag as stty does, with a minus sign for one that is
    // now off.
    EXPECT_TRUE(has(why, "-icanon") && has(why, "-echo") && has(why, "-icrnl")) << why;
}

TEST(Terminal, ExitStatusOfAKilledProgram) {
    Sandbox sb;
    Terminal t(echo_opts(sb, {"wait"}));
    // Waiting for the text makes sure the helper itself is running before the signal is sent, not
    // a child that has yet to start it.
    ASSERT_TRUE(t.wait_for_text("waiting for a signal"));
    EXPECT_TRUE(t.running());
    t.send_signal(SIGTERM);
    // wait_exit gives the raw wait status, to be taken apart with the W macros. wait_exit_code
    // turns death by a signal into 128 plus its number, here 128 + 15 = 143, and can still be
    // asked after the program has been reaped.
    int st = t.wait_exit();
    ASSERT_TRUE(WIFSIGNALED(st)) << st;
    EXPECT_EQ(WTERMSIG(st), SIGTERM);
    EXPECT_EQ(t.wait_exit_code(), 128 + SIGTERM);
}

TEST(Terminal, JobControlStopsAndContinuesTheProgram) {
    Sandbox sb;
    Terminal t(echo_opts(sb, {"suspend"}));
    ASSERT_TRUE(t.wait_until([&] { return t.stopped(); }, "the program to stop itself"));
    // A stopped program has not ended, so running() and stopped() are both true here.
    EXPECT_TRUE(t.running());
    EXPECT_TRUE(t.wait_for_text("before the stop"));
    EXPECT_FALSE(has(t.screen_text(), "after the stop"));
    t.send_signal(SIGCONT);
    EXPECT_TRUE(t.wait_for_text("after the stop"));
    EXPECT_EQ(t.wait_exit_code(), 0);
    EXPECT_FALSE(t.stopped());
}

TEST(Terminal, TerminalSignalKeysReachTheProgram) {
    Sandbox sb;
    Terminal t(echo_opts(sb, {"wait"}));
    ASSERT_TRUE(t.wait_for_text("waiting"));
    // The byte is typed at the terminal, not sent as a signal: the terminal driver turns it into
    // SIGTSTP for the foreground process group. This works only while ISIG is on and the program
    // has the terminal as its controlling one.
    t.send("\032"); // ^Z
    ASSERT_TRUE(t.wait_until([&] { return t.stopped(); }, "^Z to stop the program"));
    t.send_signal(SIGCONT);
    // This checks that continuing clears stopped(); the job control test looks at it again only
    // after the program has exited.
    ASSERT_TRUE(t.wait_until([&] { return !t.stopped(); }, "SIGCONT to continue it"));
    t.send("\003"); // ^C
    EXPECT_EQ(t.wait_exit_code(), 128 + SIGINT);
}

TEST(Terminal, DestructorKillsAndReapsARunningProgram) {
    Sandbox sb;
    pid_t pid;
    {
        Terminal t(echo_opts(sb, {"wait"}));
        ASSERT_TRUE(t.wait_for_text("waiting"));
        pid = t.pid();
    }
    // Signal 0 delivers nothing and just tests whether the process exists. A killed but unreaped
    // child would still be found, so ESRCH proves the destructor waited for it too.
    EXPECT_EQ(kill(pid, 0), -1); // killed and reaped: no such process
    EXPECT_EQ(errno, ESRCH);
}

TEST(Terminal, TimeoutRecordsAFailureWithTheScreen) {
    Sandbox sb;
    Terminal t(echo_opts(sb, {"wait"}));
    ASSERT_TRUE(t.wait_for_text("waiting"));
    // Starting from true means that a false afterwards can only have come from the wait.
    bool ok = true;
    auto start = std::chrono::steady_clock::now();
    auto msgs = failures_of([&] { ok = t.wait_for_text("never shown", 300ms); });
    EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms);
    EXPECT_FALSE(ok);
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_TRUE(has(msgs[0], "timed out after 300 ms while waiting for text \"never shown\"")) << msgs[0];
    // The report draws the screen with a row number and a bar before each row, so this matches row
    // 0.
    EXPECT_TRUE(has(msgs[0], " 0 |waiting for a signal ")) << msgs[0];
    EXPECT_TRUE(has(msgs[0], "still running")) << msgs[0];

    // In quiet mode a timed-out wait still returns false but records no failure, for callers that
    // expect it to fail.
    t.set_quiet(true);
    EXPECT_TRUE(failures_of([&] { ok = t.wait_for_row(5, "never", 50ms); }).empty());
    EXPECT_FALSE(ok);
}

TEST(Terminal, WaitEndsAtOnceWhenTheProgramHasEnded) {
    Sandbox sb;
    Terminal t(echo_opts(sb, {"modes"}));
    ASSERT_EQ(t.wait_exit_code(), 3);
    auto start = std::chrono::steady_clock::now();
    auto msgs = failures_of([&] { t.wait_for_text("never shown"); });
    // A program that has ended can draw nothing more, so the wait must give up early instead of
    // sitting out its timeout.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_TRUE(has(msgs[0], "the program ended") && has(msgs[0], "exited with status 3")) << msgs[0];
}

TEST(Terminal, FloodOnBothOutputsDoesNotDeadlock) {
    Sandbox sb;
    const int lines = 5000;
    Terminal t(echo_opts(sb, {"flood", std::to_string(lines)}));
    EXPECT_EQ(t.wait_exit_code(), 0);
    // Each line on standard error is 201 bytes with its newline: 5000 * 201 + 10 = 1005010 bytes,
    // far more than a pipe normally holds. A harness that drained just one of the two outputs
    // would leave the program blocked in a write.
    EXPECT_EQ(t.stderr_text().size(), size_t(lines) * 201 + strlen("flood end\n"));
    // Lines are numbered from 0, so the last of 5000 is 4999, one row above the closing text.
    EXPECT_EQ(t.row_text(22), "line 4999 of the flood");
    EXPECT_EQ(t.row_text(23), "flood done");
}

TEST(Terminal, AnswersTheProgramsTerminalQueries) {
    Sandbox sb;
    Terminal t(echo_opts(sb, {"query"}));
    // The reply is a cursor position report, which counts from 1: row 5, column 7 is cell (4, 6)
    // in the harness's own counting. The harness has to write it back to the program as input.
    EXPECT_TRUE(t.wait_for_row(0, "reply: ^[[5;7R"));
    EXPECT_EQ(t.wait_exit_code(), 0);
}

TEST(Terminal, EnvironmentWorkingDirectoryAndSize) {
    Sandbox sb;
    launch_options o = echo_opts(sb, {"env", "TERM", "PLATFORM_ROOT", "EXTRA", "LANG"});
    // An empty value removes a variable, so LANG loses the "C" that env() sets by default.
    o.env = sb.env({{"EXTRA", "yes"}, {"LANG", ""}});
    o.cwd = sb.home();
    // This takes precedence over the TERM=xterm already in the sandbox's environment.
    o.term = "xterm-256color";
    o.rows = 10;
    o.cols = 132;
    o.argv.push_back("HARNESS_LEAK");
    // Set just around the launch, to show that the program gets the environment in the options and
    // inherits nothing from the test process. It is removed at once so that later tests do not see
    // it.
    setenv("HARNESS_LEAK", "from the test process", 1);
    Terminal t(o);
    unsetenv("HARNESS_LEAK");
    EXPECT_EQ(t.wait_exit_code(), 0);
    std::string s = t.screen_text();
    EXPECT_TRUE(has(s, "cwd=" + sb.home() + "\n")) << s;
    EXPECT_TRUE(has(s, "size=10x132\n")) << s;
    EXPECT_TRUE(has(s, "TERM=xterm-256color\n")) << s;
    EXPECT_TRUE(has(s, "PLATFORM_ROOT=" + sb.root() + "\n")) << s;
    EXPECT_TRUE(has(s, "EXTRA=yes\n")) << s;
    EXPECT_TRUE(has(s, "LANG=(unset)")) << s;
    EXPECT_TRUE(has(s, "HARNESS_LEAK=(unset)")) << s;
}

TEST(Terminal, ProgramThatCannotRunExitsWith127) {
    Sandbox sb;
    launch_options o = echo_opts(sb, {});
    // A path inside the fresh sandbox is sure not to exist. The status 127 is the one shells use
    // for a command that is not found.
    o.argv = {sb.base() + "/no-such-program"};
    Terminal t(o);
    EXPECT_EQ(t.wait_exit_code(), 127);
    EXPECT_TRUE(has(t.stderr_text(), "cannot run " + sb.base() + "/no-such-program")) << t.stderr_text();
}

TEST(Terminal, KeyBytesComeFromTheTerminfoOfTheTerm) {
    Sandbox sb;
    Terminal t(echo_opts(sb, {"env"}));
    struct {
        const char *name, *bytes;
    } xterm[] = {
        {"F1", "\033OP"},    {"F4", "\033OS"},      {"F5", "\033[15~"},    {"F10", "\033[21~"},
        {"F12", "\033[24~"}, {"Up", "\033OA"},      {"Down", "\033OB"},    {"Left", "\033OD"},
        {"Right", "\033OC"}, {"Home", "\033OH"},    {"End", "\033OF"},     {"PgUp", "\033[5~"},
        {"PgDn", "\033[6~"}, {"Insert", "\033[2~"}, {"Delete", "\033[3~"}, {"Backspace", "\177"},
        {"Escape", "\033"},  {"Return", "\r"},      {"Tab", "\t"},
    };
    for (auto &k : xterm)
        EXPECT_EQ(t.key_bytes(k.name), k.bytes) << k.name;
    // An unknown name gives an empty string and one recorded failure. The inner check runs under
    // failures_of too, so a wrong return value would make the count two.
    auto msgs = failures_of([&] { EXPECT_EQ(t.key_bytes("Bogus"), ""); });
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_TRUE(has(msgs[0], "no key named \"Bogus\""));
    EXPECT_EQ(t.wait_exit_code(), 0);
}

TEST(Terminal, KeyBytesHonourTheLaunchTerminfo) {
    Sandbox sb;
    // The values differ from xterm's on purpose, so bytes taken from the wrong description would
    // show. The entry uses terminfo's notations: ^K is octal 013, ^H is backspace and \001 is an
    // octal escape. It has no kf2, which the check on F2 relies on.
    std::string src =
        sb.write_file("tstkeys.src", "tstkeys|keys of the harness test,\n"
                                     "\tkf0=\\E[9~, kf1=\\E[99~, kcuu1=^K, kbs=^H, khome=\\001,\n");
    std::string dir = sb.base() + "/terminfo";
    ASSERT_EQ(compile_terminfo(src, dir), 0);
    launch_options o = echo_opts(sb, {"env", "TERM", "TERMINFO"});
    o.env = sb.env({{"TERMINFO", dir}});
    o.term = "tstkeys";
    Terminal t(o);
    EXPECT_EQ(t.key_bytes("F0"), "\033[9~");
    EXPECT_EQ(t.key_bytes("F1"), "\033[99~");
    EXPECT_EQ(t.key_bytes("Up"), "\013");
    EXPECT_EQ(t.key_bytes("Backspace"), "\b");
    EXPECT_EQ(t.key_bytes("Home"), "\001");
    auto msgs = failures_of([&] { EXPECT_EQ(t.key_bytes("F2"), ""); });
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_TRUE(has(msgs[0], "TERM=tstkeys has no kf2")) << msgs[0];
    EXPECT_EQ(t.wait_exit_code(), 0);
    EXPECT_TRUE(t.wait_for_text("TERM=tstkeys"));
}

TEST(Terminal, SanitizerReportsFailTheTest) {
    const char *reports[] = {
        "==12==ERROR: AddressSanitizer: heap-buffer-overflow on address",
        "==12==ERROR: LeakSanitizer: detected memory leaks",
        "x.cpp:3:5: runtime error: signed integer overflow",
        "SUMMARY: UndefinedBehaviorSanitizer: undefined-behavior",
    };
    for (const char *r : reports) {
        // Each report sits between ordinary lines, since it must be found anywhere in the text and
        // quoted in the failure.
        auto msgs =
            failures_of([&] { expect_no_sanitizer_report(std::string("before\n") + r + "\nafter\n"); });
        ASSERT_EQ(msgs.size(), 1u) << r;
        EXPECT_TRUE(has(msgs[0], r)) << msgs[0];
    }
    EXPECT_TRUE(failures_of([] { expect_no_sanitizer_report("an ordinary error: no such file\n"); }).empty());
}

TEST(Terminal, SanitizerReportOfTheProgramFailsWaitExit) {
    Sandbox sb;
    Terminal t(echo_opts(sb, {"overflow"}));
    int code = 0;
    auto msgs = failures_of([&] { code = t.wait_exit_code(); });
    // Without the sanitizers the helper says so and exits with 0, and there is no report to check.
    // With them, wait_exit_code itself records the failure that `msgs` holds.
    if (code == 0 && has(t.screen_text(), "not sanitized"))
        GTEST_SKIP() << "the test programs are built without the sanitizers";
    EXPECT_NE(code, 0);
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_TRUE(has(msgs[0], "heap-buffer-overflow")) << msgs[0];
}

TEST(Sandbox, LayoutAccountsAndCleanUp) {
    std::string base;
    {
        Sandbox sb;
        base = sb.base();
        for (const auto &d : {sb.root(), sb.home(), sb.bin()})
            EXPECT_TRUE(std::filesystem::is_directory(d)) << d;
        EXPECT_EQ(sb.host("/etc/passwd"), sb.root() + "/etc/passwd");

        std::string uid = std::to_string(getuid()), gid = std::to_string(getgid());
        std::string passwd = sb.read_file(sb.host("/etc/passwd"));
        // A relative path starts at base(), so this is the same file as host("/etc/group").
        std::string group = sb.read_file("root/etc/group");
        EXPECT_TRUE(has(passwd, "root:x:0:0:")) << passwd;
        EXPECT_TRUE(has(passwd, ":x:" + uid + ":" + gid + ":")) << passwd;
        EXPECT_TRUE(has(passwd, ":" + sb.home_host_path() + ":/bin/sh\n")) << passwd;
        EXPECT_EQ(sb.home(), sb.host(sb.home_host_path()));
        EXPECT_TRUE(has(group, "root:x:0:")) << group;
        EXPECT_TRUE(has(group, ":x:" + gid + ":")) << group;
        sb.add_passwd_line("alice:x:1234:1234::/home/alice:/bin/sh");
        sb.add_group_line("staff:x:50:alice");
        // The newline in front of the name proves that the appended entry starts a line of its own
        // and is not joined to the one before.
        EXPECT_TRUE(has(sb.read_file(sb.host("/etc/passwd")), "\nalice:x:1234:1234::/home/alice:/bin/sh\n"));
        EXPECT_TRUE(has(sb.read_file(sb.host("/etc/group")), "\nstaff:x:50:alice\n"));

        std::string f = sb.write_file("root/etc/default/thing", "a=1\n", 0600);
        EXPECT_EQ(f, sb.host("/etc/default/thing"));
        EXPECT_EQ(sb.read_file(f), "a=1\n");
        struct stat st;
        ASSERT_EQ(stat(f.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
    EXPECT_FALSE(std::filesystem::exists(base));
}

TEST(Sandbox, Environment) {
    Sandbox sb;
    setenv("TERMINFO", "/nowhere/terminfo", 1);
    auto e = sb.env({{"HOME", ""}, {"QVDEBUG", "1"}});
    unsetenv("TERMINFO");
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix:
    // the recording commands must shadow the system's.
    EXPECT_EQ(e["PATH"].rfind(sb.bin() + ":", 0), 0u) << e["PATH"];
    EXPECT_TRUE(has(e["PATH"], ":/usr/bin"));
    // count() is used for absence because indexing the map would insert the name.
    EXPECT_EQ(e.count("HOME"), 0u);
    EXPECT_EQ(e["QVDEBUG"], "1");
    EXPECT_EQ(e["PLATFORM_ROOT"], sb.root());
    EXPECT_EQ(e["LANG"], "C");
    EXPECT_EQ(e["TERM"], "xterm");
    EXPECT_EQ(e["QVLIB"], TESVAN_FW_DIR);
    EXPECT_EQ(e["TESVAN"], TESVAN_DEF_DIR);
    EXPECT_EQ(e["TERMINFO"], "/nowhere/terminfo");
    if (const char *asan = getenv("ASAN_OPTIONS"))
        EXPECT_EQ(e["ASAN_OPTIONS"], asan);
    else
        EXPECT_EQ(e.count("ASAN_OPTIONS"), 0u);
    EXPECT_EQ(sb.env()["HOME"], sb.home());
}

TEST(Sandbox, RecordingCommandsLogTheirArgumentsAndAnswer) {
    Sandbox sb;
    sb.add_command("lpstat", 3, "printer ready\n");
    sb.add_command("quiet");
    EXPECT_TRUE(sb.command_log("lpstat").empty());
    launch_options o;
    // The arguments hold a blank, a quote, nothing at all and a newline, the cases in which a log
    // of one line per run could lose the argument boundaries.
    o.argv = {"/bin/sh", "-c",
              "lpstat -p 'b c' \"it's\" '' 'two\nlines'; echo \"status=$?\"; lpstat; quiet x; echo \"q=$?\""};
    o.env = sb.env();
    Terminal t(o);
    EXPECT_EQ(t.wait_exit_code(), 0);
    EXPECT_TRUE(t.wait_for_text("q=0"));
    EXPECT_TRUE(has(t.screen_text(), "printer ready\nstatus=3\nprinter ready\nq=0")) << t.dump();
    // The newline inside quotes does not end the entry, and the second run, made without
    // arguments, still leaves an empty one: two runs, two entries.
    std::vector<std::string> want = {"'-p' 'b c' 'it'\\''s' '' 'two\nlines'", ""};
    EXPECT_EQ(sb.command_log("lpstat"), want);
    EXPECT_EQ(sb.command_log("quiet"), std::vector<std::string>{"'x'"});

    // A program named without a directory is found along the launch PATH.
    o.argv = {"quiet", "direct"};
    // The same sandbox is used again, so the log gains a second entry after the one from the shell
    // run.
    Terminal direct(o);
    EXPECT_EQ(direct.wait_exit_code(), 0);
    EXPECT_EQ(sb.command_log("quiet"), (std::vector<std::string>{"'x'", "'direct'"}));
}

TEST(Terminal, CursesDrawsAndDecodesTheNamedKeys) {
    Sandbox sb;
    launch_options o;
    o.argv = {std::string(TESVAN_TEST_PROGRAMS) + "/harness_curses"};
    o.env = sb.env();
    Terminal t(o);
    ASSERT_TRUE(t.wait_for_row(1, "curses up   reversed"));
    EXPECT_TRUE(t.attrs_at(1, 2).bold);
    // The text starts in column 2, and "curses up" with three blanks is twelve characters, so
    // "reversed" starts in column 14.
    EXPECT_TRUE(t.attrs_at(1, 14).reverse);
    EXPECT_FALSE(t.attrs_at(1, 14).bold);
    struct {
        const char *key, *curses_name;
    } keys[] = {
        {"F1", "KEY_F(1)"},    {"F10", "KEY_F(10)"},           {"Up", "KEY_UP"},
        {"Left", "KEY_LEFT"},  {"Home", "KEY_HOME"},           {"End", "KEY_END"},
        {"PgUp", "KEY_PPAGE"}, {"PgDn", "KEY_NPAGE"},          {"Insert", "KEY_IC"},
        {"Delete", "KEY_DC"},  {"Backspace", "KEY_BACKSPACE"}, {"Tab", "^I"},
        {"Return", "^J"}, // curses leaves ICRNL on
    };
    // The running number makes each expected row different, so a wait cannot be satisfied by the
    // row left from the key before.
    int n = 0;
    for (auto &k : keys) {
        t.send_key(k.key);
        EXPECT_TRUE(t.wait_for_row(3, "key " + std::to_string(++n) + ": " + k.curses_name)) << k.key;
    }
    t.send("q");
    EXPECT_EQ(t.wait_exit_code(), 0);
    std::string why;
    EXPECT_TRUE(same_tty_modes(t.initial_tty_modes(), t.tty_modes(), &why)) << why;
    // curses drew on the alternate screen; the primary one is back.
    EXPECT_FALSE(has(t.screen_text(), "curses up")) << t.dump();
}
