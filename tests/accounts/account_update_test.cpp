// The account update sequence over a sample host: each starting state of the
// record with every store read back afterwards, the checks that refuse
// before anything is written, and a failure at each store.
#include "accounts/account_update.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/accounts/account_update_fixture.h"

// Drives write_current_user over a sandboxed host and judges it by the files, the message and the
// audit records it leaves. A test returns at once when fresh() answers true and otherwise calls
// start(), since current_user and the shell-class cache belong to the whole process. It then fills
// current_user with new_account or load_current, lets required_for_current_user derive the flags
// from the record's state, and reads the stores back. Tables free and clear current_user at the
// end of a row, and new_audit moves a cursor, so each call returns only later records.
TEST_F(AccountUpdateTest, ANewAccountGetsEveryStoreAndNothingInItsHome) {
    if (fresh())
        return;
    start();
    const std::string passwd = read("/etc/passwd"), group = read("/etc/group");
    new_account("ann", "3000");
    EXPECT_EQ(required_for_current_user(), UF_NEW_ENTRIES);
    plist *groups = names({"sample"});
    EXPECT_EQ(write_current_user(required_for_current_user(), groups, nullptr, buf, sizeof buf), nullptr)
        << buf;
    // The caller still owns the list after the write; the failure test passes the same list to two
    // calls.
    plist_free(groups);

    EXPECT_EQ(current_user->state, US_EXISTS);
    EXPECT_EQ(read("/etc/passwd"), passwd + "ann:x:3000:2001:New Account:/home/ann:/bin/sh\n");
    EXPECT_EQ(read("/etc/group"), "root:x:0:\nsample:x:2001:sam,ann\n");
    EXPECT_NE(group, read("/etc/group"));
    // An entry lives under the first letter of its name, here a/ann. Its lines are looked for one
    // by one, so their order is free; type=0x20 is the bit 1u << 5 from fill_identity.
    const std::string prpw = read("/tcb/files/auth/a/ann");
    for (const char *line : {"[ann]\n", "uid=3000\n", "password=*\n", "type=0x20\n", "pw_changer=3000\n",
                             "last_change=0\n", "locked=no\n"})
        EXPECT_NE(prpw.find(line), std::string::npos) << line << " in\n" << prpw;
    EXPECT_NE(read("/tcb/files/subsys/auth").find("[ann]\ndefault=yes\n"), std::string::npos);
    EXPECT_FALSE(exists("/home/ann"));
    // A transition file left behind would act as a lock: the failure test shows that an existing
    // /etc/passwd.new or /etc/group.new makes the next write fail.
    EXPECT_FALSE(exists("/etc/passwd.new") || exists("/etc/group.new"));
    EXPECT_EQ(new_audit(), (std::vector<std::string>{
                               "subsystem 0 ann: Create password file entry",
                               "subsystem 0 ann: Create protected password entry",
                               "subsystem 0 ann: Successful update of the group file",
                               "subsystem 0 ann: Create subsystem authorizations",
                           }));
}

// From each state the sequence writes what is missing and only that.
TEST_F(AccountUpdateTest, EachStartingStateWritesWhatIsMissing) {
    if (fresh())
        return;
    start();
    // A null file field says only that the row adds nothing: sam is already on the sample host, so
    // nothing is required for him and UF_PASSWD has to be asked for.
    struct {
        const char *name;
        const char *passwd_line; // in /etc/passwd before, or null
        const char *prpw;        // the protected entry before, or null
        int extra_flags;
        int required;
        bool passwd_written, prpw_written;
    } cases[] = {
        {"bob", "bob:x:3001:2001:New Account:/home/bob:/bin/sh", nullptr, 0, UF_NEW_PRPW, false, true},
        {"carl", nullptr, "[carl]\nuid=3002\ntype=0x20\npassword=*\n", 0, UF_NEW_PASSWD | UF_NEW_GROUPS, true,
         false},
        {"sam", nullptr, nullptr, UF_PASSWD, 0, true, false},
    };
    const std::string root_line = read("/etc/passwd").substr(0, read("/etc/passwd").find('\n') + 1);
    for (auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The files are prepared before load_current, which takes the record's state from them.
        // The snapshots come after that, so a later difference is the work of the sequence.
        if (c.passwd_line)
            write("/etc/passwd", read("/etc/passwd") + c.passwd_line + "\n");
        if (c.prpw)
            write(std::string("/tcb/files/auth/") + c.name[0] + "/" + c.name, c.prpw, 0660);
        const std::string passwd = read("/etc/passwd");
        const std::string prpw_path = std::string("/tcb/files/auth/") + c.name[0] + "/" + c.name;
        const std::string prpw = exists(prpw_path) ? read(prpw_path) : "";
        load_current(c.name);
        // Only carl gets here: he has no password line, so his identity has to be filled in, with
        // the uid 3002 of his protected entry.
        if (!c.passwd_line && c.prpw)
            fill_identity("3002");
        current_user->prpw.own.type = 1u << 5;
        current_user->prpw.own_flags.w1 |= PW1_TYPE;
        // A marker for the password file: the last check finds it in the lines of carl and sam,
        // while bob keeps New Account because his line was not written.
        current_user->pw.gecos = "Changed";
        ASSERT_EQ(required_for_current_user(), c.required);
        plist *groups = names({"sample"});
        EXPECT_EQ(
            write_current_user(required_for_current_user() | c.extra_flags, groups, nullptr, buf, sizeof buf),
            nullptr)
            << buf;
        plist_free(groups);
        EXPECT_EQ(current_user->state, US_EXISTS);
        EXPECT_EQ(read("/etc/passwd") != passwd, c.passwd_written);
        if (c.passwd_written) {
            EXPECT_NE(read("/etc/passwd").find(std::string(c.name) + ":x:"), std::string::npos);
        }
        EXPECT_EQ(read(prpw_path) != prpw, c.prpw_written);
        if (c.prpw_written) {
            EXPECT_NE(read(prpw_path).find("password=*\n"), std::string::npos);
        }
        // Only the record is dropped. The files carry over to the next row, so the last check sees
        // all three accounts in one /etc/passwd.
        user_free(current_user);
        current_user = nullptr;
    }
    // sam's line was replaced where it stood; the others were added after it.
    EXPECT_EQ(read("/etc/passwd"), root_line + "sam:x:2001:2001:Changed:/home/sam:/bin/sh\n"
                                               "bob:x:3001:2001:New Account:/home/bob:/bin/sh\n"
                                               "carl:x:3002:2001:Changed:/home/carl:/bin/sh\n");
}

// Each row starts from a valid general user (type 1u << 5) and changes the type, the owner or the
// uid, so that the message shows which rule refused.
TEST_F(AccountUpdateTest, TheUserTypeAndOwnerMustAgreeBeforeAnythingIsWritten) {
    if (fresh())
        return;
    start();
    struct {
        const char *uid; // null: uid 0, which no screen gives out
        uint32_t type;   // 0: none given
        const char *owner;
        const char *refusal;
    } cases[] = {
        {"3000", 0, nullptr, "The account has no user type"},
        {"3000", 1u << 5, "root", "A general user is accountable alone and may have no owner"},
        {"3000", 1u << 0, "root", "Only the account with UID 0 may have the type root"},
        {"3000", 1u << 1, nullptr, "An account of this type must have an owner"},
        {"3000", 1u << 6, nullptr, "The type of a retired account cannot be changed"},
        {"3000", 1u << 7, nullptr, "No such user type"},
        {nullptr, 1u << 5, nullptr, "The account with UID 0 must have the type root"},
    };
    const std::string passwd = read("/etc/passwd"), group = read("/etc/group");
    for (auto &c : cases) {
        SCOPED_TRACE(c.refusal);
        // The same name serves every row because a refused account is in no store; new_account
        // asserts US_NONE and would stop the test if an earlier row had been written.
        new_account("ann", "3000");
        if (!c.uid)
            current_user->uid = 0;
        current_user->prpw.own.type = c.type;
        // Clearing PW1_TYPE makes the type one that was not given, where the flag with a zero
        // would mean a type given as 0.
        if (!c.type)
            current_user->prpw.own_flags.w1 &= ~PW1_TYPE;
        if (c.owner) {
            current_user->prpw.own.owner = c.owner;
            current_user->prpw.own_flags.w1 |= PW1_OWNER;
        }
        const char *got = write_current_user(required_for_current_user(), nullptr, nullptr, buf, sizeof buf);
        ASSERT_NE(got, nullptr);
        EXPECT_STREQ(got, c.refusal);
        EXPECT_EQ(current_user->state, US_NONE);
        user_free(current_user);
        current_user = nullptr;
    }
    EXPECT_EQ(read("/etc/passwd"), passwd);
    EXPECT_EQ(read("/etc/group"), group);
    EXPECT_FALSE(exists("/tcb/files/auth/a/ann"));
    EXPECT_EQ(new_audit(), std::vector<std::string>{});
}

// A shell class in the shell field stands for the class's shell; a failure
// before /etc/passwd is written puts the class back for the retry.
TEST_F(AccountUpdateTest, AShellClassBecomesItsShellAndComesBackOnAnEarlyFailure) {
    if (fresh())
        return;
    start();
    write("/usr/lib/mkuser/none/mkuser.defs", "DESCRIPTION=No shell\n");
    write("/usr/lib/mkuser/none/mkuser.init", read("/usr/lib/mkuser/unknown.init"), 0755);
    shell_cache_release();
    new_account("ann", "3000");
    current_user->pw.shell = "sh";
    // A home that is not an absolute path makes the write fail early; the shell field must then
    // hold the class name sh, not the path of its shell.
    current_user->pw.home = "relative";
    ASSERT_NE(write_current_user(required_for_current_user(), nullptr, nullptr, buf, sizeof buf), nullptr);
    EXPECT_EQ(current_user->pw.shell, "sh");

    current_user->pw.home = "/home/ann";
    current_user->pw.shell = "none";
    EXPECT_EQ(write_current_user(required_for_current_user(), nullptr, nullptr, buf, sizeof buf), nullptr)
        << buf;
    // The class none names no shell, so the field ends up empty and the password line ends in the
    // colon after the home.
    EXPECT_EQ(current_user->pw.shell, "");
    EXPECT_NE(read("/etc/passwd").find("ann:x:3000:2001:New Account:/home/ann:\n"), std::string::npos);
}

// A failure at each store: its text, its audit record, and no store half
// written; a retry then writes only what is still missing.
TEST_F(AccountUpdateTest, AFailureAtEachStoreLeavesTheOthersWholeAndTheRetryFinishes) {
    if (fresh())
        return;
    start();
    struct injection {
        const char *what;
        void (*inject)(AccountUpdateTest &);
        void (*mend)(AccountUpdateTest &);
        // Null where the text is not compared; the audit field then stops after the account name
        // and matches as a prefix.
        const char *text;
        const char *audit;     // the failure's audit record
        int state_after;       // the record's state after the failure
        bool passwd_unchanged; // /etc/passwd as before the attempt
        // Another writer's transition file is its lock, never ours to remove.
        const char *group_new_left = "";
    };
    // The rows show the order of the sequence through state_after. The entry's directory and
    // /etc/passwd come first (US_NONE, password file unchanged), then the protected entry
    // (US_PASSWD, line already added), then the group file (US_EXISTS, both entries in place).
    const injection cases[] = {
        {"the auth directory cannot be made",
         [](AccountUpdateTest &t) {
             // Moved aside, not deleted, so that mending brings back the sample accounts' entries.
             // With the parent gone, making /tcb/files/auth/a fails.
             std::rename(t.sb->host("/tcb/files/auth").c_str(), t.sb->host("/tcb/files/auth.saved").c_str());
         },
         [](AccountUpdateTest &t) {
             std::rename(t.sb->host("/tcb/files/auth.saved").c_str(), t.sb->host("/tcb/files/auth").c_str());
         },
         "Cannot make the directory - No such file or directory: /tcb/files/auth/a",
         "no_resource 2 /tcb/files/auth/a: Cannot make the directory - No such file or directory: "
         "/tcb/files/auth/a",
         US_NONE, true},
        {"another writer holds /etc/passwd",
         [](AccountUpdateTest &t) { t.write("/etc/passwd.new", "half\n"); },
         [](AccountUpdateTest &t) { std::remove(t.sb->host("/etc/passwd.new").c_str()); }, nullptr,
         "security_failure 12 ann: ", US_NONE, true},
        {"another writer holds /etc/group", [](AccountUpdateTest &t) { t.write("/etc/group.new", "half\n"); },
         [](AccountUpdateTest &t) { std::remove(t.sb->host("/etc/group.new").c_str()); }, nullptr,
         "security_failure 13 ann: ", US_EXISTS, false, "half\n"},
        {"the protected entry cannot be written",
         [](AccountUpdateTest &t) { t.write("/tcb/files/auth/a/ann", "[ann]\nbroken line\n", 0660); },
         [](AccountUpdateTest &t) { std::remove(t.sb->host("/tcb/files/auth/a/ann").c_str()); },
         "Cannot update the protected password entry: ann",
         "security_failure 14 ann: Cannot update the protected password entry: ann", US_PASSWD, false},
        {"/etc/group cannot be replaced",
         [](AccountUpdateTest &t) {
             // The file has to go first so that a directory can take its name. With a file inside,
             // that directory can be neither unlinked nor replaced by renaming a file over it.
             std::remove(t.sb->host("/etc/group.old").c_str());
             t.write("/etc/group.old/keep", "");
         },
         [](AccountUpdateTest &t) { std::system(("rm -rf '" + t.sb->host("/etc/group.old") + "'").c_str()); },
         "Cannot replace /etc/group", "security_failure 13 ann: Cannot replace /etc/group", US_EXISTS, false},
    };
    const std::string sample_passwd = read("/etc/passwd");
    for (const injection &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string passwd = read("/etc/passwd"), group = read("/etc/group");
        // The fault is in place before the record is loaded, so new_account also asserts that the
        // account still counts as US_NONE, even beside a broken protected entry.
        c.inject(*this);
        new_account("ann", "3000");
        plist *groups = names({"sample"});
        const char *got = write_current_user(required_for_current_user(), groups, nullptr, buf, sizeof buf);
        ASSERT_NE(got, nullptr);
        if (c.text) {
            EXPECT_STREQ(got, c.text);
        }
        auto audit = new_audit();
        ASSERT_FALSE(audit.empty());
        // Steps that succeeded before the failure have records of their own, so only the last one
        // is compared. Searching with rfind at position 0 is a prefix test.
        EXPECT_EQ(audit.back().rfind(c.audit, 0), 0u) << audit.back();
        EXPECT_EQ(current_user->state, c.state_after);
        EXPECT_EQ(read("/etc/passwd") == passwd, c.passwd_unchanged);
        EXPECT_EQ(read("/etc/group"), group);
        EXPECT_EQ(exists("/etc/group.new") ? read("/etc/group.new") : "", c.group_new_left);

        // Mended, the retry finishes from where the record stands (the
        // screen asks for the group list again): the password file gets
        // the account once.
        c.mend(*this);
        // The required flags follow from the state the failure left. After a group failure that is
        // US_EXISTS, for which nothing is required, so without UF_GROUPS ann would not join
        // sample.
        EXPECT_EQ(
            write_current_user(required_for_current_user() | UF_GROUPS, groups, nullptr, buf, sizeof buf),
            nullptr)
            << buf;
        plist_free(groups);
        EXPECT_EQ(current_user->state, US_EXISTS);
        EXPECT_EQ(read("/etc/passwd"), sample_passwd + "ann:x:3000:2001:New Account:/home/ann:/bin/sh\n");
        EXPECT_EQ(read("/etc/group"), "root:x:0:\nsample:x:2001:sam,ann\n");
        EXPECT_NE(read("/tcb/files/auth/a/ann").find("uid=3000\n"), std::string::npos);
        // Drops the retry's records, which could otherwise satisfy the next row's check that its
        // audit is not empty.
        new_audit();

        // Back to the sample host for the next case.
        user_free(current_user);
        current_user = nullptr;
        write("/etc/passwd", sample_passwd);
        write("/etc/group", group);
        // With the entry still there, the next new_account would not find US_NONE.
        std::remove(sb->host("/tcb/files/auth/a/ann").c_str());
    }
}
