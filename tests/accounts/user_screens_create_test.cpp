// Creating and retiring accounts on the sandbox host, and the groups their
// group fields name: the details page when the site's defaults leave
// something open, the make-group dialog for a group that does not exist.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/accounts/password_program.h"
#include "tests/support/key_script.h"
#include "tests/support/sandbox.h"
#include "tests/support/terminal.h"

using namespace testsupport;

namespace {

const std::string vorden = std::string(TESVAN_STAGE_DIR) + "/bin/vorden";

// Each test gets its own fixture object, so it starts from its own Sandbox and sees no accounts
// made by another test. The terminal is null until open() has run. Being declared after the
// sandbox, it is destroyed first, while the host's files are still there.
class AccountScreens : public ::testing::Test {
  protected:
    Sandbox sb;
    std::unique_ptr<Terminal> t;

    // Starts the program and opens the Users menu's item `key`.
    void open(const std::string &key, const std::string &title) {
        launch_options o;
        o.argv = {vorden};
        o.env = sb.env();
        // A test may call open() more than once; the assignment replaces the terminal of the
        // earlier run, which leave() has by then seen exit.
        t = std::make_unique<Terminal>(o);
        ASSERT_TRUE(t->wait_for_text("Users  Defaults"));
        // "u" opens the Users menu and the key after it picks the item, so "c" is sent as "uc".
        t->send("u" + key);
        ASSERT_TRUE(t->wait_for_text(title)) << t->dump();
    }
    std::string host_file(const std::string &path) { return sb.read_file(sb.host(path)); }
    void set_defaults(const std::string &text) { sb.write_file(sb.host("/etc/default/vorden"), text); }
    // Ends the program from whatever is on the screen, an unfinished form or a refusal included,
    // and expects exit code 0 even then.
    void leave() {
        t->send_key("F2");
        EXPECT_EQ(t->wait_exit_code(), 0) << t->dump();
    }
};

const std::string complete_defaults = "LOGIN_GROUP=sample\nSHELL=sh\nHOME_DIR=/home\nUSER_TYPE=general\n"
                                      "MIN_SUGGEST_UID=2100\nMAX_SUGGEST_UID=60000\n";

} // namespace

TEST_F(AccountScreens, TheDetailsCanBeSkippedOnlyWhenTheDefaultsSettleThem) {
    // `offered` says whether the form should show the choice "Take the defaults". The last case
    // sets a lowest uid of 60000 above a highest of 59999, an empty range that leaves no uid to
    // suggest.
    struct {
        std::string defaults;
        bool offered;
    } cases[] = {
        {complete_defaults, true},
        {"SHELL=sh\nHOME_DIR=/home\nUSER_TYPE=general\n", false},         // no login group
        {"LOGIN_GROUP=sample\nSHELL=nosuch\nUSER_TYPE=general\n", false}, // no shell class
        {"LOGIN_GROUP=sample\nSHELL=sh\nHOME_DIR=/home\n", false},        // no user type
        {"LOGIN_GROUP=sample\nSHELL=sh\nHOME_DIR=/home\nUSER_TYPE=pseudo\n", false},
        {"LOGIN_GROUP=sample\nSHELL=sh\nHOME_DIR=/home\nUSER_TYPE=general\n"
         "MIN_SUGGEST_UID=60000\nMAX_SUGGEST_UID=59999\n",
         false}, // no free uid
    };
    for (const auto &c : cases) {
        // The defaults are written before the program starts, and each case has a run of its own,
        // so no run can hold values from the case before.
        set_defaults(c.defaults);
        open("c", "Create a User");
        // The text is searched once, without waiting, so the form must be drawn first; otherwise a
        // choice not yet shown would pass for one not offered.
        ASSERT_TRUE(t->wait_for_text("Details:"));
        EXPECT_EQ(t->screen_text().find("Take the defaults") != std::string::npos, c.offered)
            << c.defaults << t->dump();
        leave();
    }
}

TEST_F(AccountScreens, AMissingGroupIsOfferedToBeMadeAndDecliningRefusesTheField) {
    open("c", "Create a User");
    t->send("newbie");
    t->send_key("Return");
    // This second Return leaves the comment field empty.
    t->send_key("Return");
    t->send("s"); // show the details
    ASSERT_TRUE(t->wait_for_text("Create a User: Details")) << t->dump();
    t->send("o"); // an own login group
    t->send("+nis");
    t->send_key("Return");
    ASSERT_TRUE(t->wait_for_text("A group of the network information service cannot be made here: +nis"))
        << t->dump();
    // The refused name stays in the field: four Deletes clear the four characters of "+nis" before
    // the next name is typed.
    for (int i = 0; i < 4; ++i)
        t->send_key("Delete");
    t->send("newgrp");
    t->send_key("Return");
    ASSERT_TRUE(t->wait_for_text("Make a Group")) << t->dump();
    EXPECT_TRUE(t->wait_for_text("newgrp"));
    t->send_key("Return"); // "No" is chosen
    ASSERT_TRUE(t->wait_for_text("There is no such group: newgrp")) << t->dump();
    EXPECT_TRUE(t->wait_for_gone("Make a Group"));
    // Declining must leave the group file without the name, besides refusing the field.
    EXPECT_EQ(host_file("/etc/group").find("newgrp"), std::string::npos);
    leave();
}

TEST_F(AccountScreens, ARetiredAccountCannotBeRetiredAgain) {
    // Type 0x40 is what retiring an account writes, so sam is already retired when the program
    // starts.
    sb.write_file(sb.host("/tcb/files/auth/s/sam"), "[sam]\nuid=2001\npassword=*\ntype=0x40\n");
    open("r", "Retire a User");
    t->send("sam");
    t->send_key("Return");
    ASSERT_TRUE(t->wait_for_text("User name refused: sam")) << t->dump();
    EXPECT_TRUE(t->wait_for_text("The account is retired"));
    leave();
}

// An account made through both pages with the site's defaults, then each
// of the exit dialog's answers about its first password.
TEST_F(AccountScreens, AnAccountIsMadeWithTheDefaultsAndGivenItsFirstPassword) {
    // `answer` holds the keys for the exit dialog. An absent "password=" rules out a password line
    // of any kind, while an absent "password=*\n" rules out just the locked marker and lets a real
    // password stand.
    struct {
        std::vector<std::string> answer;
        std::vector<std::string> written, absent; // lines of the protected entry
    } cases[] = {
        {{"s", "<Return>"}, {"last_change=0\n"}, {"password=*\n"}},
        {{"n"}, {"password=*\n", "last_change=0\n"}, {}},
        {{"y"}, {"last_change=0\n"}, {"password="}},
        {{"a", "n"}, {"null_pw_ok=yes\n"}, {"password=", "last_change=0\n"}},
    };
    // Matched to the cases by index, so a new case needs a name here too.
    const char *names[] = {"anna", "bert", "carl", "dora"};
    open("c", "Create a User");
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto &c = cases[i];
        const std::string name = names[i];
        // The first account's form was opened by open(); after that the program is back at the
        // Users menu, where "c" alone is enough.
        if (i > 0) {
            t->send("c");
            ASSERT_TRUE(t->wait_for_text("Create a User")) << t->dump();
        }
        send_script(*t, {name, "<Return>", "Made by a test", "<Return>", "s"});
        ASSERT_TRUE(t->wait_for_text("Create a User: Details")) << t->dump();
        EXPECT_TRUE(t->wait_for_text("/home/" + name));
        t->send_key("F10");
        ASSERT_TRUE(t->wait_for_text("Go ahead")) << t->dump();
        t->send("g");
        ASSERT_TRUE(t->wait_for_text("Press <Return> to continue")) << t->dump(); // the home was made
        t->send("\r");
        ASSERT_TRUE(t->wait_for_text("The Account Is Made")) << t->dump();
        send_script(*t, c.answer);
        // Of the four answers, "s" is the one that starts the password program, which has to be
        // answered before the dialog can go.
        if (c.answer[0] == "s")
            answer_password_program(*t, "The Account Is Made");
        ASSERT_TRUE(t->wait_for_gone("The Account Is Made")) << t->dump();
        // The menu must be back before the next round sends its "c".
        ASSERT_TRUE(t->wait_for_text("Examine  Create  Retire")) << t->dump();

        const std::string passwd = host_file("/etc/passwd");
        // Each account takes the next uid, as the ones before it hold the lower ones: carl, at
        // index 2, gets "carl:x:2102:2001:Made by a test:/home/carl:".
        EXPECT_NE(
            passwd.find(name + ":x:" + std::to_string(2100 + i) + ":2001:Made by a test:/home/" + name + ":"),
            std::string::npos)
            << passwd;
        EXPECT_TRUE(std::filesystem::is_directory(sb.host("/home/" + name)));
        // Protected entries lie in a directory named by the first letter, so anna's is
        // /tcb/files/auth/a/anna.
        const std::string entry = host_file("/tcb/files/auth/" + name.substr(0, 1) + "/" + name);
        for (const auto &line : c.written)
            EXPECT_NE(entry.find(line), std::string::npos) << name << ": " << line << " in\n" << entry;
        for (const auto &line : c.absent)
            EXPECT_EQ(entry.find(line), std::string::npos) << name << ": " << line << " in\n" << entry;
    }
    leave();
}

TEST_F(AccountScreens, RetiringLocksThePasswordAndMakesTheTypeRetired) {
    open("r", "Retire a User");
    t->send("sam");
    t->send_key("Return");
    ASSERT_TRUE(t->wait_for_text("Go ahead")) << t->dump();
    t->send("g");
    // The screen closes once the change is made, so the entry is read after that.
    ASSERT_TRUE(t->wait_for_gone("Retire a User")) << t->dump();
    const std::string entry = host_file("/tcb/files/auth/s/sam");
    EXPECT_NE(entry.find("type=0x40\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("password=*\n"), std::string::npos) << entry;
    leave();
}

TEST_F(AccountScreens, ARetryAfterAPartlyMadeAccountCompletesTheSameAccount) {
    // The protected entry cannot be written while a directory stands in
    // its place; the password file entry is written first.
    std::filesystem::create_directories(sb.host("/tcb/files/auth/n/newbie"));
    open("c", "Create a User");
    // With "t" the details page is skipped and the confirm dialog comes next.
    send_script(*t, {"newbie", "<Return>", "<Return>", "t"}); // take the defaults
    ASSERT_TRUE(t->wait_for_text("Go ahead")) << t->dump();
    t->send("g");
    ASSERT_TRUE(t->wait_for_text("Retry")) << t->dump();
    // The first half is already stored at this point, with uid 2100, which the retry has to keep
    // and not move on to 2101.
    EXPECT_NE(host_file("/etc/passwd").find("newbie:x:2100:"), std::string::npos);
    // The directory is empty, so a plain remove clears the path for the entry file.
    std::filesystem::remove(sb.host("/tcb/files/auth/n/newbie"));
    t->send("r");
    ASSERT_TRUE(t->wait_for_text("Press <Return> to continue")) << t->dump(); // the home was made
    t->send("\r");
    ASSERT_TRUE(t->wait_for_text("The Account Is Made")) << t->dump();
    t->send("n");
    ASSERT_TRUE(t->wait_for_gone("The Account Is Made")) << t->dump();
    // One line, still with "x" for its password.
    const std::string passwd = host_file("/etc/passwd");
    // The first and last match being the same means there is no second line. It would also hold
    // with no match at all, so the next check is needed to show that the line exists.
    EXPECT_EQ(passwd.find("\nnewbie:"), passwd.rfind("\nnewbie:")) << passwd;
    EXPECT_NE(passwd.find("\nnewbie:x:2100:"), std::string::npos) << passwd;
    // The uid must agree with the one in the password file, though the two were written in
    // different attempts.
    EXPECT_NE(host_file("/tcb/files/auth/n/newbie").find("uid=2100\n"), std::string::npos);
    leave();
}
