// Examining an account on the sandbox host: the aspect screens show the
// stores' values, refuse what the rules refuse, and write what was changed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/sandbox.h"
#include "tests/support/terminal.h"

using namespace testsupport;

namespace {

const std::string vorden = std::string(TESVAN_STAGE_DIR) + "/bin/vorden";

class ExamineUser : public ::testing::Test {
  protected:
    Sandbox sb;
    std::unique_ptr<Terminal> t;

    void start() {
        launch_options o;
        o.argv = {vorden};
        o.env = sb.env();
        t = std::make_unique<Terminal>(o);
        ASSERT_TRUE(t->wait_for_text("Users  Defaults"));
        t->send("ue");
        ASSERT_TRUE(t->wait_for_text("Examine or Change a User"));
    }
    // Names the account and picks the aspect by its key; the aspect's
    // screen is up when `title` shows.
    void examine(const std::string &name, const std::string &aspect, const std::string &title) {
        t->send(name);
        t->send_key("Return");
        t->send(aspect);
        ASSERT_TRUE(t->wait_for_text(title)) << t->dump();
    }
    std::string protected_entry(const std::string &name) {
        return sb.read_file(sb.host("/tcb/files/auth/" + name.substr(0, 1) + "/" + name));
    }
    // An account with only its protected entry.
    void add_protected_only(const std::string &name, int uid) {
        sb.write_file(sb.host("/tcb/files/auth/" + name.substr(0, 1) + "/" + name),
                      "[" + name + "]\nuid=" + std::to_string(uid) + "\npassword=*\ntype=0x20\n");
    }
    void leave() {
        t->send_key("F2");
        EXPECT_EQ(t->wait_exit_code(), 0) << t->dump();
    }
};

} // namespace

TEST_F(ExamineUser, AnAccountWithOnlyOneEntryCanOnlyBeExaminedForItsIdentity) {
    add_protected_only("pat", 3001);
    start();
    t->send("pat");
    t->send_key("Return");
    ASSERT_TRUE(t->wait_for_text("The user has a protected password entry but no password entry"))
        << t->dump();
    t->send(" ");
    // The identity is chosen for it; another aspect is refused.
    t->send("a");
    ASSERT_TRUE(t->wait_for_text("Only the identity of this account can be examined: pat")) << t->dump();
    t->send("i");
    ASSERT_TRUE(t->wait_for_text("Identity of a User")) << t->dump();
    // Without a password entry there is no home to keep or move.
    t->send("sample");
    t->send_key("Return");
    ASSERT_TRUE(t->wait_for_text("<ESC> to exit"));
    t->send_key("Return"); // through the group list
    ASSERT_TRUE(t->wait_for_gone("<ESC> to exit"));
    t->send_key("Return"); // shell
    t->send("v");          // move the home
    ASSERT_TRUE(t->wait_for_text("The account has no password file entry, so it has no home directory"))
        << t->dump();
    leave();
}

TEST_F(ExamineUser, AuditEventsTakeAWordOrTheOneWordItBegins) {
    start();
    examine("sam", "a", "Audit Events of a User");
    struct {
        const char *typed, *shown;
    } cases[] = {
        {"x", "Enter Always, Never or Default: x"},
        {"de", "Default"},
        {"AL", "Always"},
    };
    for (const auto &c : cases) {
        t->send(c.typed);
        t->send_key("Tab");
        ASSERT_TRUE(t->wait_for_text(c.shown)) << c.typed << "\n" << t->dump();
    }
    leave();
}

TEST_F(ExamineUser, AnExpirationNoLongerThanTheTimeBetweenChangesIsRefused) {
    start();
    examine("sam", "e", "Password Expiration of a User");
    t->send("o"); // own time between changes
    t->send("10");
    t->send_key("Return");
    t->send("o"); // own expiration
    t->send("10");
    t->send_key("F10");
    ASSERT_TRUE(t->wait_for_text("Go ahead")) << t->dump();
    t->send("g");
    ASSERT_TRUE(t->wait_for_text("The expiration time must be longer than the time b")) << t->dump();
    EXPECT_EQ(protected_entry("sam").find("min_change"), std::string::npos);
    leave();
}
