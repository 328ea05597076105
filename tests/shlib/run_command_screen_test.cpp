// The command runner at a real terminal, through the runner demo: what each
// display mode shows before, during and after a command, the scan window
// and its print key, input and output files and the pipe, exit statuses and
// signals, the shell-line runners, the copy, and the stop key while a
// command runs.
#include "tests/shlib/demo_sandbox.h"

#include "framework/command.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <regex>

using namespace testsupport;

namespace {

// Words for RUN_ARGV and RUN_PIPE_ARGV.
std::string words(const std::vector<std::string> &w) {
    // The separator goes before each word but the first, so {"cat", "x"} becomes cat, 0x1f, x,
    // which word_list in the runner demo splits back into the same two words.
    std::string out;
    for (size_t i = 0; i < w.size(); ++i)
        out += (i ? "\x1f" : "") + w[i];
    return out;
}

// A command line that hands every value to `command` as one word.
std::string quoted_line(const std::string &command, const std::vector<std::string> &values) {
    // Only the values are quoted. The command itself stays bare, so it may be more than one word
    // of shell text.
    std::string line = command;
    for (const auto &v : values)
        line += " " + shell_quote(v);
    return line;
}

// The recording log line of a run with these arguments.
std::string logged(const std::vector<std::string> &values) {
    std::string line;
    for (size_t i = 0; i < values.size(); ++i)
        line += (i ? " " : "") + shell_quote(values[i]);
    return line;
}

bool exists(const std::string &path) {
    return access(path.c_str(), F_OK) == 0;
}

// The run state letter of a process ('T' when stopped), or 0 when gone.
char process_state(pid_t pid) {
    // The stat line reads like "123 (talker) T 1 ...". The name in parentheses may itself hold
    // spaces or parentheses, so the last ')' is searched for and the state letter stands two
    // characters after it. For a process that is gone the file cannot be opened, the line stays
    // empty and the result is 0.
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    std::getline(in, stat);
    auto close = stat.rfind(')');
    return close == std::string::npos || close + 2 >= stat.size() ? 0 : stat[close + 2];
}

// One sandbox with the runner demo in it. A test first writes its scripts and files, then calls
// start() once with the environment the menu items read, and drives the terminal from there. The
// destructor ends the program, so each test also checks a clean way out.
struct runner {
    demo_sandbox d;
    std::unique_ptr<Terminal> t;

    runner() {
        d.sb.write_file("defs/.runmenu", slurp(std::string(TESVAN_SHLIB_DEFS) + "/.runmenu"));
        // Prints its first argument, then waits for a line from the
        // terminal, so a test can look at the screen while it runs.
        script("talker", "echo $$ > \"$HOME/talker.pid\"\nprintf 'RUN OUTPUT %s\\n' \"$1\"\nread answer\n");
    }
    // Without a terminal, when start() was not reached, there is nothing to end. Otherwise Q must
    // leave the program from its menu with exit code 0, so a test has to close any window or key
    // wait it opened before its runner goes out of scope.
    ~runner() {
        if (!t)
            return;
        t->send("Q");
        EXPECT_EQ(t->wait_exit_code(), 0);
        expect_no_sanitizer_report(t->stderr_text());
    }
    std::string script(const std::string &name, const std::string &body) {
        return d.sb.write_file(d.sb.bin() + "/" + name, "#!/bin/sh\n" + body, 0755);
    }
    std::string home(const std::string &name) const { return d.sb.home() + "/" + name; }
    // Kept apart from the constructor because ASSERT_TRUE needs a function returning void, and
    // because scripts and files must exist before the program starts. Waiting for the menu text
    // keeps the first key from being sent too early.
    void start(std::map<std::string, std::string> env) {
        launch_options o = d.opts({}, std::move(env));
        o.argv = {std::string(TESVAN_TEST_PROGRAMS) + "/run_demo"};
        t = std::make_unique<Terminal>(o);
        ASSERT_TRUE(t->wait_for_text("Run  Scan  Full"));
    }
    // Chooses a menu item and waits for the result line.
    bool item_gives(const std::string &key, const std::string &result) {
        // The demo writes its result on row 0 of the screen area, which is row 5 of the terminal
        // as the tests count it. This suits only runs that end without a key wait or a window.
        t->send(key);
        return t->wait_for_row(5, result);
    }
    pid_t talker_pid() {
        // The shell creates the file before echo writes into it, so the wait is for content and
        // not just for the file. atoi stops at the newline after the number.
        EXPECT_TRUE(t->wait_until([&] { return !slurp(home("talker.pid")).empty(); }, "the talker's pid"));
        return std::atoi(slurp(home("talker.pid")).c_str());
    }
};

TEST(RunCommandScreen, EachDisplayModeBeforeDuringAndAfter) {
    struct row {
        int mode;
        bool banner;     // the screen is cleared and the banner shown
        bool info_title; // the command line is in the information line
        int output_row;  // where the command's first line appears
        bool waits;      // a key is awaited after the run
    };
    // An output_row of -1 means the row is not checked, only that the text appears. Mode 3 writes
    // at the bottom, on row 23; modes 0, 1 and 2 start at row 5, where the result is written
    // later.
    const row rows[] = {
        {0, false, false, 5, false},  {1, false, true, 5, true},   {2, true, false, 5, true},
        {3, false, false, 23, false}, {7, false, false, -1, true},
    };
    for (const row &r : rows) {
        SCOPED_TRACE("mode " + std::to_string(r.mode));
        runner run;
        run.start({{"RUN_PATH", "talker"},
                   {"RUN_ARGV", words({"talker", "one"})},
                   {"RUN_MODE", std::to_string(r.mode)}});
        Terminal &t = *run.t;
        // The talker blocks in its read after printing, so the checks up to the carriage return
        // look at a screen that belongs to a command still running.
        t.send("R");
        ASSERT_TRUE(t.wait_for_text("RUN OUTPUT one"));
        if (r.output_row >= 0) {
            EXPECT_TRUE(t.wait_for_row(r.output_row, "RUN OUTPUT one"));
        }
        if (r.banner) {
            EXPECT_EQ(t.screen_text().find("Run  Scan"), std::string::npos) << t.dump();
            EXPECT_EQ(t.row_text(2), " Running command:");
            EXPECT_EQ(t.row_text(3), "  talker one");
        } else {
            // Comparing the search with info_title checks both ways: mode 1 must show the command
            // line on row 3, modes 0, 3 and 7 must not.
            EXPECT_EQ(t.row_text(3).find("talker one") != std::string::npos, r.info_title) << t.dump();
        }
        t.send("\r");
        if (r.waits) {
            ASSERT_TRUE(t.wait_for_row(24, "Press any key to continue"));
            EXPECT_TRUE(t.attrs_at(24, 1).reverse);
            // The demo writes its status only after the runner has returned, so no status may be
            // on row 5 while the key is still awaited.
            EXPECT_EQ(t.row_text(5).find("status"), std::string::npos);
            t.send("x");
        }
        ASSERT_TRUE(t.wait_for_row(5, "status exit 0"));
        // After the run the screen must be as before: the command's output gone, the menu back and
        // the command line no longer in row 3.
        EXPECT_TRUE(t.wait_for_gone("RUN OUTPUT"));
        EXPECT_TRUE(t.wait_for_text("Run  Scan  Full"));
        EXPECT_EQ(t.row_text(3).find("talker"), std::string::npos);
    }
}

TEST(RunCommandScreen, ScanRunShowsTheOutputAndRemovesOnlyItsOwnFile) {
    struct row {
        const char *what;
        bool own_outfile;
        const char *item; // S: the kept screen of run_argv_scan; R: mode 5, the terminal left to it
    };
    for (const row &r : {row{"temporary file", false, "S"}, row{"named output file", true, "S"},
                         row{"shell-mode capture", false, "R"}}) {
        SCOPED_TRACE(r.what);
        runner run;
        // A path longer than 79 characters is run whole.
        std::string dir = "long/" + std::string(90, 'd');
        // The script records the path it was started by and prints where its standard output
        // leads. Inside $( ) the shell's $$ is still the script's own process, so readlink names
        // the script's output file and not the pipe of the substitution.
        std::string lister = run.d.sb.write_file(
            dir + "/lister",
            "#!/bin/sh\necho \"$0\" > \"$HOME/lister.path\"\necho \"WROTE TO $(readlink /proc/$$/fd/1)\"\n",
            0755);
        // RUN_PATH and RUN_MODE are read by item R only. Item S takes its command from RUN_ARGV
        // alone, so one environment serves all three rows.
        std::map<std::string, std::string> env{{"RUN_PATH", lister},
                                               {"RUN_ARGV", words({lister, "x"})},
                                               {"RUN_MODE", "5"},
                                               {"RUN_TITLE", " Listing "}};
        std::string out = run.d.sb.base() + "/out.txt";
        if (r.own_outfile)
            env["RUN_OUT"] = out;
        run.start(env);
        Terminal &t = *run.t;
        t.send(r.item);
        ASSERT_TRUE(t.wait_for_text("WROTE TO"));
        EXPECT_NE(t.row_text(5).find(" Listing "), std::string::npos);
        EXPECT_NE(t.row_text(2).find("Results (F7 prints, Escape leaves)"), std::string::npos);
        std::smatch m;
        // The screen text needs a variable of its own, because the match object keeps iterators
        // into the string it searched.
        std::string screen = t.screen_text();
        ASSERT_TRUE(std::regex_search(screen, m, std::regex("WROTE TO (\\S+)")));
        std::string file = m[1];
        EXPECT_EQ(slurp(run.home("lister.path")), lister + "\n");
        if (r.own_outfile)
            EXPECT_EQ(file, out);
        else
            EXPECT_EQ(file.rfind("/tmp/tesvan", 0), 0u) << file;
        t.send_key("Escape");
        ASSERT_TRUE(t.wait_for_row(5, "status exit 0"));
        // The runner removes the temporary file it made, but a file named in RUN_OUT must still be
        // there after the window is left.
        EXPECT_EQ(exists(file), r.own_outfile);
        EXPECT_EQ(t.screen_text().find("WROTE TO"), std::string::npos);
    }
}

TEST(RunCommandScreen, ScanOfNoTextOrNoOutput) {
    struct row {
        const char *what;
        const char *body;
        bool scan_window; // else message 16 and the key wait
    };
    // Standard error does not count as output in this kind of run, so the first command leaves an
    // empty file, which is still text and gets a window. The NUL byte in the second makes its
    // output binary, so no window opens.
    const row rows[] = {
        {"only standard error: an empty page", "echo complaint >&2\n", true},
        {"binary output", "printf 'a\\000b'\n", false},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        runner run;
        run.script("odd", r.body);
        run.start({{"RUN_ARGV", words({"odd"})}, {"RUN_TITLE", " Odd "}});
        Terminal &t = *run.t;
        t.send("S");
        if (r.scan_window) {
            ASSERT_TRUE(t.wait_for_text(" Odd "));
            ASSERT_TRUE(t.wait_for_text("Results (F7"));
            EXPECT_TRUE(t.wait_until(
                [&] {
                    // Rows 6 to 20 must each be a border, 78 blanks and a border. The check is
                    // repeated until it holds, since the window may be seen half drawn.
                    for (int row = 6; row < 21; ++row)
                        if (t.row_text(row) != "│" + std::string(78, ' ') + "│")
                            return false;
                    return true;
                },
                "an empty page in the scan window"));
            t.send_key("Escape");
        } else {
            ASSERT_TRUE(t.wait_for_text("The command left no output, or its output is not text"));
            ASSERT_TRUE(t.wait_for_row(24, "Press any key to continue"));
            t.send("x");
        }
        EXPECT_TRUE(t.wait_for_row(5, "status exit 0"));
    }
}

TEST(RunCommandScreen, PrintKeyPrintsACopyInTheBackgroundOrSaysItCannot) {
    for (bool formatter_present : {true, false}) {
        SCOPED_TRACE(formatter_present ? "formatter present" : "formatter missing");
        runner run;
        run.script("lister", "echo LINE ONE\necho LINE TWO\n");
        // The formatter logs its words, one a line, and passes the file on.
        std::string fake_pr =
            run.script("fake-pr", "for a do printf '[%s]\\n' \"$a\"; done > \"$HOME/pr.args\"\n"
                                  "eval \"last=\\${$#}\"\ncat \"$last\"\n");
        // The input is collected under another name and renamed when complete, so a test that sees
        // "printed" can read the whole printout at once.
        run.script("catcher", "cat > \"$HOME/printed.part\"\nmv \"$HOME/printed.part\" \"$HOME/printed\"\n");
        // If a shell expanded this word, the touch would run and leave a file named pwned. It is
        // passed as an argument so that it also ends up in the print heading.
        std::string hostile = "$(touch pwned) 'q' `touch pwned`";
        run.start({{"RUN_ARGV", words({"lister", hostile})},
                   {"RUN_TITLE", " Print "},
                   {"DEMO_PRINT", "catcher -x"},
                   {"DEMO_FORMATTER", formatter_present ? fake_pr : run.d.sb.base() + "/no/pr"}});
        Terminal &t = *run.t;
        t.send("S");
        ASSERT_TRUE(t.wait_for_text("LINE TWO"));
        t.send_key("F7");
        ASSERT_TRUE(t.wait_for_text("Print the file?"));
        t.send_key("Return");
        if (formatter_present) {
            ASSERT_TRUE(t.wait_for_gone("Print the file?"));
            t.send_key("Escape");
            ASSERT_TRUE(t.wait_for_row(5, "status exit 0"));
            // The print pipeline runs in the background and may outlast the scan window, so its
            // result is waited for even after the status is shown.
            ASSERT_TRUE(t.wait_until([&] { return exists(run.home("printed")); }, "the printout"));
            EXPECT_EQ(slurp(run.home("printed")), "LINE ONE\nLINE TWO\n");
            std::string args = slurp(run.home("pr.args"));
            // Everything before the file name is compared: -h, then the command line as one
            // heading. The formatter puts each word in brackets on its own line, so a heading
            // split into words would show as extra bracketed lines.
            EXPECT_EQ(args.substr(0, args.find("[/tmp/tesvan")), "[-h]\n[lister " + hostile + "]\n");
            std::smatch m;
            ASSERT_TRUE(std::regex_search(args, m, std::regex("\\[(/tmp/tesvan[^\\]]*)\\]")));
            // The copy is the pipeline's own, and it is gone once printed.
            EXPECT_TRUE(t.wait_until([&] { return !exists(m[1]); }, "the copy removed"));
        } else {
            ASSERT_TRUE(t.wait_for_row(1, "The file could not be printed"));
            t.send_key("Escape");
            ASSERT_TRUE(t.wait_for_row(5, "status exit 0"));
            EXPECT_FALSE(exists(run.home("printed")));
        }
        EXPECT_FALSE(exists(run.home("pwned")));
    }
}

TEST(RunCommandScreen, InputPipeAndOutputFiles) {
    runner run;
    std::string in = run.d.sb.write_file("in.txt", "pear\napple\n");
    std::string out = run.d.sb.base() + "/out.txt";
    // The command amounts to cat < in.txt | sort > out.txt. The input is out of order, so "apple"
    // before "pear" shows that the data went through sort. RUN_MODE is not set, which makes it
    // mode 0, without a key wait.
    run.start({{"RUN_PATH", "cat"},
               {"RUN_ARGV", words({"cat"})},
               {"RUN_IN", in},
               {"RUN_PIPE_PATH", "sort"},
               {"RUN_PIPE_ARGV", words({"sort"})},
               {"RUN_OUT", out}});
    ASSERT_TRUE(run.item_gives("R", "status exit 0"));
    EXPECT_EQ(slurp(out), "apple\npear\n");
}

TEST(RunCommandScreen, ExitStatusesSignalsAndFailuresToStart) {
    struct row {
        const char *what;
        std::string path;
        std::string infile;
        std::string shown; // on the terminal before the key wait, or on standard error
        std::string result;
    };
    // SIGTERM is 15, hence "status signal 15". In the last row the status is 1 and not the
    // script's own 3, which shows that the command was not started without its input file.
    const row rows[] = {
        {"exit code", "exits-three", "", "THREE", "status exit 3"},
        {"signal", "kills-itself", "", "", "status signal 15"},
        {"missing from PATH", "no-such-command-here", "", "", "status exit 127"},
        {"host command, run from the host root", "/tcb/lib/host-tool", "", "HOST TOOL", "status exit 0"},
        {"input file missing", "exits-three", "/nonexistent/input", "Cannot show the file", "status exit 1"},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        runner run;
        run.script("exits-three", "echo THREE\nexit 3\n");
        run.script("kills-itself", "kill -TERM $$\n");
        // Written at the place under the sandbox's host root that stands for /tcb/lib, while
        // RUN_PATH keeps the plain absolute path; the runner has to do the mapping.
        run.d.sb.write_file(run.d.sb.host("/tcb/lib/host-tool"), "#!/bin/sh\necho HOST TOOL\n", 0755);
        // An empty infile sets RUN_IN to an empty string, which the demo treats like an unset
        // variable, so those rows run without an input file.
        run.start(
            {{"RUN_PATH", r.path}, {"RUN_ARGV", words({r.path})}, {"RUN_IN", r.infile}, {"RUN_MODE", "7"}});
        Terminal &t = *run.t;
        t.send("R");
        ASSERT_TRUE(t.wait_for_row(24, "Press any key to continue"));
        if (!r.shown.empty()) {
            // The command's own output is looked for on the screen, while a message on standard
            // error must end its line with the shown text.
            EXPECT_TRUE(t.screen_text().find(r.shown) != std::string::npos ||
                        t.stderr_text().find(r.shown + "\n") != std::string::npos)
                << t.dump();
        }
        t.send("x");
        EXPECT_TRUE(t.wait_for_row(5, r.result));
    }
}

TEST(RunCommandScreen, HostileArgumentsArriveUnchanged) {
    const std::vector<std::string> values = {"it's",       "a;b",  "$(touch pwned)", "`touch pwned`",
                                             "two\nlines", "-n",   "\"dq\"",         "back\\slash",
                                             "*",          " lead"};
    runner run;
    run.d.sb.add_command("rec");
    // The first word is the command's own name. The log holds only the arguments after it, so the
    // values alone are expected, and a single entry shows that the command ran once.
    std::vector<std::string> argv{"rec"};
    argv.insert(argv.end(), values.begin(), values.end());
    run.start({{"RUN_PATH", "rec"}, {"RUN_ARGV", words(argv)}});
    ASSERT_TRUE(run.item_gives("R", "status exit 0"));
    EXPECT_EQ(run.d.sb.command_log("rec"), std::vector<std::string>{logged(values)});
    EXPECT_FALSE(exists(run.home("pwned")));
}

TEST(RunCommandScreen, ShellLineRunners) {
    // Values shown in the information line: no newline among them.
    const std::vector<std::string> values = {"it's",   "a;b", "$(touch pwned)", "`touch pwned`", "-n",
                                             "\"dq\"", "*"};
    struct row {
        const char *item;
        std::string line;
        std::string during; // on the screen before the key that ends the run
        std::string result;
    };
    // W and U get the same line but differ in what is on the screen before the key: the
    // information line or the banner. C opens the scan window, and T puts the output in a
    // temporary file and shows its first line, so an empty "during" skips the key.
    const row rows[] = {
        {"W", quoted_line("rec", values), "'\"dq\"' '*'", "status exit 0"}, // the line's end in the info line
        {"U", quoted_line("rec", values), " Running command:", "status exit 0"},
        {"C", "echo to-out; echo to-err >&2; rec " + shell_quote(values[2]), "to-err", "status exit 0"},
        {"T", "echo first; rec " + shell_quote(values[3]), "", "status exit 0 in tmp: first"},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.item);
        runner run;
        run.d.sb.add_command("rec");
        run.start({{"RUN_LINE", r.line}, {"RUN_TITLE", " Lines "}});
        Terminal &t = *run.t;
        t.send(r.item);
        if (!r.during.empty()) {
            ASSERT_TRUE(t.wait_for_text(r.during));
            // The line writes to-out before to-err, so once to-err is visible the other must be
            // there too: the window shows both streams of a shell line.
            if (r.item[0] == 'C') {
                EXPECT_NE(t.screen_text().find("to-out"), std::string::npos);
                EXPECT_NE(t.row_text(5).find(" Lines "), std::string::npos);
                t.send_key("Escape");
            } else {
                ASSERT_TRUE(t.wait_for_row(24, "Press any key to continue"));
                t.send("x");
            }
        }
        ASSERT_TRUE(t.wait_for_row(5, r.result));
        EXPECT_TRUE(t.wait_for_text("Run  Scan  Full"));
        auto log = run.d.sb.command_log("rec");
        ASSERT_EQ(log.size(), 1u);
        // W and U pass all the values; C passes only values[2] and T only values[3], the two that
        // would run touch if the shell expanded them.
        if (r.item[0] == 'W' || r.item[0] == 'U')
            EXPECT_EQ(log[0], logged(values));
        else
            EXPECT_EQ(log[0], logged({values[r.item[0] == 'C' ? 2 : 3]}));
        EXPECT_FALSE(exists(run.home("pwned")));
    }
}

TEST(RunCommandScreen, CopyReplacesTheDestinationOnlyWithAWholeCopy) {
    for (bool source_there : {true, false}) {
        SCOPED_TRACE(source_there ? "source readable" : "source missing");
        runner run;
        // Mode 0640 is checked again after the copy: the destination gets the new content but
        // keeps its own permissions.
        std::string dest = run.d.sb.write_file("dest.txt", "old content\n", 0640);
        std::string src =
            source_there ? run.d.sb.write_file("src.txt", "new content\n") : run.d.sb.base() + "/none";
        run.start({{"RUN_IN", src}, {"RUN_OUT", dest}});
        Terminal &t = *run.t;
        t.send("Y");
        if (source_there) {
            ASSERT_TRUE(t.wait_for_row(5, "copy 1"));
            EXPECT_EQ(slurp(dest), "new content\n");
            struct stat st;
            ASSERT_EQ(stat(dest.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, 0640u);
        } else {
            // The failure is told in a box that must be answered first; only then does the copy
            // return 0 and the demo write its result. The old content has to survive.
            ASSERT_TRUE(t.wait_for_text("Could not copy to " + dest));
            t.send_key("Return");
            ASSERT_TRUE(t.wait_for_row(5, "copy 0"));
            EXPECT_EQ(slurp(dest), "old content\n");
        }
    }
}

TEST(RunCommandScreen, ExecWaitHandsOverTheTerminalOrWritesAFile) {
    runner run;
    run.script("both", "echo to-out\necho to-err >&2\nexit 4\n");
    std::string out = run.d.sb.base() + "/both.txt";
    // With RUN_OUT set the demo takes exec_wait_to, which sends both streams to the file in the
    // order written. The result is the plain exit code, 4.
    run.start({{"RUN_ARGV", words({"both"})}, {"RUN_OUT", out}});
    ASSERT_TRUE(run.item_gives("E", "exec 4"));
    EXPECT_EQ(slurp(out), "to-out\nto-err\n");
}

TEST(RunCommandScreen, StopKeyStopsProgramAndCommandTogether) {
    struct row {
        const char *item;
        bool waits;
    };
    for (const row &r : {row{"R", false}, row{"W", true}}) {
        SCOPED_TRACE(r.item);
        runner run;
        // Both forms of the command are set: item R reads RUN_PATH and RUN_ARGV, item W reads
        // RUN_LINE.
        run.start(
            {{"RUN_PATH", "talker"}, {"RUN_ARGV", words({"talker", "one"})}, {"RUN_LINE", "talker one"}});
        Terminal &t = *run.t;
        t.send(r.item);
        // The command must be running before the stop key is sent. The talker writes its process
        // number before this text, so the number is ready as well.
        ASSERT_TRUE(t.wait_for_text("RUN OUTPUT one"));
        pid_t command = run.talker_pid();
        // This is Ctrl-Z, which the terminal turns into a stop signal for its whole foreground
        // process group, so program and command must both stop.
        t.send("\x1a");
        ASSERT_TRUE(t.wait_until([&] { return t.stopped() && process_state(command) == 'T'; },
                                 "program and command stopped"));
        // A negative process number addresses a whole group, so one SIGCONT has to wake the
        // program and the command together.
        ASSERT_EQ(kill(-getpgid(t.pid()), SIGCONT), 0);
        ASSERT_TRUE(t.wait_until([&] { return !t.stopped() && process_state(command) != 'T'; },
                                 "program and command running again"));
        // The talker is still in its read after being continued, and this line lets it finish
        // normally.
        t.send("\r");
        if (r.waits) {
            ASSERT_TRUE(t.wait_for_row(24, "Press any key to continue"));
            t.send("x");
        }
        EXPECT_TRUE(t.wait_for_row(5, "status exit 0"));
    }
}

} // namespace
