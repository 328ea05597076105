// The home work at the end of the sequence: the login-shell installer with
// its arguments and modes, its failures, the site's scripts where the host
// has no installer, and the move of a home with its temporary lock.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "tests/accounts/account_update_fixture.h"

namespace {

mode_t mode_of(const std::string &path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

} // namespace

TEST_F(AccountUpdateTest, ANewHomeGetsTheStartUpFilesOfTheShellClass) {
    if (fresh())
        return;
    start();
    struct {
        const char *name, *uid, *shell;
        const char *args; // what useshell was given after "-t <fd>"
        mode_t home_mode;
    } cases[] = {
        // The class's own modes; then, for a shell of no class, the mode
        // of the home's base in the home-path list.
        {"ann", "3000", "sh",
         "arg=-c\targ=--\targ=sh\targ=ann\targ=2001\targ=/home/ann\targ=755\targ=600\targ=644\t", 0755},
        {"bob", "3001", "/bin/sh",
         "arg=-c\targ=--\targ=-u\targ=bob\targ=2001\targ=/home/bob\targ=755\targ=600\targ=600\t", 0755},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.name);
        new_account(c.name, c.uid);
        current_user->pw.shell = c.shell;
        EXPECT_EQ(
            write_current_user(required_for_current_user() | UF_MAKE_HOME, nullptr, nullptr, buf, sizeof buf),
            nullptr)
            << buf;
        EXPECT_EQ(mode_of(sb->host(std::string("/home/") + c.name)), c.home_mode);
        EXPECT_TRUE(exists(std::string("/home/") + c.name + "/.profile"));
        const std::string log = read("/var/platform/commands.log");
        EXPECT_NE(log.find(c.args), std::string::npos) << log;
        user_free(current_user);
        current_user = nullptr;
    }
    EXPECT_EQ(mode_of(sb->host("/home/ann/.profile")), 0644u);
}

TEST_F(AccountUpdateTest, AFailingOrAlteredInstallerIsReportedAfterTheStoresAreWritten) {
    if (fresh())
        return;
    start();
    const std::string installer = read("/tcb/lib/useshell");
    struct {
        const char *script;
        mode_t mode;
        const char *text;
        const char *audit; // the last audit record, or null
    } cases[] = {
        {"#!/bin/sh\nexit 3\n", 0755, "The program reported a failure", nullptr},
        {nullptr, 0777, "The shell start-up program fails its integrity check: /tcb/lib/useshell",
         "lax_file  /tcb/lib/useshell: Install shell start-up files"},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.text);
        write("/tcb/lib/useshell", c.script ? c.script : installer, 0755);
        chmod(sb->host("/tcb/lib/useshell").c_str(), c.mode);
        new_account("ann", "3000");
        const char *got =
            write_current_user(required_for_current_user() | UF_MAKE_HOME, nullptr, nullptr, buf, sizeof buf);
        ASSERT_NE(got, nullptr);
        EXPECT_NE(std::string(got).find(c.text), std::string::npos) << got;
        if (c.audit) {
            EXPECT_EQ(new_audit().back(), c.audit);
        }
        // Every store was written before the home: a retry has only the
        // home left to do.
        EXPECT_EQ(current_user->state, US_EXISTS);
        EXPECT_EQ(required_for_current_user(), 0);
        EXPECT_FALSE(exists("/home/ann"));
        user_free(current_user);
        current_user = nullptr;
        write("/etc/passwd", read("/etc/passwd").substr(0, read("/etc/passwd").find("ann:")));
        std::remove(sb->host("/tcb/files/auth/a/ann").c_str());
    }
}

// Without an installer (and a host that may run so), the site's scripts do
// the work, but only scripts nobody else could have changed.
TEST_F(AccountUpdateTest, TheSiteScriptsRunOnlyWhenOnlyRootOrTheBuilderCouldChangeThem) {
    if (fresh())
        return;
    start();
    set_faketcb();
    std::remove(sb->host("/tcb/lib/useshell").c_str());
    new_account("ann", "3000");
    current_user->pw.shell = "sh";
    chmod(sb->host("/usr/lib/mkuser/sh").c_str(), 0775);
    const char *got =
        write_current_user(required_for_current_user() | UF_MAKE_HOME, nullptr, nullptr, buf, sizeof buf);
    ASSERT_NE(got, nullptr);
    EXPECT_STREQ(got, "The shell start-up program fails its integrity check: /usr/lib/mkuser/sh/mkuser.init");
    EXPECT_EQ(new_audit().back(), "lax_file  /usr/lib/mkuser/sh/mkuser.init: Install shell start-up files");
    EXPECT_FALSE(exists("/home/ann"));

    chmod(sb->host("/usr/lib/mkuser/sh").c_str(), 0755);
    EXPECT_EQ(install_shell_files(current_user, shell_lookup("sh"), buf, sizeof buf), nullptr) << buf;
    EXPECT_EQ(mode_of(sb->host("/home/ann")), 0755u);
    EXPECT_TRUE(exists("/home/ann/.profile"));
    EXPECT_TRUE(exists("/usr/spool/mail/ann"));
}

// The account is locked while its home moves, unless it already was, and
// ends as it was.
TEST_F(AccountUpdateTest, MovingAHomeLocksTheAccountOnlyForTheMove) {
    if (fresh())
        return;
    start();
    if (chown(sb->host("/home/sam").c_str(), 2001, 2001) != 0)
        GTEST_SKIP() << "the home must belong to the account, which needs root";
    struct {
        bool locked_before;
        const char *to;
        std::vector<std::string> audit;
    } cases[] = {
        {false,
         "/home/sam2",
         {"subsystem 0 sam: Account locked while its home directory moves",
          "subsystem 0 sam: Account unlocked after its home directory moved"}},
        {true, "/home/sam3", {}},
    };
    std::string from = "/home/sam";
    // The temporary lock cannot be written: nothing moves, and the record
    // does not keep a lock the entry never got.
    load_current("sam");
    const std::string entry = read("/tcb/files/auth/s/sam");
    write("/tcb/files/auth/s/sam", entry + "not a field\n", 0660);
    current_user->pw.home = "/home/sam2";
    EXPECT_STREQ(move_home(&current_user, from.c_str(), buf, sizeof buf),
                 "Cannot update the protected password entry: sam");
    EXPECT_FALSE(current_user->prpw.own.locked);
    EXPECT_TRUE(exists(from));
    write("/tcb/files/auth/s/sam", entry, 0660);
    user_free(current_user);
    current_user = nullptr;
    for (auto &c : cases) {
        SCOPED_TRACE(c.to);
        load_current("sam");
        if (c.locked_before) {
            current_user->prpw.own.locked = true;
            current_user->prpw.own_flags.w2 |= PW2_LOCK;
            ASSERT_EQ(update_prpw(current_user, "lock", buf, sizeof buf), nullptr);
        }
        new_audit();
        current_user->pw.home = c.to;
        EXPECT_EQ(write_current_user(UF_PASSWD | UF_MOVE_HOME, nullptr, from.c_str(), buf, sizeof buf),
                  nullptr)
            << buf;
        EXPECT_FALSE(exists(from));
        EXPECT_TRUE(exists(c.to));
        auto audit = new_audit();
        ASSERT_FALSE(audit.empty());
        audit.erase(audit.begin()); // the password file's record
        EXPECT_EQ(audit, c.audit);
        EXPECT_EQ(current_user->pw.home, c.to);
        EXPECT_EQ(current_user->prpw.own.locked, c.locked_before);
        EXPECT_NE(read("/tcb/files/auth/s/sam").find(c.locked_before ? "locked=yes" : "locked=no"),
                  std::string::npos);
        from = c.to;
        user_free(current_user);
        current_user = nullptr;
    }
}
