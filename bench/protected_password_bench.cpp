// Benchmark (not a test) of the protected password database on a host of
// 100,000 accounts, one file each: reading one account's entry, putting one,
// and walking every entry, beside one grep of the same account's line in
// /etc/shadow-style one-file storage.
//
// Usage: protected_password_bench [ACCOUNTS]
#include "platform/protected_password.h"
#include "platform/sys_path.h"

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

std::string user(long i) {
    return "u" + std::to_string(i);
}
} // namespace

// Writes the same accounts as single protected files and as one shadow-style file, then times
// reads, puts and a full walk on the first against one grep on the second. The tree is removed
// before the results are judged, so a failed run leaves nothing behind either.
int main(int argc, char **argv) {
    const long accounts = argc > 1 ? std::atol(argv[1]) : 100000;
    char dir_template[] = "/tmp/prpw-bench-XXXXXX";
    if (!mkdtemp(dir_template)) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string root = dir_template;
    namespace fs = std::filesystem;
    fs::create_directories(root + "/etc/auth/system");
    std::ofstream(root + "/etc/auth/system/default") << "[default]\nmax_tries=5\nexpire=5184000\n";
    {
        std::ofstream shadow(root + "/etc/shadow");
        for (long i = 0; i < accounts; ++i) {
            std::string name = user(i);
            // The directory is named by the account's first letter; every name here starts with u,
            // so creating it once, for the first account, is enough.
            std::string dir = root + "/tcb/files/auth/" + name[0];
            if (i == 0)
                fs::create_directories(dir);
            std::ofstream(dir + "/" + name)
                << "[" << name << "]\nuid=" << 100000 + i
                << "\npassword=abAAAAAAAAAAA\ntype=0x20\nlast_change=1700000000\n";
            shadow << name << ":abAAAAAAAAAAA:19700:0:99999:7:::\n";
        }
    }
    setenv("PLATFORM_ROOT", root.c_str(), 1);
    // Must follow the setenv, so that the paths used from here on lie under the temporary root.
    sys_root_reset();
    const std::string last = user(accounts - 1);

    const int reads = 10000;
    long found = 0;
    auto start = clock_type::now();
    // The stride scatters the reads instead of following creation order: with 100000 accounts, i =
    // 13 gives 102947 and so u2947. As 7919 shares no factor with 100000, the 10000 reads there
    // all hit different accounts.
    for (int i = 0; i < reads; ++i)
        found += getprpwnam(user(i * 7919L % accounts).c_str()) != nullptr;
    double read = seconds_since(start) / reads;

    const int puts = 200;
    // Copied by value, so the loop below alters its own entry and not the one the look-up
    // returned.
    prpw_entry e = *getprpwnam(last.c_str());
    start = clock_type::now();
    for (int i = 0; i < puts; ++i) {
        // The value runs from 0 to 199, so each put writes a record that differs from the last;
        // the flag marks the field as set.
        e.own.bad_logins = static_cast<uint16_t>(i);
        e.own_flags.w2 |= PW2_BADLOGINS;
        found += putprpwnam(last.c_str(), &e) != 0;
    }
    double put = seconds_since(start) / puts;

    long walked = 0;
    start = clock_type::now();
    setprpwent();
    while (getprpwent())
        ++walked;
    // Ending the walk is part of the measured time.
    endprpwent();
    double walk = seconds_since(start);

    // The caret and colon pin the whole name, so u9 would not also match u99.
    std::string grep = "grep '^" + last + ":' " + root + "/etc/shadow >/dev/null";
    start = clock_type::now();
    int rc = std::system(grep.c_str());
    double scan = seconds_since(start);

    fs::remove_all(root);
    // Success needs 10200 hits from reads and puts together, and a walk that meets each account
    // exactly once in number.
    if (found != reads + puts || walked != accounts || rc != 0) {
        std::fprintf(stderr, "failed: %ld found of %d, %ld walked of %ld, grep status %d\n", found,
                     reads + puts, walked, accounts, rc);
        return 1;
    }
    std::printf("accounts:                        %ld\n", accounts);
    // Times are kept in seconds; 1e6 turns them into microseconds and 1e3 into milliseconds.
    std::printf("read one entry (getprpwnam):     %.1f us\n", read * 1e6);
    std::printf("put one entry (putprpwnam):      %.2f ms\n", put * 1e3);
    std::printf("walk every entry:                %.2f s\n", walk);
    std::printf("one grep of shadow-style file:   %.1f ms\n", scan * 1e3);
    return 0;
}
