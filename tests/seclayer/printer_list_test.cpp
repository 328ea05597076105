// The printers the print service lists, read from a stand-in lpstat on the
// host: classes and devices (a device URI with colons of its own), the
// default destination, complaints on standard error that are not printers,
// and a host without lpstat.  The list is kept for the run, so each test
// runs in a process of its own.
#include "seclayer/printer_list.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "seclayer/child_settings.h"
#include "seclayer/plist.h"
#include "tests/platform/host_root.h"
#include "tests/support/fresh_process.h"

namespace {

const char *const lpstat = "#!/bin/sh\n"
                           "case \"$1\" in\n"
                           "-c) printf 'members of class fast:\\n\\tp1\\n\\tp2\\n'\n"
                           "    echo 'lpstat: class list: unexpected reply' >&2 ;;\n"
                           "-v) printf 'device for p1: /dev/lp0\\n'\n"
                           "    printf 'device for p2: ipp://print.example:631/printers/p2\\n'\n"
                           "    printf 'device for fast: /dev/null\\nscheduler is running\\n' ;;\n"
                           "-d) printf 'system default destination: p2\\nmore: text\\n' ;;\n"
                           "esac\n";

std::vector<std::string> printers() {
    std::vector<std::string> names;
    for (int i = 0; i < plist_count(printer_list()); ++i)
        names.push_back(plist_at(printer_list(), i));
    return names;
}

class PrinterList : public ::testing::Test {
  protected:
    // In the fresh run: the host's children find their commands in its
    // /bin and /usr/bin.
    void start(bool with_lpstat, const char *lpdest) {
        if (with_lpstat)
            root.write("/usr/bin/lpstat", lpstat, 0755);
        root.write("/bin/.keep", "");
        if (lpdest)
            setenv("LPDEST", lpdest, 1);
        else
            unsetenv("LPDEST");
        set_wem_params(022);
    }
    HostRoot root;
};

TEST_F(PrinterList, ClassesAndDevicesSortedOnceEach) {
    if (testsupport::rerun_in_fresh_process())
        return;
    start(true, nullptr);
    EXPECT_EQ(printers(), (std::vector<std::string>{"fast", "p1", "p2"}));
    EXPECT_STREQ(default_printer(), "p2");
    EXPECT_STREQ(first_printer(), "p2");
    EXPECT_EQ(printer_count(), 3);
    EXPECT_TRUE(printer_exists("p1"));
    EXPECT_FALSE(printer_exists("lpstat"));
    EXPECT_FALSE(printer_exists("ipp"));
}

TEST_F(PrinterList, UnknownDestinationStillListed) {
    if (testsupport::rerun_in_fresh_process())
        return;
    start(true, "elsewhere");
    EXPECT_EQ(printers(), (std::vector<std::string>{"elsewhere", "fast", "p1", "p2"}));
    EXPECT_STREQ(default_printer(), "elsewhere");
}

TEST_F(PrinterList, NoPrintServiceGivesAnEmptyList) {
    if (testsupport::rerun_in_fresh_process())
        return;
    start(false, nullptr);
    EXPECT_TRUE(printers().empty());
    EXPECT_EQ(default_printer(), nullptr);
    EXPECT_EQ(first_printer(), nullptr);
}

TEST(PrintCommand, ArgumentsWithAndWithoutAPrinter) {
    std::vector<std::string> argv;
    EXPECT_STREQ(lp_args(nullptr, argv), "lp");
    EXPECT_EQ(argv, (std::vector<std::string>{"lp", "-c"}));
    lp_args("p 1", argv);
    EXPECT_EQ(argv, (std::vector<std::string>{"lp", "-c", "-dp 1"}));
}

} // namespace
