// Who may start the terminal program: an invoker other than root needs the
// kernel privileges chown and execsuid, and is told in the terminal
// program's own words which are missing.
#include "accounts/vorden_startup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "platform/process_ids.h"
#include "tests/platform/host_root.h"
#include "tests/support/raised_ids.h"
#include "tests/support/slurp.h"
#include "tests/terminals/term_messages.h"

TEST(TerminalStartupPrivileges, AnInvokerWithoutExecsuidIsToldSoAndTurnedAway) {
    if (!testsupport::can_switch_ids())
        GTEST_SKIP() << "needs root to run as an ordinary user";
    load_term_messages();
    HostRoot root;
    // The ordinary user must be able to pass through the directories above the files. The loop
    // cuts one name at a time and stops at four characters or fewer: from /tmp/a/b it opens
    // /tmp/a/b and /tmp/a but leaves /tmp alone.
    for (std::string dir = root.path(); dir.size() > 4; dir = dir.substr(0, dir.rfind('/')))
        ::chmod(dir.c_str(), 0755);
    root.write("/etc/passwd", "root:x:0:0::/root:/bin/sh\nplain:x:1235:1235::/home/plain:/bin/sh\n");
    const std::string errors = root.write("/errors", "", 0666);
    // The two values differ only in the bit 0x08, and without it execsuid is the one privilege
    // reported missing.
    struct {
        const char *privs;
        int status;
        std::string text;
    } cases[] = {
        {"0x88", 0, ""},
        {"0x80", 3,
         "ulvin: Missing kernel privilege: execsuid\n"
         "ulvin: 1 kernel privilege(s) missing: plain may not run the terminal program\n"},
    };
    for (auto &c : cases) {
        root.write("/etc/auth/system/default", std::string("[default]\nkernel_privs=") + c.privs + "\n");
        root.write("/errors", "", 0666);
        int status = testsupport::run_as_plain_user([&] {
            // Opened after the ids are switched, hence the mode 0666 above. Status 126 matches
            // neither expected status, so a failed redirection cannot pass for a result.
            if (!std::freopen(errors.c_str(), "w", stderr))
                return 126;
            char name[] = "ulvin";
            char *argv[] = {name, nullptr};
            set_auth_parameters(1, argv);
            check_kernel_privileges("term");
            // Reached only when the check returns; a refusal ends the process with status 3
            // instead.
            return 0;
        });
        EXPECT_EQ(status, c.status) << c.privs;
        EXPECT_EQ(testsupport::slurp(errors), c.text) << c.privs;
    }
}
