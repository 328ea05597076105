// The field choosers at a real terminal, through the pick-list demo: what
// the field holds and which key comes back after choosing from the account,
// group, device and file lists, after a cancel, and for a list with nothing
// in it; several chosen files stay a list of whole names.
#include "tests/shlib/demo_sandbox.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace testsupport;

namespace {

struct pick_run {
    demo_sandbox d;
    std::unique_ptr<Terminal> t;
    explicit pick_run(const std::function<void(demo_sandbox &)> &prepare = {},
                      std::map<std::string, std::string> env = {}) {
        d.program = "pick_demo";
        d.sb.add_passwd_line("alice:x:2001:100:Alice:/home/alice:/bin/sh");
        d.sb.add_passwd_line("kestrel:x:2002:100:Kestrel:/home/kestrel:/bin/sh");
        d.sb.add_group_line("wheelwrights:x:3001:alice");
        if (prepare)
            prepare(d);
        t = std::make_unique<Terminal>(d.opts({}, env));
        EXPECT_TRUE(t->wait_for_row(1, "User  Many"));
    }
    ~pick_run() {
        t->send("Q");
        EXPECT_EQ(t->wait_exit_code(), 0);
        expect_no_sanitizer_report(t->stderr_text());
    }
    // Named keys; one character, or text after "=", is sent as it is.
    void keys(const std::vector<std::string> &names) {
        for (const auto &k : names) {
            if (k.size() > 1 && k[0] == '=')
                t->send(k.substr(1));
            else if (k.size() == 1)
                t->send(k);
            else
                t->send_key(k);
        }
    }
    // Runs one menu item, waits for its list to show `shown`, sends the keys
    // and waits for the result line.
    void pick(const char *item, const std::string &shown, const std::vector<std::string> &k,
              const std::string &result) {
        SCOPED_TRACE(std::string(item) + ": " + result);
        t->send(item);
        ASSERT_TRUE(t->wait_for_text(shown));
        keys(k);
        EXPECT_TRUE(t->wait_for_row(5, result));
        t->send("x"); // no item: the result stays, and the next one is new
    }
};

TEST(PickLists, AccountsGroupsAndDevicesPutTheChosenTextIntoTheField) {
    pick_run run({}, {{"DEMO_PICK_SEP", ","}});
    run.pick("U", "kestrel", {"a"}, "key 352 text [alice]"); // the only "a" is chosen at once
    run.pick("U", "kestrel", {"Escape"}, "key 354 text []");
    run.pick("M", "kestrel", {"End", " ", "Up", " ", "Return"}, "key 352 text [alice,kestrel]");
    run.pick("G", "wheelwrights", {"End", "Return"}, "key 352 text [wheelwrights]");
    run.pick("A", "9-track tape", {"End", "Return"}, "key 352 text [/dev/rStp1]");
}

TEST(PickLists, AListWithNothingInItSaysSoAndCancels) {
    pick_run run([](demo_sandbox &d) { ::unlink(d.sb.host("/etc/default/filesys").c_str()); });
    run.t->send("D");
    ASSERT_TRUE(run.t->wait_for_text("There is nothing to choose from"));
    run.t->send_key("Return");
    EXPECT_TRUE(run.t->wait_for_row(5, "key 354 text []"));
}

TEST(PickLists, FilesComeBackRelativeToTheWorkingDirectoryAndStayWhole) {
    pick_run run([](demo_sandbox &d) {
        d.sb.write_file(d.sb.home() + "/a b", "");
        d.sb.write_file(d.sb.home() + "/c", "");
        d.sb.write_file(d.sb.base() + "/zz-parent", "");
    });
    // ".." first, then the two files; a directory cannot be marked.
    run.pick("F", "a b", {" ", "Down", " ", " ", "Return"}, "key 352 text [./a b ./c] list [./a b|./c]");
    run.pick("E", "a b", {"Down", "Return"}, "key 352 text [./a b]");
    run.pick("E", "a b", {"<", "=zz-parent", "Return"}, "key 352 text [../zz-parent]");
}

TEST(PickLists, TranslationTablesComeFromTheirHostDirectory) {
    {
        pick_run run(
            [](demo_sandbox &d) { std::filesystem::remove_all(d.sb.host("/usr/lib/mapchan/translate")); });
        run.t->send("T");
        ASSERT_TRUE(run.t->wait_for_text("There is nothing to choose from"));
        run.t->send_key("Return");
        EXPECT_TRUE(run.t->wait_for_row(5, "key 354 text []"));
    }
    pick_run run(
        [](demo_sandbox &d) { d.sb.write_file(d.sb.host("/usr/lib/mapchan/translate/ibm437"), ""); });
    run.pick("T", "ibm437", {"End", "Return"}, "key 352 text [/usr/lib/mapchan/translate/ibm437]");
}

TEST(PickLists, CommandOutputLinesGiveTheirColumnsAndHeadingsCannotBeChosen) {
    const std::string who = "printf 'USER  TTY   SINCE\\nroot  tty01 Mar\\nalice tty02 Apr\\n'";
    // clang-format off
    struct row {
        const char *item, *show, *take, *skip;
        std::vector<std::string> keys;
        std::string result;
    } rows[] = {
        // The heading is line 1: the list starts below it and never reaches it.
        {"C", "1 3", "2", "1", {"Return"},               "chosen [tty01] status 0"},
        {"C", "1 3", "2", "1", {"Up", "Return"},         "chosen [tty01] status 0"},
        {"C", "1 3", "2", "1", {"Down", "Return"},       "chosen [tty02] status 0"},
        {"C", "1 3", "2", "",  {"Return"},               "chosen [TTY] status 0"},
        {"C", "1 3", "1", "",  {"Escape"},               "chosen [] status 0"},
        // Several lines: the shown text of the first one chosen.
        {"S", "2 3", "",  "1", {"Down", " ", "Up", " ", "Return"}, "chosen [tty01 Mar] status 0"},
    };
    // clang-format on
    for (const row &r : rows) {
        SCOPED_TRACE(r.result);
        pick_run run(
            {}, {{"DEMO_CMD", who}, {"DEMO_SHOW", r.show}, {"DEMO_TAKE", r.take}, {"DEMO_SKIP", r.skip}});
        run.pick(r.item, "Apr", r.keys, r.result);
    }
    pick_run run({},
                 {{"DEMO_CMD", "echo 'x:y z:w'"}, {"DEMO_SHOW", "0"}, {"DEMO_TAKE", "2"}, {"DEMO_SEP", ":"}});
    run.pick("C", "x:y z:w", {"Return"}, "chosen [y z] status 0");
}

TEST(PickLists, ACommandThatFailsOrLeavesNothingToChooseIsNoFailureOfTheProgram) {
    struct row {
        std::string command, skip, result;
    } rows[] = {
        {"true", "1", "chosen [] status 0"},              // no output, and a heading line asked for
        {"echo HEADING", "1 2", "chosen [] status 0"},    // headings only
        {"echo out; exit 3", "", "chosen [] status 768"}, // the wait status of the failure
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.command);
        pick_run run(
            {}, {{"DEMO_CMD", r.command}, {"DEMO_SHOW", "0"}, {"DEMO_TAKE", "0"}, {"DEMO_SKIP", r.skip}});
        run.t->send("C");
        ASSERT_TRUE(run.t->wait_for_text("There is nothing to choose from"));
        run.t->send_key("Return");
        EXPECT_TRUE(run.t->wait_for_row(5, r.result));
    }
}

} // namespace
