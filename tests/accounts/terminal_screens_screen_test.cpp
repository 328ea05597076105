// The terminal screens on the sample host: a terminal created and examined,
// locked and unlocked, deleted, and the names they refuse; each change read
// back from the terminal control database and its audit record.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/accounts/vorden_session.h"

using terminal_screens = vorden_session;
using strings = std::vector<std::string>;

namespace {
const char *ttys = "/etc/auth/system/ttys";
const char *clear_line = "\x19";
} // namespace

TEST_F(terminal_screens, ACreatedTerminalIsStoredWithoutItsPrefixAndGetsItsOwnLimitLater) {
    start();
    open("tc", "Terminal Control");
    enter("/dev/tty1A");
    ASSERT_TRUE(t->wait_for_text("Terminal:  tty1A")) << t->dump();
    for (int i = 0; i < 3; ++i)
        t->send_key("Return");
    confirm("Terminal Control");
    EXPECT_EQ(record(ttys, "tty1A"), strings{"locked=no"});
    EXPECT_EQ(audit_lines({"tty1A", "Successful creation of a terminal entry"}).size(), 1u);

    // Nothing of a terminal that sets nothing is shown, and nothing changes
    // until a value is edited.
    open("e", "Terminal Control");
    enter("tty1A");
    ASSERT_TRUE(t->wait_for_text("Failed logins:       (none)")) << t->dump();
    EXPECT_TRUE(t->wait_for_text("Last login:          (none)      Never"));
    for (int i = 0; i < 3; ++i)
        t->send_key("Return");
    ASSERT_TRUE(t->wait_for_gone("Terminal Control")) << t->dump();
    EXPECT_EQ(audit_lines({"tty1A", "update"}).size(), 0u);

    open("e", "Terminal Control");
    enter("tty1A");
    ASSERT_TRUE(t->wait_for_text("Terminal:  tty1A")) << t->dump();
    t->send("o");
    enter("5");
    t->send_key("Return");
    // A timeout of 0 typed as a number is no limit, and says so.
    t->send("o");
    enter("0");
    ASSERT_TRUE(t->wait_for_text("Go ahead")) << t->dump();
    t->send("b"); // the confirm dialog covers the field
    ASSERT_TRUE(t->wait_for_text("Infini")) << t->dump();
    for (int i = 0; i < 5; ++i) // Back starts again at the first trio's choice
        t->send_key("Return");
    confirm("Terminal Control");
    EXPECT_EQ(record(ttys, "tty1A"), (strings{"max_tries=5", "locked=no", "timeout=0"}));
    EXPECT_EQ(audit_lines({"tty1A", "Successful update of a terminal entry"}).size(), 1u);
    t->send_key("Escape");
    quit();
}

TEST_F(terminal_screens, LockingAndUnlockingAreAuditedAndALockedTerminalIsNotLockedAgain) {
    start();
    open("tl", "Lock a Terminal");
    enter("/dev/tty01");
    confirm("Lock a Terminal");
    strings tty01 = record(ttys, "tty01");
    EXPECT_NE(std::find(tty01.begin(), tty01.end(), "locked=yes"), tty01.end()) << tty01.size();
    EXPECT_EQ(audit_lines({"lock", "op=5", "tty01"}).size(), 1u);

    open("l", "Lock a Terminal");
    enter("tty01");
    EXPECT_TRUE(t->wait_for_text("The terminal is already locked")) << t->dump();
    t->send_key("Escape");
    ASSERT_TRUE(t->wait_for_gone("Lock a Terminal"));

    // Over its limit of tries only: the count is reset, the lock left alone.
    open("u", "Unlock a Terminal");
    enter("tty1a");
    confirm("Unlock a Terminal");
    EXPECT_EQ(record(ttys, "tty1a"), (strings{"bad_logins=0", "max_tries=10"}));
    EXPECT_EQ(audit_lines({"lock", "op=6", "tty1a"}).size(), 1u);
    open("u", "Unlock a Terminal");
    enter("tty1a");
    EXPECT_TRUE(t->wait_for_text("The terminal is not locked")) << t->dump();
    t->send_key("Escape");
    t->send_key("Escape");
    quit();
}

TEST_F(terminal_screens, NamesThatAreNoTerminalAreRefusedAndADeletedTerminalIsGone) {
    sb.write_file(sb.host("/dev/ttyverylong1"), "#!platform-device c 4 99\n");
    start();
    open("tc", "Terminal Control");
    const struct {
        const char *name, *refusal;
    } refused[] = {
        {"tty01", "The terminal already has an entry"},
        {"root", "This is not a character device"},
        {"nosuch", "This is not a character device"},
        {"ttyverylong1", "A terminal name may have at most 11 characters"},
    };
    for (const auto &r : refused) {
        enter(r.name);
        EXPECT_TRUE(t->wait_for_text(r.refusal)) << r.name << t->dump();
        t->send(clear_line);
    }
    t->send_key("Escape");
    ASSERT_TRUE(t->wait_for_gone("Terminal Control"));

    open("d", "Delete a Terminal");
    enter("nosuch");
    EXPECT_TRUE(t->wait_for_text("The terminal has no entry")) << t->dump();
    t->send(clear_line);
    enter("tty1a");
    confirm("Delete a Terminal");
    EXPECT_TRUE(record(ttys, "tty1a").empty());
    EXPECT_NE(sb.read_file(sb.host(ttys)).find("[tty01]"), std::string::npos);
    EXPECT_EQ(audit_lines({"tty1a", "Successful removal of a terminal entry"}).size(), 1u);
    t->send_key("Escape");
    quit();
}

TEST_F(terminal_screens, TheDefaultIsRefusedWhereTheSystemDefaultsHaveNone) {
    sb.write_file(sb.host("/etc/auth/system/default"), "[default]\ntty_delay=2\n");
    sb.write_file(sb.host(ttys), "[tty01]\nmax_tries=4\n");
    start();
    open("te", "Terminal Control");
    enter("tty01");
    ASSERT_TRUE(t->wait_for_text("Terminal:  tty01")) << t->dump();
    t->send("d");
    EXPECT_TRUE(t->wait_for_text("There is no system default for this value")) << t->dump();
    t->send_key("Escape");
    quit();
}
