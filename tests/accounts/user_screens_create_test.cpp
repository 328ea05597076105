// Creating and retiring accounts on the sandbox host, and the groups their
// group fields name: the details page when the site's defaults leave
// something open, the make-group dialog for a group that does not exist.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/sandbox.h"
#include "tests/support/terminal.h"

using namespace testsupport;

namespace {

const std::string vorden = std::string(TESVAN_STAGE_DIR) + "/bin/vorden";

class AccountScreens : public ::testing::Test {
  protected:
    Sandbox sb;
    std::unique_ptr<Terminal> t;

    // Starts the program and opens the Users menu's item `key`.
    void open(const std::string &key, const std::string &title) {
        launch_options o;
        o.argv = {vorden};
        o.env = sb.env();
        t = std::make_unique<Terminal>(o);
        ASSERT_TRUE(t->wait_for_text("Users  Defaults"));
        t->send("u" + key);
        ASSERT_TRUE(t->wait_for_text(title)) << t->dump();
    }
    std::string host_file(const std::string &path) { return sb.read_file(sb.host(path)); }
    void set_defaults(const std::string &text) { sb.write_file(sb.host("/etc/default/vorden"), text); }
    void leave() {
        t->send_key("F2");
        EXPECT_EQ(t->wait_exit_code(), 0) << t->dump();
    }
};

const std::string complete_defaults = "LOGIN_GROUP=sample\nSHELL=sh\nHOME_DIR=/home\nUSER_TYPE=general\n"
                                      "MIN_SUGGEST_UID=2100\nMAX_SUGGEST_UID=60000\n";

} // namespace

TEST_F(AccountScreens, TheDetailsCanBeSkippedOnlyWhenTheDefaultsSettleThem) {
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
        set_defaults(c.defaults);
        open("c", "Create a User");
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
    t->send_key("Return");
    t->send("s"); // show the details
    ASSERT_TRUE(t->wait_for_text("Create a User: Details")) << t->dump();
    t->send("o"); // an own login group
    t->send("+nis");
    t->send_key("Return");
    ASSERT_TRUE(t->wait_for_text("A group of the network information service cannot be made here: +nis"))
        << t->dump();
    for (int i = 0; i < 4; ++i)
        t->send_key("Delete");
    t->send("newgrp");
    t->send_key("Return");
    ASSERT_TRUE(t->wait_for_text("Make a Group")) << t->dump();
    EXPECT_TRUE(t->wait_for_text("newgrp"));
    t->send_key("Return"); // "No" is chosen
    ASSERT_TRUE(t->wait_for_text("There is no such group: newgrp")) << t->dump();
    EXPECT_TRUE(t->wait_for_gone("Make a Group"));
    EXPECT_EQ(host_file("/etc/group").find("newgrp"), std::string::npos);
    leave();
}

TEST_F(AccountScreens, ARetiredAccountCannotBeRetiredAgain) {
    sb.write_file(sb.host("/tcb/files/auth/s/sam"), "[sam]\nuid=2001\npassword=*\ntype=0x40\n");
    open("r", "Retire a User");
    t->send("sam");
    t->send_key("Return");
    ASSERT_TRUE(t->wait_for_text("User name refused: sam")) << t->dump();
    EXPECT_TRUE(t->wait_for_text("The account is retired"));
    leave();
}
