// Examining an account on the sandbox host: the aspect screens show the
// stores' values, refuse what the rules refuse, and write what was changed.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/accounts/password_program.h"
#include "tests/support/key_script.h"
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
    // From the login group of the identity screen through the group list.
    void through_groups() {
        t->send_key("Return");
        ASSERT_TRUE(t->wait_for_text("<ESC> to exit")) << t->dump();
        t->send_key("Tab"); // leaves the list as it is
        ASSERT_TRUE(t->wait_for_gone("<ESC> to exit")) << t->dump();
    }
    std::string host_file(const std::string &path) { return sb.read_file(sb.host(path)); }
    // Goes ahead in the confirm dialog; with confirm, the screen is gone
    // when the change was made.
    void confirm_only() {
        ASSERT_TRUE(t->wait_for_text("Go ahead")) << t->dump();
        t->send("g");
    }
    void confirm(const std::string &title) {
        confirm_only();
        ASSERT_TRUE(t->wait_for_gone(title)) << t->dump();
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

// One value changed on each aspect screen in turn, read back from the
// stores; the account stays named for the next aspect.
TEST_F(ExamineUser, EachAspectWritesTheValueChanged) {
    struct {
        const char *aspect, *title;
        std::vector<std::string> keys;
        const char *file, *written;
    } cases[] = {
        {"a",
         "Audit Events of a User",
         {"never", "<Tab>", "always", "<F10>"},
         "/tcb/files/auth/s/sam",
         "audit_control=0x3"},
        {"e",
         "Password Expiration of a User",
         {"o", "20", "<Return>", "<F10>"},
         "/tcb/files/auth/s/sam",
         "min_change=1728000"},
        {"i",
         "Identity of a User",
         {"<Return>", "<Return>", "Sam Smith", "<F10>"}, // past the shell and the home action
         "/etc/passwd",
         "sam:x:2001:2001:Sam Smith:/home/sam:/bin/sh"},
        {"l",
         "Logins of a User",
         {"<Return>", "l"} /* the last field */,
         "/tcb/files/auth/s/sam",
         "locked=yes"},
        {"p",
         "Password Controls",
         {"n", "n", "n", "<Return>", "n", "<F10>"},
         "/tcb/files/auth/s/sam",
         "null_pw_ok=yes"},
        {"r",
         "Privileges and Authorizations of a User",
         {"o", "<F10>"}, // own kernel privileges: none
         "/tcb/files/auth/s/sam",
         "kernel_privs=0x10"},
    };
    start();
    t->send("sam");
    t->send_key("Return");
    for (const auto &c : cases) {
        t->send(c.aspect);
        ASSERT_TRUE(t->wait_for_text(c.title)) << t->dump();
        if (c.aspect == std::string("i"))
            through_groups();
        send_script(*t, c.keys);
        confirm(c.title);
        EXPECT_NE(host_file(c.file).find(c.written), std::string::npos)
            << c.title << ": " << c.written << " in\n"
            << host_file(c.file);
    }
    leave();
}

// The home actions of the identity screen, one after the other on sam's
// home: another path, a new home made there, moved, and a new path given
// up for the home the account has.
TEST_F(ExamineUser, TheHomeDirectoryIsKeptGivenANewPathMadeMovedOrSetBack) {
    struct {
        std::vector<std::string> keys; // from the home action on
        const char *home;              // in the password file afterwards
        const char *made, *gone;       // directories of the host
    } cases[] = {
        {{"n", "/home/other"}, "/home/other", nullptr, nullptr},
        {{"m", "/home/fresh"}, "/home/fresh", "/home/fresh", nullptr},
        {{"v", "/u/sam"}, "/u/sam", "/u/sam", "/home/fresh"},
        {{"n", "/home/other", "<Up>", "o"}, "/u/sam", nullptr, nullptr},
    };
    start();
    t->send("sam");
    t->send_key("Return");
    for (const auto &c : cases) {
        t->send("i");
        ASSERT_TRUE(t->wait_for_text("Identity of a User")) << t->dump();
        through_groups();
        t->send_key("Return"); // shell
        send_script(*t, c.keys);
        t->send_key("F10");
        confirm("Identity of a User");
        if (c.made) { // the start-up program ran
            ASSERT_TRUE(t->wait_for_text("Press <Return> to continue")) << t->dump();
            t->send("\r");
        }
        ASSERT_TRUE(t->wait_for_text("Examine or Change a User")) << t->dump();
        std::string passwd = host_file("/etc/passwd");
        EXPECT_NE(passwd.find(std::string(":") + c.home + ":"), std::string::npos) << c.home << "\n"
                                                                                   << passwd;
        if (c.made) {
            EXPECT_TRUE(std::filesystem::is_directory(sb.host(c.made))) << c.made;
        }
        if (c.gone) {
            EXPECT_FALSE(std::filesystem::exists(sb.host(c.gone))) << c.gone;
        }
    }
    leave();
}

TEST_F(ExamineUser, AMissingLoginGroupIsMadeWithTheAccountAsItsMember) {
    start();
    examine("sam", "i", "Identity of a User");
    t->send("staff");
    t->send_key("Return");
    ASSERT_TRUE(t->wait_for_text("Make a Group")) << t->dump();
    t->send("y");          // make it
    t->send_key("Return"); // with the next free gid
    ASSERT_TRUE(t->wait_for_gone("Make a Group")) << t->dump();
    EXPECT_NE(host_file("/etc/group").find("staff:*:2100:sam\n"), std::string::npos)
        << host_file("/etc/group");
    ASSERT_TRUE(t->wait_for_text("<ESC> to exit"));
    t->send_key("F10");
    confirm("Identity of a User");
    EXPECT_NE(host_file("/etc/passwd").find("sam:x:2001:2100:"), std::string::npos)
        << host_file("/etc/passwd");
    leave();
}

TEST_F(ExamineUser, ThePasswordProgramRunsAndAChangeCanBeForcedAfterIt) {
    start();
    examine("sam", "p", "Password Controls");
    // Every option its own, as the sample host has no defaults for them;
    // then run the password program and force a change at the next login.
    send_script(*t, {"y", "n", "n", "<Return>", "n", "c", "y"});
    confirm("Password Controls");
    answer_password_program(*t, "Password Controls");
    // The screen goes when the change is forced.
    ASSERT_TRUE(t->wait_for_gone("Password Controls")) << t->dump();
    const std::string entry = protected_entry("sam");
    EXPECT_NE(entry.find("last_change=0\n"), std::string::npos) << entry;
    EXPECT_EQ(entry.find("password=*\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("password="), std::string::npos) << entry;
    leave();
}

TEST_F(ExamineUser, AllowingAnEmptyPasswordAllowsItWhateverTheRequiredChoiceSays) {
    start();
    examine("sam", "p", "Password Controls");
    send_script(*t, {"y", "n", "n", "<Return>", "n", "a", "<F10>"});
    confirm("Password Controls");
    const std::string entry = protected_entry("sam");
    EXPECT_NE(entry.find("null_pw_ok=yes\n"), std::string::npos) << entry;
    EXPECT_EQ(entry.find("password="), std::string::npos) << entry;
    leave();
}

TEST_F(ExamineUser, UnlockingAnAccountLockedByTooManyTriesOnlyClearsTheCount) {
    sb.write_file(sb.host("/tcb/files/auth/s/sam"),
                  "[sam]\nuid=2001\npassword=*\ntype=0x20\nlast_change=" + std::to_string(time(nullptr)) +
                      "\nbad_logins=9\nmax_tries=3\nlocked=no\n");
    start();
    examine("sam", "l", "Logins of a User");
    EXPECT_TRUE(t->wait_for_text("Locked: too many unsuccessful logins"));
    send_script(*t, {"<Return>", "<Return>", "u"}); // past the account's own tries to the last field
    confirm("Logins of a User");
    const std::string entry = protected_entry("sam");
    EXPECT_EQ(entry.find("bad_logins="), std::string::npos) << entry;
    EXPECT_NE(entry.find("locked=no\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("max_tries=3\n"), std::string::npos) << entry;
    leave();
}

// A limit given as the keyword, shortened, is shown as the keyword itself
// once it is accepted.
TEST_F(ExamineUser, AnUnlimitedNumberOfTriesIsShownAsTheKeyword) {
    start();
    examine("sam", "l", "Logins of a User");
    send_script(*t, {"o", "inf", "<Return>"});
    EXPECT_TRUE(t->wait_until(
        [&] {
            std::istringstream rows(t->screen_text());
            for (std::string row; std::getline(rows, row);)
                if (row.find("Tries allowed:") != std::string::npos)
                    return row.find("Infinite") != std::string::npos;
            return false;
        },
        "the tries shown as the keyword"))
        << t->dump();
    leave();
}

TEST_F(ExamineUser, AnAuthorisationTheLoginGroupGivesCannotBeTakenAway) {
    // sam's login group is lp, the group of the lp authorisation.
    sb.add_group_line("lp:x:2500:");
    const std::string passwd = sb.host("/etc/passwd");
    std::string lines = sb.read_file(passwd);
    lines.replace(lines.find("sam:x:2001:2001:"), 16, "sam:x:2001:2500:");
    sb.write_file(passwd, lines);
    const std::string before = protected_entry("sam");
    start();
    examine("sam", "r", "Privileges and Authorizations of a User");
    send_script(*t, {"<Return>", "<Return>", "o", "<F10>"}); // own authorisations: none
    confirm_only();
    ASSERT_TRUE(t->wait_for_text("The account's primary group gives it this authoriz")) << t->dump();
    EXPECT_EQ(protected_entry("sam"), before);
    leave();
}
