// The identity rules over a small host: user and group names with the
// verdict each check list gives and the audit records of existing accounts
// with bad names; uid and gid ranges, free ids and the search for the next
// one; home paths; nice values, comments and user types.
#include "accounts/identity_rules.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "accounts/account_defaults.h"
#include "seclayer/account_state.h"
#include "seclayer/creation_caches.h"
#include "tests/accounts/auth_messages.h"
#include "tests/platform/host_root.h"

namespace {

// Each test gets a fresh host root whose passwd, group, protected and defaults files feed the
// rules under test. SetUp writes those files and then reads the defaults, and a test that needs
// other limits calls defaults() again before it judges anything. The checks answer with a record,
// an id or a message text, and the message usually lands in the shared buf. Audit records go to a
// log file under the same root, where the tests look for them.
class IdentityRules : public ::testing::Test {
  protected:
    // The accounts leave deliberate gaps and overlaps: uid 202 is absent from passwd, gid 102 is
    // bob's primary group but has no line in the group file, and uid 70000 lies above the highest
    // id accepted, 60000. Changing an id here changes the results of the searches for free ids.
    void SetUp() override {
        load_auth_messages();
        root.write("/var/platform/audit.log", "");
        root.write("/etc/passwd", "root:x:0:0:Super User:/root:/bin/sh\n"
                                  "alice:x:200:100:Alice:/home/alice:/bin/sh\n"
                                  "bob:x:201:102:Bob:/home/bob:/bin/sh\n"
                                  "Zed:x:203:100:Zed:/home/zed:/bin/sh\n"
                                  "big:x:70000:70000:Big:/home/big:/bin/sh\n");
        root.write("/etc/group", "users:x:100:\nstaff:x:101:alice\nlongergroupname:x:150:\n");
        root.write("/etc/auth/system/default", "[default]\ntype=0x20\n");
        protected_entry("alice", "uid=200\ntype=0x20\n");
        protected_entry("bob", "uid=201\ntype=0x20\n");
        protected_entry("Zed", "uid=203\ntype=0x20\n");
        // dave exists only in the protected database, with uid 202.
        protected_entry("dave", "uid=202\ntype=0x20\n");
        defaults("");
    }
    // The entry lies in a directory named after the first letter, so "alice" goes to
    // /tcb/files/auth/a/alice, under a heading with the full name. The name must not be empty.
    void protected_entry(const std::string &name, const std::string &fields) {
        root.write("/tcb/files/auth/" + name.substr(0, 1) + "/" + name, "[" + name + "]\n" + fields);
    }
    // The file is replaced as a whole and read again at once. Each call must therefore name every
    // setting that is still wanted, since those of the call before are no longer in the file.
    void defaults(const std::string &file) {
        root.write("/etc/default/vorden", file);
        read_account_defaults();
    }
    std::string audit_log() { return root.read("/var/platform/audit.log"); }
    HostRoot root;
    char buf[1024] = {};
};

// Puts the whole verdict on one line, so a case can look for its text without knowing whether it
// came as heading or reason: heading "H" with reasons "a" and "b" gives "H|a|b".
std::string joined(const name_verdict &v) {
    std::string all = v.heading;
    for (const auto &r : v.reasons)
        all += "|" + r;
    return all;
}

} // namespace

// The same name can pass one check list and fail another: "alice" passes as an existing user and
// is refused as a new one, and "ghost" the other way round. The table ties each name to its list
// for that reason.
TEST_F(IdentityRules, UserNamesGetTheVerdictOfTheirCheckList) {
    struct {
        const char *name;
        const user_check_fn *checks;
        bool passes;       // a record comes back
        const char *title; // null: no box
        const char *shown; // in the heading or a reason
    } cases[] = {
        {"", ue_name_checks, false, nullptr, "Please enter a user name"},
        {"bad:name", ue_name_checks, false, "Error", "Impossible user name: bad:name"},
        {"toolongname", ue_name_checks, false, "Error", "Impossible user name"},
        {"alice", ue_name_checks, true, nullptr, ""},
        {"ghost", ue_name_checks, false, "Error", "User name refused: ghost"},
        {"alice", uc_name_checks, false, "Error", "User name refused: alice"},
        {"ghost", uc_name_checks, true, nullptr, ""},
        // Only in the protected database: a caution, and the record.
        {"dave", owner_name_checks, true, "Warning", "Please note about user name: dave"},
        {"root", ur_name_checks, false, "Error", "superuser's UID"},
        {"alice", ur_name_checks, true, nullptr, ""},
        // A new name that breaks the rules is refused with the rule's text.
        {"Newbie", uc_name_checks, false, "Error", "breaks the rules for user names"},
    };
    for (auto &c : cases) {
        name_verdict v;
        // A record comes back exactly when the name is not refused, even if a warning is shown.
        // "dave" gives both a title and a record, so the title alone doesn't tell a refusal from a
        // caution.
        user_rec *rec = judge_user_name(c.name, nullptr, c.checks, v);
        EXPECT_EQ(rec != nullptr, c.passes) << c.name;
        EXPECT_EQ(v.refused, !c.passes) << c.name;
        if (c.title) {
            ASSERT_NE(v.title, nullptr) << c.name;
            EXPECT_NE(std::string(v.title).find(c.title), std::string::npos) << v.title;
        } else {
            EXPECT_EQ(v.title, nullptr) << c.name << ": " << joined(v);
        }
        EXPECT_NE(joined(v).find(c.shown), std::string::npos) << c.name << ": " << joined(v);
        // Refused cases reach this with a null record, so user_free has to accept null here.
        user_free(rec);
    }
    // A name of one blank counts as no name, and the prompt handed in replaces the usual "Please
    // enter a user name" as the heading.
    name_verdict v;
    EXPECT_EQ(judge_user_name(" ", "Whose account?", ue_name_checks, v), nullptr);
    EXPECT_EQ(v.heading, "Whose account?");
}

// The capital letter in "Zed" breaks two rules at once, the one for the first letter and the one
// for the letters allowed. An account that already exists must stay usable, so the faults go to
// the audit log and the record is still returned.
TEST_F(IdentityRules, AnExistingAccountWithABadNameIsAuditedYetPasses) {
    name_verdict v;
    user_rec *rec = judge_user_name("Zed", nullptr, ue_name_checks, v);
    ASSERT_NE(rec, nullptr);
    EXPECT_FALSE(v.refused);
    user_free(rec);
    std::string log = audit_log();
    EXPECT_NE(log.find("code=12"), std::string::npos) << log;
    EXPECT_NE(log.find("object=Zed"), std::string::npos) << log;
    // One record for each rule the name breaks: "Zed" breaks two.
    EXPECT_NE(log.find("must start with a lower-case letter"), std::string::npos) << log;
    EXPECT_NE(log.find("only lower-case letters and digits"), std::string::npos) << log;
    // The general sentence about an existing account must stay out of the log; the records carry
    // the text of the rule that was broken.
    EXPECT_EQ(log.find("The existing account has a name"), std::string::npos) << log;

    // A new name with the same fault is refused and leaves no record.
    root.write("/var/platform/audit.log", "");
    EXPECT_EQ(judge_user_name("Yan", nullptr, uc_name_checks, v), nullptr);
    EXPECT_EQ(audit_log(), "");
}

// A comma or colon in a group name would split the line in the group file, so "+x:*:0:evil" is
// refused although a plain "+" passes. The limits of 3 and 16 let both long names through in the
// table; the lower limit comes afterwards.
TEST_F(IdentityRules, GroupNamesNeverCarryFieldSeparators) {
    defaults("MIN_GROUP_NAME=3\nMAX_GROUP_NAME=16\n");
    struct {
        const char *name;
        const group_check_fn *checks;
        bool passes;
        long gid;
        const char *shown;
    } cases[] = {
        {"", existing_group_checks, false, -1, "Please enter a group name"},
        {"staff", existing_group_checks, true, 101, ""},
        {"nosuch", existing_group_checks, false, -1, "There is no such group"},
        {"nosuch", new_group_checks, true, -1, ""},
        {"a,b", new_group_checks, false, -1, "Impossible group name"},
        {"+x:*:0:evil", new_group_checks, false, -1, "Impossible group name"},
        {"-a,b", new_group_checks, false, -1, "Impossible group name"},
        // An NIS entry skips the name rules, not the separators.
        {"+", new_group_checks, true, -1, ""},
        {"newgroupname1", new_group_checks, true, -1, ""},
        {"longergroupname", existing_group_checks, true, 150, ""},
    };
    for (auto &c : cases) {
        name_verdict v;
        group_record *rec = judge_group_name(c.name, nullptr, c.checks, v);
        EXPECT_EQ(rec != nullptr, c.passes) << c.name << ": " << joined(v);
        if (rec) {
            // The cast through int turns the unsigned unknown gid into -1, which the table can
            // hold. Cast straight to a 64-bit long it would be 4294967295 and match nothing.
            EXPECT_EQ(static_cast<long>(static_cast<int>(rec->gid)), c.gid) << c.name;
        }
        EXPECT_NE(joined(v).find(c.shown), std::string::npos) << c.name << ": " << joined(v);
        group_free(rec);
    }

    // With the configured longest name of 8, a new longer group is refused,
    // while an existing one keeps the name it has.
    defaults("MIN_GROUP_NAME=3\nMAX_GROUP_NAME=8\n");
    // "newgroupname1" has 13 characters and "longergroupname" 15, so both exceed 8 and only the
    // check list makes the difference. The existing group passes but leaves a record with code 13.
    name_verdict v;
    EXPECT_EQ(judge_group_name("newgroupname1", nullptr, new_group_checks, v), nullptr);
    group_record *existing = judge_group_name("longergroupname", nullptr, existing_group_checks, v);
    EXPECT_NE(existing, nullptr) << joined(v);
    group_free(existing);
    EXPECT_NE(audit_log().find("code=13"), std::string::npos);
}

// The lowest id depends on both the mode and the kind of id: 0 is refused as a uid but accepted as
// a gid in ID_ANY and ID_ADMIN. The cases sit on the edges, such as 199 and 200 for a suggested
// uid, and 60000 and 60001 for any id. Blanks around a number are ignored.
TEST_F(IdentityRules, IdsAreParsedInTheRangeOfTheirMode) {
    struct {
        const char *text;
        int mode;
        bool user;
        long expect; // -1: refused
    } cases[] = {
        {"0", ID_ANY, true, -1},         {"1", ID_ANY, true, 1},          {"60000", ID_ANY, true, 60000},
        {"60001", ID_ANY, true, -1},     {"199", ID_SUGGESTED, true, -1}, {"200", ID_SUGGESTED, true, 200},
        {"0", ID_ADMIN, true, -1},       {" 42 ", ID_ADMIN, true, 42},    {"x", ID_ADMIN, true, -1},
        {"0", ID_ADMIN, false, 0},       {"0", ID_ANY, false, 0},         {"99", ID_SUGGESTED, false, -1},
        {"60000", ID_ANY, false, 60000}, {"60001", ID_ANY, false, -1},
    };
    for (auto &c : cases) {
        // Emptied for each case, so a message left by an earlier refusal can't satisfy the check
        // below.
        buf[0] = 0;
        long got =
            c.user ? static_cast<long>(static_cast<int>(str_to_user_id(c.text, c.mode, buf, sizeof buf)))
                   : static_cast<long>(static_cast<int>(str_to_group_id(c.text, c.mode, buf, sizeof buf)));
        EXPECT_EQ(got, c.expect) << c.text << " mode " << c.mode;
        if (c.expect < 0) {
            EXPECT_NE(std::string(buf).find("is a number from"), std::string::npos) << buf;
        }
    }
    // Only the message matters here: 5 lies below the suggested minimum of 200, and the text must
    // name the range of the mode that was asked for.
    str_to_user_id("5", ID_SUGGESTED, buf, sizeof buf);
    EXPECT_STREQ(buf, "A UID is a number from 200 to 60000");
    // The range is read from the defaults, so 100 is now one too high and the message follows the
    // new limits.
    defaults("MIN_ADMIN_UID=10\nMAX_ADMIN_UID=99\n");
    EXPECT_EQ(str_to_user_id("100", ID_ADMIN, buf, sizeof buf), UNKNOWN_UID);
    EXPECT_STREQ(buf, "A UID is a number from 10 to 99");
}

// A uid is taken if either passwd or the protected database holds it. The `own` name exempts an
// account from its own entry, so dave may keep 202 while a new account may not have it.
TEST_F(IdentityRules, NoUidOfAnyAccountIsFreeAgain) {
    struct {
        const char *text;
        const char *own;
        long expect;
        const char *shown;
    } cases[] = {
        {"200", nullptr, -1, "This UID is already assigned to: alice"},
        {"202", nullptr, -1, "This UID is already assigned to: dave"}, // protected entry only
        {"202", "dave", 202, ""},
        {"204", nullptr, 204, ""},
    };
    for (auto &c : cases) {
        buf[0] = 0;
        uid_t uid = check_free_uid(ID_ANY, c.text, buf, sizeof buf, c.own);
        EXPECT_EQ(static_cast<long>(static_cast<int>(uid)), c.expect) << c.text;
        EXPECT_NE(std::string(buf).find(c.shown), std::string::npos) << buf;
    }

    // alice, bob and dave hold 200 to 202 and Zed 203; 70000 lies beyond.
    EXPECT_EQ(next_free_uid(), 204u);
    // Group gids and the accounts' primary gids are both taken.
    defaults("MIN_SUGGEST_GID=100\n");
    // From 100 upwards, the group file takes 100 and 101 and bob's primary group takes 102, which
    // leaves 103.
    EXPECT_EQ(next_free_gid(), 103u);
    // A minimum above the maximum leaves an empty range, and the search must report no id instead
    // of running on.
    defaults("MIN_SUGGEST_UID=500\nMAX_SUGGEST_UID=400\n");
    EXPECT_EQ(next_free_uid(), UNKNOWN_UID);
    // All four ids from 200 to 203 are held, 202 by the protected entry alone, so a full range
    // also ends in UNKNOWN_UID.
    defaults("MIN_SUGGEST_UID=200\nMAX_SUGGEST_UID=203\n");
    EXPECT_EQ(next_free_uid(), UNKNOWN_UID);

    EXPECT_EQ(check_new_gid(1, "101", buf, sizeof buf), UNKNOWN_GID);
    EXPECT_STREQ(buf, "This GID is already assigned to group: staff");
    EXPECT_EQ(check_new_gid(1, "105", buf, sizeof buf), 105u);
}

// The three checks share the rules for the form of a path but differ on whether the directory may
// exist. Each case names its function for that reason.
TEST_F(IdentityRules, HomePathsThatScriptsCouldMisreadAreRefused) {
    // The account must be able to reach the parent of a new home.
    for (std::string dir = root.path(); dir.size() > 4; dir = dir.substr(0, dir.rfind('/')))
        ::chmod(dir.c_str(), 0755);
    root.write("/home/file", "");
    // The file is written only to make /home/alice exist as a directory.
    root.write("/home/alice/.keep", "");
    // This database entry gives /home/alice the type r although it is a directory on disk. The
    // refusal in the table therefore comes from the entry, not from the file system.
    root.write("/etc/auth/system/files", "[/home/alice]\ntype=r\n");
    user_rec *alice = user_by_name("alice");
    ASSERT_NE(alice, nullptr);
    using check = const char *(*)(const user_rec *, const char *, char *, size_t);
    // /home/bob is accepted as new although passwd names it as bob's home, because nothing has
    // created the directory here. /home itself is refused as new because it exists.
    struct {
        check fn;
        const char *path;
        const char *shown; // null: accepted
    } cases[] = {
        {check_home_any, "", "Please enter a home directory"},
        {check_home_any, "home/x", "must start with \"/\""},
        {check_home_any, "/home/a b", "/home/a b"},
        {check_home_any, "/home/-rf", "/home/-rf"},
        {check_home_any, "/home/$(id)", "/home/$(id)"},
        {check_home_any, "/home/file", "This exists and is not a directory"},
        {check_home_any, "/home/alice", "says this is not a directory"},
        {check_home_any, "/home/new.user-1", nullptr},
        {check_home_existing, "/home/none", "This directory does not exist"},
        {check_home_new, "/home/bob", nullptr},
        {check_home_new, "/home", "This already exists"},
    };
    for (auto &c : cases) {
        // A null result means accepted; otherwise the result is the message to show.
        const char *got = c.fn(alice, c.path, buf, sizeof buf);
        if (!c.shown) {
            EXPECT_EQ(got, nullptr) << c.path << ": " << got;
        } else {
            ASSERT_NE(got, nullptr) << c.path;
            EXPECT_NE(std::string(got).find(c.shown), std::string::npos) << got;
        }
    }
    user_free(alice);
}

TEST_F(IdentityRules, SmallFieldsAndTheUserType) {
    for (const char *nice : {"-20", "20", " 0 "})
        EXPECT_EQ(check_nice_field(nullptr, nice, buf, sizeof buf), nullptr) << nice;
    // One step beyond either end, an empty field and a word all get the same message.
    for (const char *nice : {"21", "", "-21", "x"}) {
        ASSERT_NE(check_nice_field(nullptr, nice, buf, sizeof buf), nullptr) << nice;
        EXPECT_STREQ(buf, "The nice value is a number from -20 to 20");
    }
    // A colon ends a field in passwd and a newline ends the entry, so a comment with either would
    // damage the file. Commas and blanks are allowed.
    EXPECT_NE(check_comment("A: B", buf, sizeof buf), nullptr);
    EXPECT_NE(check_comment("A\nB", buf, sizeof buf), nullptr);
    EXPECT_EQ(check_comment("Alice Smith, room 4", buf, sizeof buf), nullptr);

    // The type must agree with the uid: root goes with uid 0 and with no other known uid. While
    // the uid is still unknown, root is allowed, since nothing contradicts it yet.
    user_rec general;
    general.uid = 200;
    user_rec superuser;
    superuser.uid = 0;
    user_rec fresh; // uid not known yet
    struct {
        user_rec *rec;
        const char *text;
        int type;          // -1: refused
        const char *shown; // the refusal
    } cases[] = {
        {&general, "gen", UT_GENERAL, nullptr},
        {&general, "", -1, "Please enter a user type"},
        {&general, "xyz", -1, "No such user type: xyz"},
        {&general, "root", -1, "Only the account with UID 0"},
        {&fresh, "root", UT_ROOT, nullptr},
        {&superuser, "general", -1, "must have the type root"},
        {&general, "retired", -1, "Retire an account"},
    };
    for (auto &c : cases) {
        // Starts at -1, so a check that accepts the text without storing a type fails the
        // comparison below.
        int type = -1;
        const char *got = check_user_type_text(c.rec, c.text, buf, sizeof buf, &type);
        if (c.type >= 0) {
            EXPECT_EQ(got, nullptr) << c.text << ": " << got;
            EXPECT_EQ(type, c.type) << c.text;
        } else {
            ASSERT_NE(got, nullptr) << c.text;
            EXPECT_NE(std::string(got).find(c.shown), std::string::npos) << got;
        }
    }
    // Setting the type stores it as a single bit, 1 shifted by the type's number, and marks the
    // field as the account's own in own_flags.
    EXPECT_EQ(set_user_type(&general, "gen", buf, sizeof buf), nullptr);
    EXPECT_EQ(general.prpw.own.type, 1u << UT_GENERAL);
    EXPECT_TRUE(general.prpw.own_flags.w1 & PW1_TYPE);

    // "ninechars" is nine characters long, one over the limit of 8.
    user_rec named;
    named.name = "ninechars";
    ASSERT_NE(set_user_name(&named, nullptr, buf, sizeof buf), nullptr);
    EXPECT_STREQ(buf, "A user name may have at most 8 characters");
    EXPECT_NE(user_field_rules[0].check(&named, "", buf, sizeof buf), nullptr);
}

// A shell may be given as a path or as the name of a class under /usr/lib/mkuser. "std" defines a
// shell and a home, while "bare" defines neither, so the two show what is taken from the class and
// what falls back.
TEST_F(IdentityRules, ShellClassesStandForTheirShellAndHome) {
    root.write("/bin/sh", "", 0755);
    root.write("/usr/lib/mkuser/std/mkuser.defs", "SHELL=/bin/sh\nHOME=/u\n");
    root.write("/usr/lib/mkuser/std/mkuser.init", "", 0755);
    root.write("/usr/lib/mkuser/bare/mkuser.defs", "DESCRIPTION=No shell of its own\n");
    root.write("/usr/lib/mkuser/bare/mkuser.init", "", 0755);
    // Releases the shell cache after the class files are written and before the first lookup, so
    // the lookups work from these files.
    shell_cache_release();
    // A class without a shell gives an empty path, but a name that is no class, such as "ksh",
    // comes back as it was typed.
    struct {
        const char *text, *path;
    } cases[] = {{"", ""},     {"  ", ""},     {"std", "/bin/sh"},
                 {"bare", ""}, {"ksh", "ksh"}, {"/bin/ksh", "/bin/ksh"}};
    for (auto &c : cases)
        EXPECT_EQ(shell_path_of(c.text), c.path) << c.text;

    defaults("HOME_DIR=/home\n");
    // The HOME of the class wins over HOME_DIR; "bare" has none, so its users go under /home.
    EXPECT_STREQ(default_home_path("ann", "std", buf, sizeof buf), "/u/ann");
    EXPECT_STREQ(default_home_path("ann", "bare", buf, sizeof buf), "/home/ann");
    // "/home/ann" has 9 characters and needs 10 with its terminating null, so this size just fits.
    EXPECT_NE(default_home_path("ann", "bare", buf, 10), nullptr);
    EXPECT_EQ(default_home_path("ann", "bare", buf, 9), nullptr); // no room for the end of "/home/ann"
    defaults("");
    // With neither a class nor a HOME_DIR there is no default home, and the result is null.
    EXPECT_EQ(default_home_path("ann", nullptr, buf, sizeof buf), nullptr);
    // Released again so that the classes of this test's host don't stay cached for a later test.
    shell_cache_release();
}
