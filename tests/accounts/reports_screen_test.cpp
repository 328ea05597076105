// The reports on the sample host, one for each destination of the output
// form: the screen through a pager, a printer through the print service, a
// file, and a file name that is a symbolic link, which is refused.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "tests/accounts/vorden_session.h"

using namespace testsupport;

struct reports : vorden_session {
    // Opens the terminal report of every terminal and waits for the output form.
    void every_terminal() {
        open("rt", "Terminal Report");
        enter("*");
        ASSERT_TRUE(t->wait_for_text("Report Output")) << t->dump();
    }
    // The page length and width are left as they are shown, and the report
    // runs.
    void run_as_shown() {
        t->send_key("Return");
        t->send_key("Return");
        screen_back();
    }
    // The key that gives the screen back after the report; what is typed
    // next must wait for the screen, not go to the prompt's line.
    void screen_back() {
        ASSERT_TRUE(t->wait_for_text("Press")) << t->dump();
        t->send("\n");
        ASSERT_TRUE(t->wait_for_gone("Press")) << t->dump();
        ASSERT_TRUE(t->wait_for_gone("Report Output")) << t->dump();
    }
};

TEST_F(reports, TheScreenGetsTheReportThroughThePagerWithThePageSize) {
    const std::string paged = sb.base() + "/paged.txt";
    const std::string pager = sb.write_file(
        "pager",
        "#!/bin/sh\n{ echo \"$0 $*\"; echo \"rows=$PRINTROWS cols=$PRINTCOLS\"; cat; } >" + paged + "\n",
        0755);
    start({{"PAGER", pager}, {"PRINTROWS", "50"}});
    every_terminal();
    EXPECT_TRUE(t->wait_for_text("Page length:  [50")) << t->dump();
    t->send_key("Return");
    t->send_key("Return");
    run_as_shown();
    const std::string text = sb.read_file(paged);
    EXPECT_EQ(text.rfind(pager + " \nrows=50 cols=80\n", 0), 0u) << text;
    EXPECT_NE(text.find("tty1a"), std::string::npos) << text;
    t->send_key("Escape");
    quit();
}

TEST_F(reports, APrinterGetsTheReportThroughLp) {
    start();
    every_terminal();
    t->send("p");
    ASSERT_TRUE(t->wait_for_text("Page length:  [66")) << t->dump();
    enter("lp0");
    run_as_shown();
    const std::string log = sb.read_file(sb.host("/var/platform/commands.log"));
    EXPECT_NE(log.find("cmd=lp\targ=-c\targ=-dlp0"), std::string::npos) << log;
    EXPECT_NE(log.find("cmd=report.term\targ=3\t"), std::string::npos) << log;
    t->send_key("Escape");
    quit();
}

TEST_F(reports, AFileIsMadeForTheReportOrEmptiedAndAPageOfNineLinesIsRefused) {
    const std::string fresh = sb.base() + "/fresh.txt";
    const std::string old = sb.write_file("old.txt", "old contents that are longer than the report\n");
    start();
    every_terminal();
    t->send("f");
    enter(fresh);
    t->send("\x19");
    enter("9");
    EXPECT_TRUE(t->wait_for_text("The page length and width are numbers from 10 to 300")) << t->dump();
    t->send("\x19");
    enter("10");
    t->send_key("Return");
    screen_back();
    EXPECT_NE(sb.read_file(fresh).find("tty1a"), std::string::npos) << sb.read_file(fresh);
    struct stat st {};
    ASSERT_EQ(stat(fresh.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    every_terminal();
    t->send("f");
    enter(old);
    run_as_shown();
    const std::string text = sb.read_file(old);
    EXPECT_NE(text.find("tty1a"), std::string::npos) << text;
    EXPECT_EQ(text.find("old contents"), std::string::npos) << text;
    t->send_key("Escape");
    quit();
}

TEST_F(reports, AFileNameThatIsASymbolicLinkIsRefused) {
    const std::string target = sb.write_file("target.txt", "kept\n");
    const std::string link = sb.base() + "/link.txt";
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    start();
    every_terminal();
    t->send("f");
    enter(link);
    t->send_key("Return");
    t->send_key("Return");
    EXPECT_TRUE(t->wait_for_text("Cannot create the file: " + link)) << t->dump();
    EXPECT_EQ(sb.read_file(target), "kept\n");
    t->send_key("Escape");
    quit();
}

// Every report of the menus reaches its script with the arguments of what
// was named on its form.
TEST_F(reports, EachReportRunsItsScriptWithTheNamesGiven) {
    const struct {
        const char *keys;
        std::vector<std::string> names; // typed into the report form, if any
        const char *logged;             // the script's line in the commands log, if it logs
    } cases[] = {
        {"rpa", {}, "cmd=report.expire\targ=3\t"},
        {"rps", {}, "cmd=report.expire\targ=1\t"},
        {"rpl", {}, "cmd=report.expire\targ=2\t"},
        {"rpm", {}, "cmd=report.expire\targ=6\t"},
        {"rpu", {"sam"}, "cmd=report.expire\targ=4\targ=sam\t"},
        {"rpg", {"sample"}, "cmd=report.expire\targ=5\targ=sample\t"},
        {"rt", {"tty01", ""}, "cmd=report.term\targ=1\targ=tty01\t"},
        {"rt", {"console", "tty1a"}, "cmd=report.term\targ=2\targ=console\targ=tty1a\t"},
        {"rlu", {"*"}, "cmd=report.login\targ=6\t"},
        {"rlu", {"root", "sam"}, "cmd=report.login\targ=3\targ=root\targ=sam\t"},
        {"rlg", {"sample"}, "cmd=report.login\targ=2\targ=sample\t"},
        {"rlt", {"tty01", ""}, "cmd=report.login\targ=4\targ=tty01\t"},
        {"cd", {}, nullptr}, // the read-only check logs nothing; its findings are the report
        {"cu", {}, "cmd=addxusers\targ=-es\t"},
    };
    const std::string out = sb.base() + "/report.txt";
    start();
    for (const auto &c : cases) {
        t->send(c.keys);
        for (const auto &name : c.names)
            enter(name);
        ASSERT_TRUE(t->wait_for_text("Report Output")) << c.keys << t->dump();
        t->send("f");
        enter(out);
        run_as_shown();
        const std::string log = sb.read_file(sb.host("/var/platform/commands.log"));
        if (c.logged)
            EXPECT_NE(log.find(c.logged), std::string::npos) << c.keys << "\n" << log;
        else
            EXPECT_NE(sb.read_file(out), "") << c.keys;
        for (size_t up = 1; up < std::string(c.keys).size(); ++up)
            t->send_key("Escape");
    }
    quit();
}

// A report runs in the clean environment of the security programs, with the
// page size as numbers whatever blanks or zeros were typed.
TEST_F(reports, AReportGetsTheCleanEnvironmentAndThePageSizeAsNumbers) {
    sb.write_file(sb.host("/tcb/lib/report.term"), "#!/bin/sh\nenv\n", 0755);
    const std::string out = sb.base() + "/env.txt";
    start({{"REPORT_LEAK", "from the user"}, {"IFS", ":"}});
    every_terminal();
    t->send("f");
    enter(out);
    t->send("\x19");
    enter(" 070");
    t->send_key("Return");
    screen_back();
    const std::string env = sb.read_file(out);
    EXPECT_NE(env.find("PRINTROWS=70\n"), std::string::npos) << env;
    EXPECT_NE(env.find("PRINTCOLS=80\n"), std::string::npos) << env;
    EXPECT_EQ(env.find("REPORT_LEAK"), std::string::npos) << env;
    EXPECT_EQ(env.find("IFS=:"), std::string::npos) << env;
    t->send_key("Escape");
    quit();
}
