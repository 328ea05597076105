// The rewrites of /etc/passwd and /etc/group: what they copy untouched, what
// they refuse, and that a refusal leaves the file as it was with no
// transition file behind.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "accounts/control_rules.h"
#include "accounts/group_membership.h"
#include "tests/accounts/account_update_fixture.h"

namespace {

// Holds the lines a rewrite could easily damage: a comment, a "+" entry, an empty line, a lone "-"
// and a last line without its newline.
const std::string odd_passwd = "# accounts of the sample host\n"
                               "root:x:0:0:root:/root:/bin/sh\n"
                               "+nisuser::::::\n"
                               "\n"
                               "sam:x:2001:2001:Sample User:/home/sam:/bin/sh\n"
                               "-\n"
                               "last:x:2002:2001:Last Line:/home/last:/bin/sh"; // no newline

} // namespace

TEST_F(AccountUpdateTest, PasswdLinesNotMeantToChangeAreCopiedByteForByte) {
    if (fresh())
        return;
    start();
    write("/etc/passwd", odd_passwd);
    load_current("sam");
    current_user->pw.gecos = "Sam Changed";
    EXPECT_EQ(update_passwd(current_user, "changed", buf, sizeof buf), nullptr) << buf;
    // The expected text is the original with one field replaced, so a change to any other byte,
    // even a newline added at the end, fails the comparison.
    std::string want = odd_passwd;
    want.replace(want.find("Sample User"), 11, "Sam Changed");
    EXPECT_EQ(read("/etc/passwd"), want);

    // An account added after a last line without a newline.
    user_free(current_user);
    new_account("ann", "3000");
    EXPECT_EQ(update_passwd(current_user, "added", buf, sizeof buf), nullptr) << buf;
    // The writer has to end the old last line before it appends. Without that newline the entries
    // of "last" and "ann" would run together into one line.
    EXPECT_EQ(read("/etc/passwd"), want + "\nann:x:3000:2001:New Account:/home/ann:/bin/sh\n");
    // The record now says that its passwd entry exists, so a later update would look for an entry
    // to replace instead of adding one.
    EXPECT_EQ(current_user->state, US_PASSWD);
    EXPECT_EQ(new_audit(), (std::vector<std::string>{"subsystem 0 sam: changed", "subsystem 0 ann: added"}));
}

TEST_F(AccountUpdateTest, PasswdClashesAndBadLinesLeaveTheFileAsItWas) {
    if (fresh())
        return;
    start();
    const std::string sam = "sam:x:2001:2001:Sample User:/home/sam:/bin/sh\n";
    // In the first column "dup", "bad" and "colon" are tags that pick the damage done below, and
    // an empty string leaves file and record alone. The first three cases differ in what clashes
    // with sam's entry: name and UID together, the name alone, or the UID alone, each with its own
    // message.
    struct {
        const char *passwd; // with "sam" as the sample has it
        const char *name, *uid;
        bool existing; // the record is sam's as read (state 3), else a new one
        const char *text;
    } cases[] = {
        {"", "sam", "2001", false, "The account is already in the password file"},
        {"", "sam", "3000", false, "Another account has the same name"},
        {"", "zed", "2001", false, "Another account has the same UID"},
        {"dup", "sam", nullptr, true, "The account is in the password file more than once"},
        {"bad", "sam", nullptr, true, "The password file has a bad line at line 2"},
        {"colon", "sam", nullptr, true, "A field of the account's entry holds a colon or a line break"},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.text);
        std::string passwd = "root:x:0:0:root:/root:/bin/sh\n" + sam;
        // The std::string makes this a comparison of text; two plain character pointers would be
        // compared by address.
        if (c.passwd == std::string("dup"))
            passwd += sam;
        if (c.passwd == std::string("bad"))
            passwd.insert(passwd.find("sam:"), "no colons here\n");
        write("/etc/passwd", passwd);
        if (c.existing) {
            load_current("sam");
            // Written out as it stands, this value would add two fields to the entry and shift the
            // home directory and shell.
            if (c.passwd == std::string("colon"))
                current_user->pw.gecos = "Sam:0:0";
        } else {
            // A record made before another administrator added the same
            // account: it still says neither entry exists.
            current_user = user_by_name(c.name);
            current_user->state = US_NONE;
            fill_identity(c.uid);
        }
        const char *got = update_passwd(current_user, "audit", buf, sizeof buf);
        ASSERT_NE(got, nullptr);
        EXPECT_STREQ(got, c.text);
        EXPECT_EQ(read("/etc/passwd"), passwd);
        EXPECT_FALSE(exists("/etc/passwd.new"));
        // A refusal is audited too, with the same text the caller gets. Only the newest record is
        // compared, since loading or filling the record may write others.
        EXPECT_EQ(new_audit().back(), std::string("security_failure 12 ") + c.name + ": " + c.text);
        user_free(current_user);
        current_user = nullptr;
    }
    // A record of a replaced entry that is no longer there.
    write("/etc/passwd", "root:x:0:0:root:/root:/bin/sh\n" + sam);
    // The record is read while sam is still in the file and the entry is removed afterwards, as if
    // someone else had deleted the account in between.
    load_current("sam");
    write("/etc/passwd", "root:x:0:0:root:/root:/bin/sh\n");
    EXPECT_STREQ(update_passwd(current_user, "audit", buf, sizeof buf),
                 "The account is missing from the password file");
}

TEST_F(AccountUpdateTest, GroupMembershipsChangeOnlyTheMemberListsThatMust) {
    if (fresh())
        return;
    start();
    // ann starts in staff, which is not wanted, and outside wheel and sample, which are. twin
    // shares GID 10 with wheel, and the comment, the "+" and the junk line must pass through
    // unchanged.
    const std::string before = "# groups\n"
                               "root:x:0:\n"
                               "+\n"
                               "staff::50:sam,ann\n"
                               "wheel::10:\n"
                               "sample:x:2001:sam\n"
                               "twin:x:10:\n"
                               "junk line\n";
    write("/etc/group", before);
    // ghost has no line in the file, and wheel is named twice to show that ann is still added to
    // it once.
    plist *wanted = names({"wheel", "sample", "ghost", "wheel"});
    EXPECT_EQ(update_group_members("ann", wanted, buf, sizeof buf), nullptr) << buf;
    plist_free(wanted);
    EXPECT_EQ(read("/etc/group"), "# groups\n"
                                  "root:x:0:\n"
                                  "+\n"
                                  "staff::50:sam\n"
                                  "wheel::10:ann\n"
                                  "sample:x:2001:sam,ann\n"
                                  "twin:x:10:\n"
                                  "junk line\n");
    EXPECT_FALSE(exists("/etc/group.new"));
    // The update succeeds in spite of both problems: the missing group and the shared GID are
    // recorded after the success, and wheel's is reported once although it was asked for twice.
    EXPECT_EQ(new_audit(), (std::vector<std::string>{
                               "subsystem 0 ann: Successful update of the group file",
                               "security_failure 13 ghost: group missing",
                               "security_failure 13 wheel: groups have same GID or name",
                           }));
    EXPECT_EQ(group_report({"ghost"}, {{"wheel", "twin"}}),
              "Groups missing from /etc/group:\n"
              "         ghost\n"
              "\n"
              "Groups whose name or GID is duplicated in /etc/group:\n"
              "         wheel            twin\n");
    EXPECT_EQ(group_report({}, {}), "");

    // Nothing to change: the file is not even replaced, and the transition
    // file that locked it is gone.
    struct stat old_st {
    }, new_st{};
    // The inode tells a replaced file from an untouched one: a new file moved into place would
    // have another number even if its text were the same.
    ASSERT_EQ(stat(sb->host("/etc/group").c_str(), &old_st), 0);
    wanted = names({"wheel", "sample"});
    EXPECT_EQ(update_group_members("ann", wanted, buf, sizeof buf), nullptr) << buf;
    plist_free(wanted);
    ASSERT_EQ(stat(sb->host("/etc/group").c_str(), &new_st), 0);
    EXPECT_EQ(old_st.st_ino, new_st.st_ino);
    EXPECT_FALSE(exists("/etc/group.new"));
    // ...so the next change is not locked out.
    EXPECT_EQ(update_group_members("ann", nullptr, buf, sizeof buf), nullptr) << buf;
    // A null list means no groups at all, so ann is gone from every member list.
    EXPECT_EQ(read("/etc/group").find("ann"), std::string::npos);
}

TEST_F(AccountUpdateTest, AddingAGroupRefusesClashesAndFieldBreakers) {
    if (fresh())
        return;
    start();
    const std::string before = read("/etc/group");
    plist *members = names({"sam", "ann"});
    // A group whose name and GID both match an existing line counts as success with nothing
    // written; a match in just one of them is a clash. The name "+x:*:0:evil" would otherwise be
    // read back as a group "+x" with GID 0 and a member "evil".
    struct {
        const char *name;
        gid_t gid;
        plist *members;
        const char *text; // null: success
        bool added;
    } cases[] = {
        {"sample", 2001, nullptr, nullptr, false},
        {"sample", 2002, nullptr, "Another group with the same name exists", false},
        {"other", 2001, nullptr, "Another group with the same GID exists", false},
        {"+x:*:0:evil", 2003, nullptr,
         "A group name or member name cannot be empty or hold a colon, a comma or a line break", false},
        {"staff", 2004, members, nullptr, true},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Read afresh for each case, because a case that adds a group changes what the next one
        // starts from.
        const std::string was = read("/etc/group");
        const char *got = add_group_entry(c.name, c.gid, c.members);
        // A null result becomes an empty string, so an unexpected error shows its text in the
        // failure.
        EXPECT_EQ(got ? std::string(got) : "", c.text ? c.text : "");
        EXPECT_EQ(read("/etc/group") != was, c.added);
        EXPECT_FALSE(exists("/etc/group.new"));
    }
    plist_free(members);
    // Of all the cases just staff left a trace, appended at the end with "*" as its password and
    // the members in the order given.
    EXPECT_EQ(read("/etc/group"), before + "staff:*:2004:sam,ann\n");
}

// Dropping an authorisation's group keeps the account out of the member
// list of its primary group.
TEST_F(AccountUpdateTest, DroppingAuthorisationGroupsLeavesThePrimaryGroupAlone) {
    if (fresh())
        return;
    start();
    // ann is put in both groups, while her primary group, sample with GID 2001, does not list her.
    write("/etc/group", read("/etc/group") + "audit:x:41:ann\nlp:x:42:ann\n");
    write("/etc/passwd", read("/etc/passwd") + "ann:x:3000:2001:Ann:/home/ann:/bin/sh\n");
    write("/tcb/files/auth/a/ann", "[ann]\nuid=3000\ntype=0x20\ncmd_auths=0x4\n", 0660);
    load_current("ann");
    EXPECT_EQ(drop_auth_groups(current_user, buf, sizeof buf), nullptr) << buf;
    const std::string group = read("/etc/group");
    // Rewriting the member lists must not add ann to sample on the ground that it is her primary
    // group.
    EXPECT_NE(group.find("sample:x:2001:sam\n"), std::string::npos) << group;
    EXPECT_NE(group.find("audit:x:41:\n"), std::string::npos) << group;
    // lp keeps ann while audit loses her, so the call does not simply strip her from each group
    // that lists her.
    EXPECT_NE(group.find("lp:x:42:ann\n"), std::string::npos) << group;
}
