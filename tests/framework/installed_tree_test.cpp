// A tree installed under a prefix runs as it is: without QVLIB a framework
// program finds its message strings in <prefix>/lib/brenk, and the
// definition directory a program takes without TESVAN, <prefix>/lib/tesvan,
// holds the framework's files too.  The test build's prefix is a directory
// of its own inside the build tree, made and removed here.
#include "framework/lib_path.h"
#include "platform/install_dirs.h"

#include "tests/support/compile_def.h"
#include "tests/support/sandbox.h"
#include "tests/support/terminal.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;
using namespace testsupport;

TEST(InstalledTree, StartsWithoutTesvanOrQvlib) {
    const std::string prefix = TESVAN_INSTALL_PREFIX;
    if (prefix.rfind(TESVAN_BINARY_DIR "/", 0) != 0)
        GTEST_SKIP() << "installs only into a prefix inside the build tree, as scripts/test.sh sets it";
    fs::remove_all(prefix);
    std::string err;
    ASSERT_EQ(run_tool({TESVAN_CMAKE_COMMAND, "--install", TESVAN_BINARY_DIR}, &err), 0) << err;
    EXPECT_EQ(installed_framework_dir(), prefix + "/lib/brenk");
    EXPECT_EQ(installed_definition_dir(), prefix + "/lib/tesvan");
    std::string found;
    EXPECT_EQ(path_find("", installed_definition_dir(), "libstrs", found), 1);

    // A framework program placed in the installed tree.
    const std::string program = prefix + "/bin/fw_start_demo";
    fs::copy_file(TESVAN_TEST_PROGRAMS "/fw_start_demo", program);
    Sandbox sb;
    launch_options o;
    o.argv = {program};
    o.env = sb.env({{"QVLIB", ""}, {"TESVAN", ""}, {"QVPATH", ""}});
    {
        Terminal t(o);
        EXPECT_TRUE(t.wait_for_text("fw_start_demo ready"));
        t.send_key("Return");
        EXPECT_EQ(t.wait_exit_code(), 0);
        expect_no_sanitizer_report(t.stderr_text());
    }
    fs::remove_all(prefix);
}
