// Account records over a host's databases: the state of each way the two
// stores can hold (or not hold) an account, the System Defaults standing in
// for what an account does not set, the user types, locks, password shapes,
// authorisations and privileges, and what reaches the debug log.
#include "seclayer/account_rules.h"
#include "seclayer/account_state.h"
#include "seclayer/plist.h"
#include "seclayer/user_record.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "framework/app_start.h"
#include "framework/debug_log.h"
#include "platform/system_defaults.h"
#include "tests/platform/host_root.h"
#include "tests/seclayer/wem_messages.h"
#include "tests/support/slurp.h"

namespace {

// Thirteen characters, a length the PasswordField cases accept as good. The text is distinctive
// enough to be searched for in the debug log.
const char *const hash = "ab0123456789A";

// SetUp runs before each test, so every test starts from its own freshly written databases and may
// change or add files without affecting the next.
class UserRecords : public ::testing::Test {
  protected:
    void SetUp() override {
        load_wem_messages();
        root.write("/var/platform/audit.log", "");
        root.write("/etc/passwd", "root:x:0:0:Super User:/root:/bin/sh\n"
                                  "alice:x:1001:100:Alice:/home/alice:/bin/sh\n"
                                  "bob:x:1002:100:Bob:/home/bob:/bin/sh\n"
                                  "carol:x:1003:200:Carol:/home/carol:/bin/sh\n");
        // The users line names no members, while staff lists alice. Her group 100 comes only from
        // her password entry and staff only from this file, so a full group list has to join both
        // sources.
        root.write("/etc/group", "users:x:100:\nstaff:x:200:alice,carol\nwheel:x:10:root\n");
        // These values show up again in the tests: type 0x20 is what bob ends up with, max_tries 5
        // is what carol's record carries, and the masks 0x10 and 0x2 stand for bit 4 and bit 1.
        root.write("/etc/auth/system/default", "[default]\ntype=0x20\nmax_tries=5\nkernel_privs=0x10\n"
                                               "cmd_auths=0x2\n");
        // Each section gives a name its bit number, not a mask: audit is bit 1, so it is held when
        // cmd_auths has 0x2, and lp is bit 2, mask 0x4.
        root.write("/etc/auth/system/authorize", "[auth]\nbit=0\n[audit]\nbit=1\n[lp]\nbit=2\n");
        // alice agrees with her password entry; bob's protected entry has
        // another uid; dave and eve have only a protected entry, eve
        // without a uid.
        protected_entry("alice", "uid=1001\npassword=" + std::string(hash) + "\ntype=0x4\n");
        // No type is set here, so the one reported for bob has to come from the default file.
        protected_entry("bob", "uid=2002\n");
        protected_entry("dave", "uid=3003\ntype=0x40\n");
        protected_entry("eve", "type=0x2\n");
    }
    // The entry lives in a directory named after the account's first letter, such as
    // /tcb/files/auth/a/alice, and its section header must carry the same name as the file. The
    // fields are passed as whole lines, each with its newline.
    void protected_entry(const std::string &name, const std::string &fields) {
        root.write("/tcb/files/auth/" + name.substr(0, 1) + "/" + name, "[" + name + "]\n" + fields);
    }
    HostRoot root;
};

// Ids are held as long so that -1 can mark a missing one; the loop turns it into UNKNOWN_UID or
// UNKNOWN_GID before comparing, since uid_t and gid_t have no room for a separate negative mark.
struct state_case {
    const char *name;
    int state;
    long uid; // -1: unknown
    int type;
    long gid; // -1: none
};

TEST_F(UserRecords, StateOfEachWayTheStoresHoldAnAccount) {
    // Compare bob with carol: the default type reaches an account that has a protected entry
    // without a type, but carol, who has no protected entry at all, gets -1 although the same
    // defaults exist.
    const state_case cases[] = {
        {"alice", US_EXISTS, 1001, UT_SSO, 100},  // both, agreeing
        {"bob", US_BAD, 1002, UT_GENERAL, 100},   // both, another uid; type from the defaults
        {"carol", US_PASSWD, 1003, -1, 200},      // password entry only
        {"dave", US_PRPWD, 3003, UT_RETIRED, -1}, // protected entry only
        {"eve", US_PRPWD, -1, UT_OPER, -1},       // protected, no uid: not matched to an account
        {"nobody", US_NONE, -1, -1, -1},
    };
    for (const state_case &c : cases) {
        SCOPED_TRACE(c.name);
        user_rec *rec = user_by_name(c.name);
        // Even a name found in neither store yields a record, with state US_NONE, and that record
        // has to be freed like the others.
        ASSERT_NE(rec, nullptr);
        EXPECT_EQ(user_state(rec), c.state);
        EXPECT_EQ(rec->name, c.name);
        EXPECT_EQ(rec->uid, c.uid < 0 ? UNKNOWN_UID : static_cast<uid_t>(c.uid));
        EXPECT_EQ(user_type(rec), c.type);
        EXPECT_EQ(user_gid(rec), c.gid < 0 ? UNKNOWN_GID : static_cast<gid_t>(c.gid));
        EXPECT_EQ(user_is_retired(rec), c.type == UT_RETIRED);
        user_free(rec);
        // The short form must agree with the state of the full record for the same name, including
        // the cases where nothing is found.
        EXPECT_EQ(user_name_state(c.name), c.state);
    }
}

TEST_F(UserRecords, AccountWithoutProtectedEntryCarriesTheSystemDefaults) {
    user_rec *rec = user_by_name("carol");
    ASSERT_NE(rec, nullptr);
    // No bit in own_flags.w1 means the account itself sets none of the fields that word covers.
    // The value that applies is then the one in dflt, and it counts only where dflt_flags marks it
    // as present.
    EXPECT_EQ(rec->prpw.own_flags.w1, 0u);
    EXPECT_TRUE(rec->prpw.dflt_flags.w2 & PW2_MAXTRIES);
    EXPECT_EQ(rec->prpw.dflt.max_tries, 5);
    EXPECT_EQ(rec->pw.home, "/home/carol");
    user_free(rec);
}

TEST_F(UserRecords, ByUidJoinsByThePasswordEntryOnly) {
    user_rec *alice = user_by_uid(1001);
    ASSERT_NE(alice, nullptr);
    EXPECT_EQ(user_state(alice), US_EXISTS);
    EXPECT_EQ(alice->name, "alice");
    user_free(alice);
    // dave's protected entry has uid 3003, but nothing is searched by uid
    // there.
    user_rec *none = user_by_uid(3003);
    // A miss is a record in state US_NONE that still carries the uid asked for, not a null
    // pointer. A null record is reported separately, as US_MEM.
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(user_state(none), US_NONE);
    EXPECT_EQ(none->uid, 3003u);
    user_free(none);
    EXPECT_EQ(user_state(nullptr), US_MEM);
}

TEST_F(UserRecords, StateTextsAndTheirFlags) {
    // Starting at -1, which neither state yields, proves that the call writes the flags.
    int flags = -1;
    mf_msg *bad = user_state_text(US_BAD, &flags);
    EXPECT_EQ(flags, 14);
    EXPECT_STREQ(bad->text, mf_kept_text("bad,user,wem"));
    mf_release(bad);
    // 9 is not a state with a text of its own, so the unknown text is used. The flags must be
    // written again: they go from 14 to 6, not left over from the call before.
    mf_msg *unknown = user_state_text(9, &flags);
    EXPECT_EQ(flags, 6);
    EXPECT_STREQ(unknown->text, mf_kept_text("unknown,user,wem"));
    mf_release(unknown);
}

TEST_F(UserRecords, DebugLogNamesTheAccountButNeverItsPassword) {
    testsupport::TempDir dir("user-log");
    std::string log = dir.file("debug");
    ap_debug_flag = true;
    ASSERT_EQ(dbg_open(log.c_str()), 1);
    user_free(user_by_name("alice"));
    dbg_close();
    ap_debug_flag = false;
    std::string text = testsupport::slurp(log);
    // Finding the name first shows that the look-up was logged at all; without it, an empty log
    // would pass the password check below.
    EXPECT_NE(text.find("alice"), std::string::npos) << text;
    EXPECT_EQ(text.find(hash), std::string::npos) << text;
}

TEST_F(UserRecords, ChangePasswordRunsNothingForAnIncompleteAccount) {
    // The host's /bin/passwd would leave a mark if it ran.
    root.write("/bin/passwd", "#!/bin/sh\ntouch \"$PLATFORM_ROOT/ran\"\n", 0755);
    // carol has a password entry only, so her state is US_PASSWD and the change is turned down
    // with the state message before any program starts.
    user_rec *carol = user_by_name("carol");
    char buf[200];
    EXPECT_STREQ(change_password(carol, buf, sizeof buf), mf_kept_text("state,passwd,user"));
    // Six bytes hold five characters and the terminating zero, so the message must come back cut
    // to its first five characters.
    char tiny[6];
    EXPECT_EQ(std::string(change_password(carol, tiny, sizeof tiny)),
              std::string(mf_kept_text("state,passwd,user")).substr(0, 5));
    user_free(carol);
    struct stat st {};
    // The mark is looked for under the host root, where the script would have made it; a failing
    // stat means that it never ran.
    EXPECT_NE(stat((root.path() + "/ran").c_str(), &st), 0);
}

TEST_F(UserRecords, GroupListHoldsThePrimaryGroupAndMemberships) {
    user_rec *alice = user_by_name("alice");
    plist *groups = user_group_list(alice);
    // The primary group counts once beside the membership, and staff comes first although users
    // stands first in the group file.
    ASSERT_EQ(plist_count(groups), 2);
    EXPECT_STREQ(plist_at(groups, 0), "staff");
    EXPECT_STREQ(plist_at(groups, 1), "users");
    plist_free(groups);
    group_entry primary;
    ASSERT_TRUE(user_group_entry(alice, &primary));
    EXPECT_EQ(primary.name, "users");
    user_free(alice);
    // A null account gives an empty list, not a null one, so callers can count and free it without
    // a check.
    groups = user_group_list(nullptr);
    EXPECT_EQ(plist_count(groups), 0);
    plist_free(groups);

    // With no record passed in, the look-up makes a new one. The second call fills that same
    // record again, so there is one object to free, and a miss is shown by gid -1.
    group_record *wheel = group_lookup("wheel", nullptr);
    EXPECT_EQ(wheel->gid, 10u);
    group_lookup("absent", wheel);
    EXPECT_EQ(wheel->gid, static_cast<gid_t>(-1));
    group_free(wheel);
}

TEST_F(UserRecords, AuthorisationsAndPrivilegesFallBackToTheDefaultsOnlyWhenTheAccountSetsNone) {
    // The entry is built by hand: its default half is filled from the system defaults and its own
    // half starts unset. agetdefault must run before read_pw_fields, which copies out what it
    // fetched.
    prpw_entry e;
    agetdefault();
    read_pw_fields(&e.dflt, &e.dflt_flags); // cmd_auths 0x2 (audit), kernel_privs 0x10 (bit 4)
    EXPECT_EQ(user_has_auth(&e, "audit"), 1);
    EXPECT_EQ(user_has_auth(&e, "auth"), 0);
    EXPECT_EQ(user_has_auth(&e, "nosuch"), 0);
    EXPECT_EQ(kernel_priv_bit(&e, 4), 1);
    // The account's own masks replace the defaults instead of being added to them. With 0x4 only
    // lp is left and audit is lost, although the default still has 0x2; with 0x80 only bit 7 is
    // left and bit 4 is lost.
    e.own.cmd_auths = 0x4;
    e.own.kernel_privs = 0x80;
    // The flags are what mark the two masks as set by the account; a value and its flag have to be
    // changed together.
    e.own_flags.w1 |= PW1_CMDAUTHS | PW1_KPRIVS;
    EXPECT_EQ(user_has_auth(&e, "audit"), 0);
    EXPECT_EQ(user_has_auth(&e, "lp"), 1);
    EXPECT_EQ(kernel_priv_bit(&e, 4), 0);
    EXPECT_EQ(kernel_priv_by_name(&e, "chown"), 1);
    EXPECT_EQ(kernel_priv_by_name(&e, "execsuid"), 0);
    EXPECT_EQ(kernel_priv_by_name(&e, "nosuch"), 0);
    // 0x80 has bit 7 and nothing above it. The null entry below answers 0 even for bit 7.
    EXPECT_EQ(kernel_priv_bit(&e, 8), 0);
    EXPECT_EQ(kernel_priv_bit(nullptr, 7), 0);
}

TEST_F(UserRecords, TypeByNameAcceptsUniquePrefixesIgnoringCase) {
    // The installed texts: "root", "operator", "security officer", ...
    EXPECT_EQ(utype_by_name("s"), UT_SSO);
    EXPECT_EQ(utype_by_name("r"), -1); // root and retired
    EXPECT_EQ(utype_by_name("ROOT"), UT_ROOT);
    EXPECT_EQ(utype_by_name("Gen"), UT_GENERAL);
    EXPECT_EQ(utype_by_name("nothing"), -1);
    EXPECT_EQ(utype_by_name(utype_text(UT_PSEUDO)), UT_PSEUDO);
    // 0x60 holds two types, 0x20 (general) and 0x40 (retired); the text is that of the lower bit.
    EXPECT_STREQ(utype_text_of_mask(0x60), utype_text(UT_GENERAL));
    EXPECT_STREQ(utype_text(7), utype_unknown_text());
}

} // namespace

TEST(PasswordField, ShapeOfTheEncryptedPassword) {
    // The lengths accepted are 13 and 24, tried with their neighbours 12, 14 and 23. The case with
    // the dollar sign is 13 long, so it can fail only for that character.
    struct {
        const char *password; // null: the account sets none
        int state;
    } cases[] = {
        {nullptr, PWF_NONE},
        {"", PWF_EMPTY},
        {"ab0123456789", PWF_MALFORMED},            // 12
        {"ab0123456789A", PWF_GOOD},                // 13
        {"ab0123456789AB", PWF_MALFORMED},          // 14
        {"ab0123456789ABCDEFGHIJK", PWF_MALFORMED}, // 23
        {"ab0123456789ABCDEFGHIJKL", PWF_GOOD},     // 24
        {"ab01234567$9A", PWF_MALFORMED},           // a character outside the alphabet
        {"*", PWF_MALFORMED},
    };
    for (const auto &c : cases) {
        prpw_entry e;
        // A null leaves the flag unset and gives PWF_NONE, while an empty string sets it and gives
        // PWF_EMPTY: an empty password is not the same as no password field.
        if (c.password) {
            e.own.password = c.password;
            e.own_flags.w1 |= PW1_PASSWORD;
        }
        EXPECT_EQ(password_field_state(&e), c.state) << (c.password ? c.password : "(none)");
    }
}

TEST(LockState, AccountAndTerminalLocks) {
    prpw_entry a;
    a.dflt.max_tries = 3;
    a.dflt_flags.w2 |= PW2_MAXTRIES;
    a.own.bad_logins = 3;
    a.own_flags.w2 |= PW2_BADLOGINS;
    // Three failures against a limit of three already lock: the limit is reached, not passed. The
    // limit comes from the defaults and the count from the account.
    EXPECT_EQ(account_lock_state(&a), LOCK_TRIES);
    a.own.locked = true;
    a.own_flags.w2 |= PW2_LOCK;
    a.own.last_change = std::time(nullptr) - 1000;
    a.own_flags.w1 |= PW1_LASTCHANGE;
    a.dflt.expire = 100;
    a.dflt_flags.w1 |= PW1_EXPIRE;
    // The reasons add up as bits. The password was changed 1000 seconds ago and may live 100, so
    // it has expired, on top of the administrator's lock and the failures.
    EXPECT_EQ(account_lock_state(&a), LOCK_ADMIN | LOCK_TRIES | LOCK_EXPIRED);
    a.own.expire = 5000; // the account's own interval wins over the default's
    a.own_flags.w1 |= PW1_EXPIRE;
    a.own.max_tries = 0; // and its 0 means no limit
    a.own_flags.w2 |= PW2_MAXTRIES;
    // 1000 seconds is within the account's own 5000, and a limit of 0 switches the count off, so
    // only the administrator's lock remains of the three.
    EXPECT_EQ(account_lock_state(&a), LOCK_ADMIN);

    // A terminal locked only by failures: counted as locked, not locked by
    // the administrator.
    prtc_entry t;
    t.own.bad_logins = 4;
    t.own_flags |= TC_FAILURES;
    t.dflt.max_tries = 4;
    t.dflt_flags |= TC_MAXTRIES;
    EXPECT_EQ(terminal_lock_state(&t), LOCK_TRIES);
    t.dflt.locked = true;
    t.dflt_flags |= TC_LOCK;
    t.own.locked = false;
    t.own_flags |= TC_LOCK;
    // The terminal's own false, marked by its flag, overrides the default's true. A set value of
    // false is therefore different from a value not set.
    EXPECT_EQ(terminal_lock_state(&t), LOCK_TRIES);
}
