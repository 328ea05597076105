// Who may start the accounts program: an invoker other than root needs the
// kernel privileges chown and execsuid; each missing one is named, chown
// first, and then the run ends.
#include "accounts/vorden_startup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "platform/process_ids.h"
#include "tests/accounts/auth_messages.h"
#include "tests/platform/host_root.h"
#include "tests/support/raised_ids.h"
#include "tests/support/slurp.h"

// Runs the startup check as an ordinary user for each set of default privileges, then compares the
// exit status and what was written to stderr. Missing privileges end with 3, a failure to read
// them with 4.
TEST(StartupPrivileges, AnInvokerWithoutThemIsToldWhichAndTurnedAway) {
    if (!testsupport::can_switch_ids())
        GTEST_SKIP() << "needs root to run as an ordinary user";
    load_auth_messages();
    HostRoot root;
    // The ordinary user must be able to pass through each directory above the host root. The loop
    // stops at a path of four characters or fewer, such as /tmp.
    for (std::string dir = root.path(); dir.size() > 4; dir = dir.substr(0, dir.rfind('/')))
        ::chmod(dir.c_str(), 0755);
    root.write("/etc/passwd", "root:x:0:0::/root:/bin/sh\nplain:x:1235:1235::/home/plain:/bin/sh\n");
    // Writable by everyone, because the ordinary user reopens it as stderr.
    const std::string errors = root.write("/errors", "", 0666);
    struct {
        const char *defaults;
        const char *settings;
        int status;
        std::string text;
    } cases[] = {
        {"kernel_privs=0x88\n", "", 0, ""},
        {"kernel_privs=0x0\n", "", 3,
         "vorden: Missing kernel privilege: chown\n"
         "vorden: Missing kernel privilege: execsuid\n"
         "vorden: 2 kernel privilege(s) missing: plain may not run this program\n"},
        {"kernel_privs=0x80\n", "", 3,
         "vorden: Missing kernel privilege: execsuid\n"
         "vorden: 1 kernel privilege(s) missing: plain may not run this program\n"},
        {"kernel_privs=0x88\n", "[platform]\ngetpriv_errno=EIO\n", 4,
         "vorden: Cannot read the kernel privileges of: plain: "},
    };
    for (auto &c : cases) {
        root.write("/etc/auth/system/default", std::string("[default]\n") + c.defaults);
        root.write("/var/platform/settings", c.settings);
        root.write("/errors", "", 0666);
        int status = testsupport::run_as_plain_user([&] {
            // 126 is a status no case expects, so a failed reopen can't pass for a result of the
            // check.
            if (!std::freopen(errors.c_str(), "w", stderr))
                return 126;
            char name[] = "vorden";
            char *argv[] = {name, nullptr};
            set_auth_parameters(1, argv);
            check_kernel_privileges();
            return 0;
        });
        EXPECT_EQ(status, c.status) << c.defaults << c.settings;
        // Only the beginning is compared, since the system's own error text follows the last
        // message. For the empty text the status alone decides.
        EXPECT_EQ(testsupport::slurp(errors).substr(0, c.text.size()), c.text) << c.defaults << c.settings;
    }
}
