// The sample host that tools/mkhost builds (and every sandbox uses): the
// invoker has an account, the shadowed commands resolve inside the root, and
// a shadowed command only reports what it would do.
#include <gtest/gtest.h>

#include <set>
#include <unistd.h>

#include "tests/platform/sample_run.h"
#include "tests/support/sandbox.h"

namespace {

using testsupport::Sandbox;

// Runs shell lines in a fresh Sandbox through run_script, then judges them by exit status, by
// combined output and by the files left below the sandbox's root. The commands are found through
// the sandbox's own environment, which also supplies PLATFORM_ROOT to the scripts.
TEST(SampleHost, ShadowedCommandsResolveInsideTheRoot) {
    Sandbox sb;
    for (const char *c : {"shutdown", "mount", "umount", "fsck", "format", "tar", "dd", "mkdev"}) {
        auto r = run_script(sb, std::string("command -v ") + c);
        EXPECT_EQ(r.status, 0) << c;
        // rfind with position 0 is a starts-with test. The added "/" keeps a sibling directory
        // whose name merely begins like the root from matching.
        EXPECT_EQ(r.output.rfind(sb.root() + "/", 0), 0u) << c << " resolves to " << r.output;
    }
    auto r = run_script(sb, "\"$PLATFORM_ROOT/bin/cat\" \"$PLATFORM_ROOT/etc/motd\"");
    EXPECT_EQ(r.status, 0) << "the machine's plain tools are linked: " << r.output;
    EXPECT_NE(r.output.find("sample host"), std::string::npos) << r.output;
}

TEST(SampleHost, ShadowedShutdownOnlyReports) {
    Sandbox sb;
    auto r = run_script(sb, "shutdown -g0:05 -i0 && tar 'cvf' '/dev/rct0' 'my file'");
    EXPECT_EQ(r.status, 0) << r.output;
    // The arguments are quoted again only where needed: 'cvf' comes back bare, while 'my file'
    // keeps its quotes because of the blank. The log has one arg= field per argument and needs no
    // quotes.
    EXPECT_EQ(r.output, "shutdown: would run: shutdown -g0:05 -i0 (sample host: nothing was done)\n"
                        "tar: would run: tar cvf /dev/rct0 'my file' (sample host: nothing was done)\n");
    std::string log = sb.read_file(sb.host("/var/platform/commands.log"));
    EXPECT_NE(log.find("\tprog=shutdown\tcall=command\tcmd=shutdown\targ=-g0:05\targ=-i0\tcwd="),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("\tcmd=tar\targ=cvf\targ=/dev/rct0\targ=my file\t"), std::string::npos) << log;
    EXPECT_NE(log.find("\toutcome=reported\n"), std::string::npos) << log;
}

TEST(SampleHost, AccountsNeverShareAnId) {
    Sandbox sb;
    std::string passwd = sb.read_file(sb.host("/etc/passwd"));
    std::set<std::string> uids, names;
    size_t lines = 0;
    for (size_t at = 0; at < passwd.size();) {
        // The walk relies on every line, the last included, ending in a newline, since the next
        // start is one past it.
        size_t eol = passwd.find('\n', at);
        std::string line = passwd.substr(at, eol - at);
        at = eol + 1;
        ++lines;
        // For "root:x:0:0" the colons are at 4, 6 and 8, so the name is the first 4 characters and
        // the uid is the single character at 7.
        size_t c1 = line.find(':'), c2 = line.find(':', c1 + 1), c3 = line.find(':', c2 + 1);
        names.insert(line.substr(0, c1));
        uids.insert(line.substr(c2 + 1, c3 - c2 - 1));
    }
    // A set drops repeats, so its size equals the line count only when no two accounts share a
    // value.
    EXPECT_EQ(uids.size(), lines) << passwd;
    EXPECT_EQ(names.size(), lines) << passwd;
    EXPECT_TRUE(uids.count(std::to_string(getuid()))) << "the invoker has an entry: " << passwd;
}

TEST(SampleHost, CheckRefusesARootWhoseShadowIsGone) {
    Sandbox sb;
    const std::string check = std::string("sh '") + TESVAN_MKHOST + "' --check --root \"$PLATFORM_ROOT\"";
    EXPECT_EQ(run_script(sb, check).status, 0);
    // A failed rm would also give status 1, so the message about 'tar' is what shows that the
    // check itself ran and refused. The earlier run with status 0 shows that the root was accepted
    // before.
    auto r = run_script(sb, "rm \"$PLATFORM_ROOT/bin/tar\" && " + check);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("'tar' resolves to"), std::string::npos) << r.output;
}

} // namespace
