// Terminal control and device assignment: what a put writes reads back, a
// put without the name or valid flag removes the record, the "valid=no"
// fixture reads as not valid, and two writers at once both keep their
// change.
#include "platform/device_assignment.h"
#include "platform/security_db.h"
#include "platform/terminal_control.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include "tests/platform/host_root.h"

namespace {

// Drives the terminal control and device assignment databases through their put, get and walk
// calls, comparing results with the text files below a HostRoot. An entry's flags decide which of
// its fields count, both when it is written and when it is read back. Lookups and walks return a
// pointer or null, puts return zero on failure, and pf_db_error holds the message. The fixture
// gives each terminal test a new root with system defaults, while the device test builds its own.
class TerminalControl : public ::testing::Test {
  protected:
    void SetUp() override {
        root.write("/var/platform/audit.log", "");
        root.write("/etc/auth/system/default", "[default]\ntty_max_tries=10\ntty_timeout=40\n");
    }
    HostRoot root;
};

TEST_F(TerminalControl, PutReadsBackWithTheDefaultPart) {
    prtc_entry in;
    // Above 2147483647, so an id passed through a signed 32-bit number would not come back the
    // same.
    in.own.last_login_uid = 4000000000u;
    in.own.last_login = 1700000000;
    in.own.bad_logins = 3;
    in.own.delay = -1;
    // With TC_LOCK set, false is written as "locked=no"; without the flag the line would be left
    // out.
    in.own.locked = false;
    in.own_flags = TC_NAME | TC_SUCC_UID | TC_SUCC_TIME | TC_FAILURES | TC_DELAY | TC_LOCK;
    ASSERT_NE(putprtcnam("tty01", &in), 0);
    EXPECT_EQ(
        root.read("/etc/auth/system/ttys"),
        "[tty01]\nlast_login_uid=4000000000\nlast_login=1700000000\nbad_logins=3\ndelay=-1\nlocked=no\n");

    prtc_entry *out = getprtcnam("tty01");
    ASSERT_NE(out, nullptr) << pf_db_error();
    EXPECT_EQ(out->own.name, "tty01");
    EXPECT_EQ(out->own_flags, in.own_flags);
    EXPECT_EQ(out->own.last_login_uid, 4000000000u);
    EXPECT_EQ(out->own.delay, -1);
    // These two flags come from the system default file, which sets just tty_max_tries and
    // tty_timeout. They stay apart from own_flags, so a terminal's own values can be told from
    // inherited ones.
    EXPECT_EQ(out->dflt_flags, TC_MAXTRIES | TC_TIMEOUT);
    EXPECT_EQ(out->dflt.max_tries, 10);
    EXPECT_EQ(getprtcnam("tty02"), nullptr);

    EXPECT_EQ(putprtcnam("twelve-chars", &in), 0) << "names are at most 11 characters";
}

TEST_F(TerminalControl, APutWithoutTheNameFlagRemovesTheRecord) {
    root.write("/etc/auth/system/ttys", "[tty01]\nlocked=yes\n\n[tty02]\nvalid=no\n");
    prtc_entry gone;
    gone.own_flags = TC_LOCK;
    ASSERT_NE(putprtcnam("tty01", &gone), 0);
    EXPECT_EQ(getprtcnam("tty01"), nullptr);
    EXPECT_NE(putprtcnam("tty09", &gone), 0) << "removing what is not there is no failure";

    prtc_entry *invalid = getprtcnam("tty02");
    ASSERT_NE(invalid, nullptr);
    // The lookup still returns an entry for such a record, so a non-null result is not enough: a
    // caller has to test TC_NAME as well.
    EXPECT_EQ(invalid->own_flags & TC_NAME, 0u) << "valid=no reads as not valid";

    std::vector<std::string> names;
    setprtcent();
    while (prtc_entry *e = getprtcent())
        names.push_back(e->own.name);
    endprtcent();
    EXPECT_EQ(names, std::vector<std::string>{"tty02"});
}

TEST_F(TerminalControl, AnErrorEndsTheWalkAndFailsThePut) {
    root.write("/etc/auth/system/ttys", "[tty01]\n[tty02]\nvalid=yes\n");
    setprtcent();
    ASSERT_NE(getprtcent(), nullptr);
    EXPECT_EQ(getprtcent(), nullptr);
    endprtcent();
    EXPECT_EQ(pf_db_error(), "/etc/auth/system/ttys:3: \"valid\" can only be \"no\"");

    root.write("/etc/auth/system/ttys", "[tty01]\nbad_logins=x\n");
    prtc_entry e;
    e.own_flags = TC_NAME;
    // The fault is in tty01, yet adding tty03 fails: a put reads the whole file strictly and does
    // not rewrite one it cannot fully understand.
    EXPECT_EQ(putprtcnam("tty03", &e), 0);
    EXPECT_EQ(pf_db_error(),
              "/etc/auth/system/ttys:2: value of \"bad_logins\" is not a number from 0 to 65535");
}

TEST_F(TerminalControl, TwoWritersAtOnceBothKeepTheirTerminal) {
    constexpr int rounds = 20;
    // Parent and child both run the loop below, each under its own name prefix, so any missing
    // name afterwards is an update lost to the other process.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    const char *mine = child == 0 ? "ttyA" : "ttyB";
    int failures = 0;
    for (int i = 0; i < rounds; ++i) {
        prtc_entry e;
        e.own.bad_logins = static_cast<uint16_t>(i);
        e.own_flags = TC_NAME | TC_FAILURES;
        failures += putprtcnam((mine + std::to_string(i)).c_str(), &e) == 0;
    }
    // The child's count of failed puts is at most 20, which fits in an exit status, and the parent
    // adds its own count to it.
    if (child == 0)
        _exit(failures);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status) + failures, 0);
    for (int i = 0; i < rounds; ++i)
        for (const char *who : {"ttyA", "ttyB"})
            EXPECT_NE(getprtcnam((who + std::to_string(i)).c_str()), nullptr) << who << i;
}

TEST(DeviceAssignment, PutCopyAndRemove) {
    HostRoot root;
    root.write("/var/platform/audit.log", "");
    root.write("/etc/auth/system/devassign", "");
    dvag_entry in;
    // The names differ only in the case of the last letter, so both must survive as separate
    // devices, in this order.
    in.devices = {"/dev/tty1a", "/dev/tty1A"};
    in.usage = 0x2;
    in.flags = DV_VALID | DV_DEVICES | DV_USAGE;
    ASSERT_NE(putdvagnam("tty1a", &in), 0);
    EXPECT_EQ(root.read("/etc/auth/system/devassign"),
              "[tty1a]\ndevice=/dev/tty1a\ndevice=/dev/tty1A\nusage=0x2\n");

    dvag_entry *out = getdvagnam("tty1a");
    ASSERT_NE(out, nullptr) << pf_db_error();
    EXPECT_EQ(out->flags, in.flags);
    EXPECT_EQ(out->devices, in.devices);
    EXPECT_EQ(out->usage, 0x2u);

    // With null as the second argument the copy is newly allocated and belongs to the caller,
    // hence the delete below.
    dvag_entry *copy = copydvagent(out, nullptr);
    ASSERT_NE(copy, nullptr);
    getdvagnam("missing"); // the database's storage changes; the copy does not
    EXPECT_EQ(copy->devices, in.devices);
    delete copy;

    dvag_entry bare;
    bare.flags = DV_VALID;
    ASSERT_NE(putdvagnam("lp0", &bare), 0);
    EXPECT_EQ(getdvagnam("lp0")->flags, DV_VALID) << "no list and no usage stay absent";
    bare.usage = 0x8;
    bare.flags = DV_VALID | DV_USAGE;
    EXPECT_EQ(putdvagnam("lp0", &bare), 0) << "only usage bits 0x1, 0x2 and 0x4 exist";

    // The devices and usage flags stay set; clearing DV_VALID alone is enough to turn the put into
    // a removal.
    in.flags &= ~DV_VALID;
    ASSERT_NE(putdvagnam("tty1a", &in), 0);
    EXPECT_EQ(getdvagnam("tty1a"), nullptr);
    root.write("/etc/auth/system/devassign", "[a]\nvalid=no\n[b]\n");
    std::vector<std::pair<std::string, uint32_t>> walked;
    setdvagent();
    while (dvag_entry *e = getdvagent())
        walked.emplace_back(e->name, e->flags);
    enddvagent();
    // The walk also delivers the record marked "valid=no", with flags 0, while a bare header such
    // as "[b]" counts as valid.
    EXPECT_EQ(walked, (std::vector<std::pair<std::string, uint32_t>>{{"a", 0}, {"b", DV_VALID}}));
}

} // namespace
