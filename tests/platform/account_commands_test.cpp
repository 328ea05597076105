// The sample host's account commands as the accounts program runs them:
// passwd at a terminal, the login-shell installer and its fallback scripts,
// and the report wrappers.
#include "platform/protected_password.h"
#include "platform/sha256.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sys/stat.h>

#include "platform/sys_path.h"
#include "platform/user_db.h"
#include "tests/platform/sample_run.h"
#include "tests/support/sandbox.h"
#include "tests/support/slurp.h"
#include "tests/support/terminal.h"

namespace {

using testsupport::Sandbox;

// The platform in this process looks at the sandbox's host root.
class SampleAccounts : public ::testing::Test {
  protected:
    void SetUp() override {
        // The variable is set before sys_root_reset(), and TearDown keeps the same order, so the
        // platform code in this process starts over from the new root rather than from one it used
        // before.
        setenv("PLATFORM_ROOT", sb.root().c_str(), 1);
        sys_root_reset();
    }
    void TearDown() override {
        // Without this undo, a later test in the same process would still point at this fixture's
        // sandbox.
        unsetenv("PLATFORM_ROOT");
        sys_root_reset();
    }
    // A missing account yields a text of 10 characters with parentheses in it, which well_formed()
    // refuses, so it cannot pass for a hash.
    std::string password_of(const char *name) {
        prpw_entry *e = getprpwnam(name);
        return e ? e->own.password : "(no entry)";
    }
    // The mask drops the file type and keeps the permission, set-id and sticky bits. A failed stat
    // gives -1, which no mode can equal, so callers also use it to check that a path is gone.
    int mode_of(const std::string &host_path) {
        struct stat st {};
        return stat(sb.host(host_path).c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
    }
    Sandbox sb;
};

// What the accounts program checks of an encrypted password.
bool well_formed(const std::string &hash) {
    // Accepted lengths are 2 + 11n: 13, 24, 35 and so on. The lower bound is tested first because
    // the size is unsigned: 0 or 1 minus 2 would wrap, and a bare 2 would pass the remainder test.
    return hash.size() >= 13 && (hash.size() - 2) % 11 == 0 &&
           hash.find_first_not_of("./0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") ==
               std::string::npos;
}

// The second message is 56 bytes long. With the padding byte and the 8-byte length it needs 65
// bytes, one more than a block holds, so it covers the path where padding spills into a second
// block.
TEST(SampleHash, DigestMatchesTheStandardVectors) {
    struct {
        const char *input, *digest;
    } cases[] = {
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    };
    for (const auto &c : cases) {
        std::string hex;
        // Two hex digits and the terminating null; %02x keeps a leading zero, so the byte 1
        // becomes "01" and the digest stays 64 characters long.
        char byte[3];
        for (uint8_t b : sha256(c.input)) {
            std::snprintf(byte, sizeof byte, "%02x", b);
            hex += byte;
        }
        EXPECT_EQ(hex, c.digest) << c.input;
    }
}

TEST_F(SampleAccounts, PasswdSetsAHashOnlyWhenBothEntriesAgree) {
    // The mismatched pair differs only in its eleventh and last character, so a comparison that
    // stopped earlier would accept it. The third case agrees with itself and is still refused,
    // because an empty password is not allowed.
    struct {
        const char *first, *second;
        int status;
    } cases[] = {
        {"s3cret pass", "s3cret pass", 0},
        {"s3cret pass", "s3cret past", 1},
        {"", "", 1},
    };
    for (const auto &c : cases) {
        // Read anew in each round: after the first case this is the hash just set, and the two
        // refused cases must leave that hash in place.
        const std::string before = password_of("sam");
        // Taken before the launch, so the time of change cannot be earlier. Both are whole seconds
        // and may be equal, hence the >= below.
        const time_t started = std::time(nullptr);
        testsupport::launch_options run;
        run.argv = {sb.host("/bin/passwd"), "sam"};
        run.env = sb.env();
        testsupport::Terminal t(run);
        // Typing waits for the prompt, since text sent before passwd has turned echo off could
        // show on the screen and fail the echo check.
        ASSERT_TRUE(t.wait_for_text("New password:"));
        t.send(std::string(c.first) + "\r");
        ASSERT_TRUE(t.wait_for_text("Re-enter new password:"));
        t.send(std::string(c.second) + "\r");
        EXPECT_EQ(t.wait_exit_code(), c.status) << c.first << "/" << c.second;
        EXPECT_EQ(t.screen_text().find("s3cret"), std::string::npos) << "no echo:\n" << t.screen_text();
        const std::string after = password_of("sam");
        if (c.status != 0) {
            EXPECT_EQ(after, before) << "a refused change keeps the password";
            continue;
        }
        // The 11-character password gives 13 characters, the shortest form well_formed() takes: 2
        // + 11.
        EXPECT_EQ(after.size(), 13u);
        EXPECT_TRUE(well_formed(after)) << after;
        prpw_entry *e = getprpwnam("sam");
        ASSERT_NE(e, nullptr);
        EXPECT_GE(e->own.last_change, started);
    }
    for (const char *log : {"/var/platform/commands.log", "/var/platform/audit.log"})
        EXPECT_EQ(testsupport::slurp(sb.host(log)).find("s3cret"), std::string::npos) << log;
    EXPECT_EQ(run_script(sb, "\"$PLATFORM_ROOT\"/bin/passwd -f").status, 2) << "an option is not a name";
}

TEST_F(SampleAccounts, InstallerAndFallbackScriptsMakeTheSameHome) {
    // Both tools get sam's real uid from the host's database, as the text of a command argument.
    const std::string sam = std::to_string(pw_nametoid("sam"));
    // Each command stops just before the arguments the tools share, so the loop can append the
    // same name, uid, home and modes to either. The useshell forms end in "--", with the shell's
    // name after it where one is needed.
    struct {
        const char *what, *create, *refresh, *move;
    } tools[] = {
        {"useshell", "\"$PLATFORM_ROOT\"/tcb/lib/useshell -t 0 -c -- sh",
         "\"$PLATFORM_ROOT\"/tcb/lib/useshell -t 0 -s -- sh",
         "\"$PLATFORM_ROOT\"/tcb/lib/useshell -t 0 -r --"},
        {"mkuser.init", "/bin/sh \"$PLATFORM_ROOT\"/usr/lib/mkuser/sh/mkuser.init",
         "/bin/sh \"$PLATFORM_ROOT\"/usr/lib/mkuser/sh/mkuser.init -s",
         "/bin/sh \"$PLATFORM_ROOT\"/usr/lib/mkuser/movehome -r"},
    };
    for (const auto &tool : tools) {
        // Writing and then removing the mailbox leaves it missing in both rounds, so the 0600
        // checked below comes from the tool under test and not from the round before.
        sb.write_file(sb.host("/usr/spool/mail/sam"), "", 0644);
        std::remove(sb.host("/usr/spool/mail/sam").c_str());
        // The three modes go to the home, the mailbox and the profile in that order, as the checks
        // below show. The redirection gives useshell an open, readable descriptor 0 for its -t 0.
        auto r =
            run_script(sb, std::string(tool.create) + " sam " + sam + " /home/new 0750 0600 0644 </dev/null");
        ASSERT_EQ(r.status, 0) << tool.what << ": " << r.output;
        EXPECT_EQ(mode_of("/home/new"), 0750) << tool.what;
        EXPECT_EQ(mode_of("/home/new/.profile"), 0644) << tool.what;
        EXPECT_EQ(mode_of("/usr/spool/mail/sam"), 0600) << tool.what;
        EXPECT_EQ(sb.read_file(sb.host("/home/new/.profile")),
                  sb.read_file(sb.host("/usr/lib/mkuser/sh/profile")));

        // The refresh asks for 0600 where the creation left 0644, so the changed mode proves that
        // the profile was handled again.
        r = run_script(sb, std::string(tool.refresh) + " sam " + sam + " /home/new 0600 </dev/null");
        EXPECT_EQ(r.status, 0) << tool.what << ": " << r.output;
        EXPECT_EQ(mode_of("/home/new/.profile"), 0600) << tool.what;

        std::string move = std::string(tool.move) + " sam /home/moved /home/new";
        // The fallback script takes two more numbers than useshell. Wrapping the name in
        // std::string compares contents; two plain pointers would be compared by address.
        r = run_script(sb, move + (tool.what == std::string("useshell") ? "" : " 1000 100") + " </dev/null");
        EXPECT_EQ(r.status, 0) << tool.what << ": " << r.output;
        EXPECT_EQ(mode_of("/home/new"), -1) << tool.what;
        EXPECT_EQ(mode_of("/home/moved"), 0750) << tool.what;

        // In turn: an option where the name belongs, a home that is not absolute, and a home that
        // climbs with "..". Each must end with status 2.
        for (const char *bad : {" -x 0 /home/x 0750 0600 0644", " sam 0 home/x 0750 0600 0644",
                                " sam 0 /home/../../x 0750 0600 0644"})
            EXPECT_EQ(run_script(sb, std::string(tool.create) + bad + " </dev/null").status, 2)
                << tool.what << bad;
        // Clears the moved home so that the second tool starts from the same state as the first.
        run_script(sb, "rm -rf \"$PLATFORM_ROOT\"/home/moved");
    }
    // useshell's descriptor must be open for reading: 9 is not open, and
    // standard output is the write end of a pipe.
    for (const char *fd : {"9", "1"})
        EXPECT_EQ(run_script(sb, std::string("\"$PLATFORM_ROOT\"/tcb/lib/useshell -t ") + fd +
                                     " -s -- sh sam 0 /home/sam 0600")
                      .status,
                  2)
            << fd;
}

TEST_F(SampleAccounts, ReportsListWhatTheyCoverAndZeroexitAlwaysSucceeds) {
    auto r = run_script(sb, "\"$PLATFORM_ROOT\"/tcb/bin/authck -avn");
    EXPECT_EQ(r.status, 0) << "the sample host has no finding: " << r.output;
    // The clean run above comes first as the baseline; from here on ghost exists in passwd alone,
    // which gives authck something to report and addxusers an account to name.
    sb.add_passwd_line("ghost:x:3999:3999::/home/ghost:/bin/sh");
    r = run_script(sb, "\"$PLATFORM_ROOT\"/tcb/lib/zeroexit -c /tcb/bin/authck -avn");
    // authck has a finding now, yet the status is 0 while its output still comes through.
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.output.find("ghost has no protected entry"), std::string::npos) << r.output;
    r = run_script(sb, "\"$PLATFORM_ROOT\"/tcb/lib/zeroexit -c /tcb/bin/addxusers -es");
    // rfind with position 0 matches at the very start or not at all, so this is a prefix test.
    EXPECT_EQ(r.output.rfind("addxusers: would ", 0), 0u) << r.output;
    EXPECT_NE(r.output.find("\n  ghost (uid 3999)\n"), std::string::npos) << r.output;

    r = run_script(sb, "\"$PLATFORM_ROOT\"/tcb/lib/report.login 1 sam");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output.rfind("report.login: would print the login activity report of account sam", 0), 0u)
        << r.output;
    // The newline and two spaces tie the match to the start of a report row; the heading names sam
    // too and would satisfy a looser search.
    EXPECT_NE(r.output.find("\n  sam "), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("\n  root "), std::string::npos) << r.output;
    r = run_script(sb, "\"$PLATFORM_ROOT\"/tcb/lib/report.term 2 tty01 tty1a");
    EXPECT_NE(r.output.find("\n  tty01 "), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("\n  tty1a "), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("console"), std::string::npos) << r.output;
    EXPECT_EQ(run_script(sb, "\"$PLATFORM_ROOT\"/tcb/lib/report.expire 4 -sam").status, 2);
    EXPECT_EQ(run_script(sb, "\"$PLATFORM_ROOT\"/tcb/lib/report.expire 9").status, 2);
}

} // namespace
