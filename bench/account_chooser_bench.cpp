// Benchmark (not a test) of the security programs on large hosts: opening
// the user chooser (the rows of every account, sorted, in the pick dialog,
// drawn) and reading one account's record (its password entry joined with
// its protected entry), on hosts of 1,000, 10,000 and 100,000 accounts.
//
// Usage: account_chooser_bench [ACCOUNTS...]
#include "framework/select_list.h"
#include "platform/sys_path.h"
#include "seclayer/choosers.h"
#include "seclayer/layer_windows.h"
#include "seclayer/pick_dialog.h"
#include "seclayer/plist.h"
#include "seclayer/program_hooks.h"
#include "seclayer/user_record.h"

#include <curses.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {
using clock_type = std::chrono::steady_clock;

double ms_since(clock_type::time_point start) {
    return std::chrono::duration<double, std::milli>(clock_type::now() - start).count();
}

std::string user(long i) {
    return "u" + std::to_string(i);
}

// A host of `accounts` accounts, each with its protected entry.
std::string make_host(long accounts) {
    char dir_template[] = "/tmp/chooser-bench-XXXXXX";
    if (!mkdtemp(dir_template)) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    const std::string root = dir_template;
    namespace fs = std::filesystem;
    fs::create_directories(root + "/etc/auth/system");
    std::ofstream(root + "/etc/auth/system/default") << "[default]\nmax_tries=5\ntype=0x20\n";
    std::ofstream(root + "/etc/group") << "users:x:100:\n";
    std::ofstream passwd(root + "/etc/passwd");
    for (long i = 0; i < accounts; ++i) {
        std::string name = user(i);
        passwd << name << ":x:" << 10000 + i << ":100:User number " << i << ":/home/" << name << ":/bin/sh\n";
        std::string dir = root + "/tcb/files/auth/u";
        if (i == 0)
            fs::create_directories(dir);
        std::ofstream(dir + "/" + name) << "[" << name << "]\nuid=" << 10000 + i << "\n";
    }
    return root;
}

struct figures {
    double rows, dialog, first_record, record;
};

figures measure(long accounts) {
    std::string root = make_host(accounts);
    setenv("PLATFORM_ROOT", root.c_str(), 1);
    sys_root_reset();
    figures f{};

    // Reading one account's record: the first look-up builds the account
    // index, the later ones use it.
    auto start = clock_type::now();
    user_free(user_by_name(user(accounts / 2).c_str()));
    f.first_record = ms_since(start);
    const int lookups = 2000;
    start = clock_type::now();
    for (int i = 0; i < lookups; ++i)
        user_free(user_by_name(user((i * 7919L) % accounts).c_str()));
    f.record = ms_since(start) / lookups;

    // Opening the user chooser: its rows, then the dialog over them, drawn.
    start = clock_type::now();
    plist *rows = user_row_list([](const passwd_entry &) { return 1; });
    f.rows = ms_since(start);
    start = clock_type::now();
    pick_dialog dialog;
    if (ppname_open(&dialog, plist_vector(rows), nullptr, "Users", "none") == 0) {
        list_show(dialog.list);
        doupdate();
        ppname_close(&dialog);
    }
    f.dialog = ms_since(start);
    plist_free(rows);

    std::filesystem::remove_all(root);
    return f;
}

} // namespace

// The hooks the layer's start-up asks of a program; the bench never starts
// through it.
const char *prog_file_prefix() {
    return ".bench";
}
const char *prog_context(int) {
    return nullptr;
}
int prog_help_minimum(int, const char *) {
    return 0;
}
void prog_startup(int, const char *) {}

int main(int argc, char **argv) {
    std::vector<long> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::atol(argv[i]));
    if (sizes.empty())
        sizes = {1000, 10000, 100000};

    // A screen that nobody sees: output to /dev/null, 80 by 25.
    setenv("TERM", "xterm", 0);
    setenv("LINES", "25", 1);
    setenv("COLUMNS", "80", 1);
    std::FILE *out = std::fopen("/dev/null", "w");
    SCREEN *screen = newterm(nullptr, out, stdin);
    if (!screen || create_dimension_windows() != 0) {
        std::fprintf(stderr, "no screen to draw on\n");
        return 1;
    }
    std::vector<figures> results;
    for (long n : sizes)
        results.push_back(measure(n));
    endwin();
    delscreen(screen);
    std::fclose(out);

    std::printf("%10s %14s %14s %16s %14s\n", "accounts", "user rows", "pick dialog", "first record",
                "one record");
    for (size_t i = 0; i < sizes.size(); ++i)
        std::printf("%10ld %11.1f ms %11.1f ms %13.2f ms %11.3f ms\n", sizes[i], results[i].rows,
                    results[i].dialog, results[i].first_record, results[i].record);
    return 0;
}
