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

} // namespace
