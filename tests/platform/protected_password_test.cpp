// Protected password entries and the System Defaults: every key survives a
// put and a get, "no" stays different from absent, the default part always
// comes from the System Defaults, and a damaged file is unreadable unless
// override mode is on.
#include "platform/protected_password.h"
#include "platform/system_defaults.h"

#include <gtest/gtest.h>

#include "tests/platform/host_root.h"

namespace {

// A value of each record type that differs from the struct's zero value.
std::string sample_value(const field_spec &spec) {
    // The round-trip test compares these strings with what the binding's get returns, so each must
    // be spelled exactly as get writes it, for example with lower-case hex digits.
    switch (spec.type) {
    case field_type::id:
        // This is above 2147483647, so an id that passed through a signed 32-bit number would not
        // come back the same.
        return "4000000000";
    case field_type::integer:
        // Takes an end of the allowed range: the lowest value where negative numbers are allowed,
        // otherwise the highest.
        return std::to_string(spec.min < 0 ? spec.min : spec.max);
    case field_type::time:
    case field_type::span:
        return "1700000000";
    case field_type::mask:
        return "0xdeadbeef";
    case field_type::boolean:
        return "no"; // "no" with its flag set must not read back as absent
    default:
        // A colon, a backslash and a tab are characters a text format may treat specially, and
        // they must come back unchanged.
        return "pass:word\\with\ttab";
    }
}

// An entry with every own field set to its sample.
prpw_entry full_entry() {
    prpw_entry e;
    // Going through the binding table means that a field added there is covered without a change
    // here.
    for (const auto &b : pw_field_bindings()) {
        EXPECT_TRUE(b.set(e.own, sample_value(b.spec))) << b.spec.key;
        // The value alone does not count as present: the field's bit in the right flag word says
        // that it was given.
        flag_word(e.own_flags, b.word) |= b.bit;
    }
    return e;
}

class ProtectedPassword : public ::testing::Test {
  protected:
    void SetUp() override {
        // The .keep files serve to create the directories for names beginning with r and a. The
        // directory for z is left out, because PutNeedsTheDirectoryAndAUsableName depends on its
        // absence.
        root.write("/var/platform/audit.log", "");
        root.write("/tcb/files/auth/r/.keep", "");
        root.write("/tcb/files/auth/a/.keep", "");
    }
    HostRoot root;
};

TEST_F(ProtectedPassword, EveryKeyRoundTrips) {
    prpw_entry in = full_entry();
    // The put functions return 0 for failure and something else for success, the reverse of many
    // system calls.
    ASSERT_NE(putprpwnam("robin", &in), 0);
    prpw_entry *out = getprpwnam("robin");
    ASSERT_NE(out, nullptr) << pf_db_error();
    EXPECT_EQ(out->own.name, "robin");
    // PW1_NAME is added to the expected flags because a get reports the record's name as present
    // too.
    EXPECT_EQ(out->own_flags.w1, in.own_flags.w1 | PW1_NAME);
    EXPECT_EQ(out->own_flags.w2, in.own_flags.w2);
    for (const auto &b : pw_field_bindings())
        EXPECT_EQ(b.get(out->own), sample_value(b.spec)) << b.spec.key;
}

TEST_F(ProtectedPassword, AbsentFieldsStayAbsentAndTheDefaultsFillTheDefaultPart) {
    root.write("/tcb/files/auth/r/robin", "[robin]\nlocked=no\n");
    // The default says yes where the user's own entry says no. Both must be seen side by side,
    // neither replacing the other.
    root.write("/etc/auth/system/default", "[default]\nmax_tries=5\nlocked=yes\nkernel_privs=0x10\n");
    prpw_entry *e = getprpwnam("robin");
    ASSERT_NE(e, nullptr) << pf_db_error();
    EXPECT_EQ(e->own_flags.w1, PW1_NAME) << "no uid line: PW1_UID is clear";
    EXPECT_EQ(e->own_flags.w2, PW2_LOCK) << "locked=no is a value";
    EXPECT_FALSE(e->own.locked);
    EXPECT_EQ(e->dflt_flags.w1, PW1_KPRIVS);
    EXPECT_EQ(e->dflt_flags.w2, PW2_MAXTRIES | PW2_LOCK);
    EXPECT_EQ(e->dflt.max_tries, 5);
    EXPECT_TRUE(e->dflt.locked);

    // The default part is read afresh on every get.
    root.write("/etc/auth/system/default", "[default]\nmax_tries=7\n");
    e = getprpwnam("robin");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->dflt.max_tries, 7);
    // The new file has no locked line, so the bit from the earlier get must be gone and not merely
    // joined by new ones.
    EXPECT_EQ(e->dflt_flags.w2, PW2_MAXTRIES);
}

TEST_F(ProtectedPassword, PutNeedsTheDirectoryAndAUsableName) {
    prpw_entry e;
    EXPECT_EQ(putprpwnam("zed", &e), 0) << "/tcb/files/auth/z is missing";
    // An empty name has no first letter to choose a directory by, and a slash would lead into
    // another one. A leading dot and the ending .lock belong to the writer's own files, which the
    // walk skips.
    for (const char *bad : {"", ".hidden", "a/b", "ab.lock"})
        EXPECT_EQ(putprpwnam(bad, &e), 0) << bad;
    EXPECT_NE(putprpwnam("alice", &e), 0);
    // An entry with no flags set is still a valid record: its file holds the name line alone.
    EXPECT_EQ(root.read("/tcb/files/auth/a/alice"), "[alice]\n");
}

TEST_F(ProtectedPassword, ADamagedFileIsUnreadableAndNamesItsLine) {
    struct {
        const char *text, *error;
    } cases[] = {
        {"[robin]\nuid=1\nuid=2\n", "/tcb/files/auth/r/robin:3: duplicate key \"uid\""},
        {"[rob]\nuid=1\n", "/tcb/files/auth/r/robin:1: the file must hold the one record [robin]"},
        {"[robin]\n[other]\n", "/tcb/files/auth/r/robin:1: the file must hold the one record [robin]"},
    };
    for (auto &c : cases) {
        root.write("/tcb/files/auth/r/robin", c.text);
        EXPECT_EQ(getprpwnam("robin"), nullptr) << c.text;
        // The error is checked before the put below, which fails in its turn and could leave
        // another message.
        EXPECT_EQ(pf_db_error(), c.error);
        prpw_entry e;
        EXPECT_EQ(putprpwnam("robin", &e), 0) << "a put over a damaged file fails: " << c.text;
    }
}

TEST_F(ProtectedPassword, FoundByUidAndWalkedWithoutTheWritersOwnFiles) {
    prpw_entry e;
    // 70000 does not fit in 16 bits; cut down it would be 4464 and the search would miss it.
    e.own.uid = 70000;
    e.own_flags.w1 = PW1_UID;
    ASSERT_NE(putprpwnam("alice", &e), 0);
    // The flag stays set from before, so uid 0 is stored as a value and not taken as absent.
    e.own.uid = 0;
    ASSERT_NE(putprpwnam("root", &e), 0);
    root.write("/tcb/files/auth/r/root.lock", "");
    // If the walk opened this file, its name or its damaged content would upset the list expected
    // below.
    root.write("/tcb/files/auth/r/.root.Ab12Cd", "[junk]\n");

    prpw_entry *found = getprpwuid(70000);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->own.name, "alice");
    EXPECT_EQ(getprpwuid(5), nullptr);

    std::vector<std::string> names;
    setprpwent();
    while (prpw_entry *w = getprpwent())
        names.push_back(w->own.name);
    endprpwent();
    // The order in which a directory lists its files is not fixed, so the names are sorted before
    // comparing.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"alice", "root"}));
}

TEST(SystemDefaults, EveryPartRoundTrips) {
    HostRoot root;
    root.write("/etc/auth/system/default", "");
    prdf_entry in;
    in.pw.password = "*";
    // 60 days of 86400 seconds make the 5184000 expected in the file.
    in.pw.expire = 60 * 86400;
    in.pw.null_pw_ok = false;
    in.pw_flg = {PW1_PASSWORD | PW1_EXPIRE, PW2_NULLPW};
    in.tc.max_tries = 10;
    in.tc.delay = -2;
    in.tc.timeout = 40;
    in.tc.locked = false;
    in.tc_flg = TC_MAXTRIES | TC_DELAY | TC_TIMEOUT | TC_LOCK;
    in.sys.setting1 = true;
    in.sys.length = 10;
    in.sys_flg = SYS_SETTING1 | SYS_LENGTH;
    ASSERT_NE(putprdfnam("default", &in), 0);
    // The three parts share one record: the password keys have no prefix, the terminal keys begin
    // with tty_ and the system keys with sys_. Only fields whose flag is set are written.
    EXPECT_EQ(root.read("/etc/auth/system/default"),
              "[default]\npassword=*\nexpire=5184000\nnull_pw_ok=no\ntty_max_tries=10\ntty_delay=-2\n"
              "tty_timeout=40\ntty_locked=no\nsys_setting1=yes\nsys_length=10\n");

    prdf_entry *out = getprdfnam("default");
    ASSERT_NE(out, nullptr) << pf_db_error();
    EXPECT_EQ(out->pw_flg.w1, in.pw_flg.w1);
    EXPECT_EQ(out->pw_flg.w2, in.pw_flg.w2);
    EXPECT_EQ(out->pw.expire, in.pw.expire);
    EXPECT_EQ(out->tc_flg, in.tc_flg);
    EXPECT_EQ(out->tc.delay, -2);
    EXPECT_EQ(out->sys_flg, in.sys_flg);
    EXPECT_EQ(out->sys.length, 10);

    setprdfent();
    // The second way to read the same file: agetdefault loads the record and returns 1, and
    // read_tc_fields then copies one part of it out.
    ASSERT_EQ(agetdefault(), 1);
    tc_fields tc;
    tc_flags tcf = 0;
    read_tc_fields(&tc, &tcf);
    EXPECT_EQ(tcf, in.tc_flg);
    EXPECT_EQ(tc.timeout, 40);
    endprdfent();
}

TEST(SystemDefaults, ABrokenLineIsReadOnlyInOverrideMode) {
    HostRoot root;
    root.write("/var/platform/audit.log", "");
    // The bad line stands between two good ones, so the test can tell whether reading goes on
    // after it.
    root.write("/etc/auth/system/default", "[default]\nmax_tries=5\nsys_length=many\nnice=0\n");
    EXPECT_EQ(getprdfnam("default"), nullptr);
    EXPECT_EQ(pf_db_error(),
              "/etc/auth/system/default:3: value of \"sys_length\" is not a number from 0 to 65535");
    EXPECT_EQ(agetdefault(), 0);
    pw_fields pw;
    pw.nice = 3;
    // The flags start as 1, so the zeros checked below must have been written by read_pw_fields.
    pw_flags flg{1, 1};
    read_pw_fields(&pw, &flg);
    EXPECT_EQ(flg.w1 | flg.w2, 0u) << "nothing read, nothing copied";

    set_override_mode(1);
    prdf_entry *e = getprdfnam("default");
    // Override mode outlasts the call, so it is switched off before the assertion, which could
    // leave the test early and keep it on for later tests.
    set_override_mode(0);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->pw_flg.w2, PW2_MAXTRIES);
    // The line after the damaged one was read too, and nice=0 counts as given because its flag is
    // set.
    EXPECT_EQ(e->pw_flg.w1, PW1_NICE);
    EXPECT_EQ(e->sys_flg, 0u);
    EXPECT_NE(
        root.read("/var/platform/audit.log").find("call=db_error\tfile=/etc/auth/system/default\tline=3"),
        std::string::npos);
}

} // namespace
