// Benchmark (not a test) of the account index on a host of 100,000 accounts:
// the time to build it, look-ups by name and by uid per second, and beside
// them one look-up by a plain scan of the same file with awk.
//
// Usage: passwd_index_bench [ACCOUNTS]
#include "platform/user_db.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {
using clock_type = std::chrono::steady_clock;

double seconds_since(clock_type::time_point start) {
    return std::chrono::duration<double>(clock_type::now() - start).count();
}
} // namespace

// Builds a throwaway host, times the three kinds of access on it, removes it, and prints figures
// only if every look-up succeeded. Failures end with status 1.
int main(int argc, char **argv) {
    const long accounts = argc > 1 ? std::atol(argv[1]) : 100000;
    char dir_template[] = "/tmp/passwd-bench-XXXXXX";
    if (!mkdtemp(dir_template)) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string root = dir_template;
    std::filesystem::create_directories(root + "/etc");
    {
        // The enclosing block closes the stream, so the whole file is written out before the first
        // look-up reads it.
        std::ofstream out(root + "/etc/passwd");
        out << "root:x:0:0:root:/root:/bin/sh\n";
        // Starts at 1 because root is already counted: 100000 accounts means root plus user1 to
        // user99999, with uids 100001 to 199999.
        for (long i = 1; i < accounts; ++i)
            out << "user" << i << ":x:" << 100000 + i << ":100:User number " << i << ":/home/user" << i
                << ":/bin/sh\n";
    }
    setenv("PLATFORM_ROOT", root.c_str(), 1);

    auto start = clock_type::now();
    // The first look-up carries the cost of building the index, so its time is taken as the build
    // time.
    if (pw_nametoid("root") != 0) {
        std::fprintf(stderr, "the index does not find root\n");
        return 1;
    }
    double build = seconds_since(start);

    const long lookups = 1000000;
    unsigned long found = 0;
    start = clock_type::now();
    for (long i = 0; i < lookups; ++i) {
        // Cycles through the numbered users without root: for 100000 accounts, i = 99998 gives
        // user99999 and i = 99999 starts again at user1.
        std::string name = "user" + std::to_string(1 + i % (accounts - 1));
        // Adds 1 for a hit and 0 for a miss, which is marked by the uid -1.
        found += pw_nametoid(name.c_str()) != static_cast<uid_t>(-1);
    }
    double by_name = seconds_since(start);
    start = clock_type::now();
    for (long i = 0; i < lookups; ++i)
        found += pw_idtoname(static_cast<uid_t>(100001 + i % (accounts - 1))) != nullptr;
    double by_uid = seconds_since(start);

    std::string last = "user" + std::to_string(accounts - 1);
    // Looks for the last account, so awk must read the whole file before its exit takes effect.
    std::string awk =
        "awk -F: '$1 == \"" + last + "\" { print $3; exit }' " + root + "/etc/passwd >/dev/null";
    start = clock_type::now();
    int rc = std::system(awk.c_str());
    double scan = seconds_since(start);

    std::filesystem::remove_all(root);
    // Both loops add to the same counter, so a full success is 2000000.
    if (found != 2UL * lookups || rc != 0) {
        std::fprintf(stderr, "look-ups failed: %lu of %ld found, awk status %d\n", found, 2 * lookups, rc);
        return 1;
    }
    std::printf("accounts:                 %ld\n", accounts);
    std::printf("index build:              %.1f ms\n", build * 1e3);
    std::printf("look-ups by name:         %.0f per second\n", lookups / by_name);
    std::printf("look-ups by uid:          %.0f per second\n", lookups / by_uid);
    std::printf("one awk -F: scan (last):  %.1f ms\n", scan * 1e3);
    return 0;
}
