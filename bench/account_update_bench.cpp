// Benchmark helper (not a test) for the account update sequence, on the
// host PLATFORM_ROOT names:
//   account_update_bench MESSAGES loop NAME        updates NAME for ever,
//       alternating two versions of its comment, a group membership, its
//       nice value and its authorisations (for the crash run, which kills it)
//   account_update_bench MESSAGES write NAME N     writes version N (0 or 1) once
//   account_update_bench MESSAGES update NAME      one comment change, timed
//   account_update_bench MESSAGES create NAME UID  one new account, timed
// MESSAGES is the accounts program's built message file (.autherror).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "accounts/account_messages.h"
#include "accounts/account_update.h"
#include "platform/process_ids.h"
#include "platform/protected_password.h"
#include "seclayer/msgfile.h"
#include "seclayer/plist.h"
#include "seclayer/user_record.h"

namespace {

using clock_type = std::chrono::steady_clock;

int fail(const char *what, const char *text) {
    std::fprintf(stderr, "account_update_bench: %s: %s\n", what, text ? text : "");
    return 1;
}

plist *group_list(bool with_second) {
    plist *groups = plist_new_strs(4, 4);
    plist_append(groups, "sample");
    if (with_second)
        plist_append(groups, "crashgrp");
    return groups;
}

// One version of the account: `version` 0 or 1.
const char *write_version(const char *name, int version, char *buf, size_t len) {
    user_free(current_user);
    current_user = user_by_name(name);
    if (!current_user || current_user->state != US_EXISTS)
        return "the account is not whole";
    current_user->pw.gecos = version ? "Crash B" : "Crash A";
    prpw_entry &e = current_user->prpw;
    e.own.nice = version ? 5 : 0;
    e.own_flags.w1 |= PW1_NICE;
    if (version) {
        e.own.cmd_auths = 1u << 2; // lp
        e.own_flags.w1 |= PW1_CMDAUTHS;
    } else {
        e.own_flags.w1 &= ~PW1_CMDAUTHS;
    }
    plist *groups = group_list(version);
    const char *result =
        write_current_user(UF_PASSWD | UF_PRPW | UF_GROUPS | UF_SUBSYS, groups, nullptr, buf, len);
    plist_free(groups);
    return result;
}

double timed_update(const char *name, char *buf, size_t len) {
    user_free(current_user);
    current_user = user_by_name(name);
    if (!current_user || current_user->state != US_EXISTS)
        return -1;
    auto start = clock_type::now();
    current_user->pw.gecos = "Changed by the bench";
    if (write_current_user(UF_PASSWD, nullptr, nullptr, buf, len))
        return -1;
    return std::chrono::duration<double, std::milli>(clock_type::now() - start).count();
}

double timed_create(const char *name, const char *uid, char *buf, size_t len) {
    auto start = clock_type::now();
    current_user = user_by_name(name);
    if (!current_user || current_user->state != US_NONE)
        return -1;
    current_user->pw.name = current_user->prpw.own.name = name;
    current_user->prpw.own_flags.w1 |= PW1_NAME;
    current_user->uid = static_cast<uid_t>(std::strtoul(uid, nullptr, 10));
    current_user->pw.uid = {true, current_user->uid};
    current_user->prpw.own.uid = current_user->uid;
    current_user->prpw.own_flags.w1 |= PW1_UID | PW1_TYPE;
    current_user->prpw.own.type = 1u << 5;
    current_user->pw.gid = {true, 2001};
    current_user->pw.gecos = "Made by the bench";
    current_user->pw.home = std::string("/home/") + name;
    current_user->pw.shell = "/bin/sh";
    plist *groups = plist_new_strs(1, 1);
    const char *result = write_current_user(required_for_current_user(), groups, nullptr, buf, len);
    plist_free(groups);
    if (result)
        return -1;
    return std::chrono::duration<double, std::milli>(clock_type::now() - start).count();
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 4)
        return fail("usage", "account_update_bench MESSAGES loop|update|create NAME [UID]");
    set_auth_parameters(argc, argv);
    if (!mf_load(argv[1], MF_PRELOAD))
        return fail(argv[1], mf_error());
    load_auth_standard(argv[1]);
    const std::string mode = argv[2];
    const char *name = argv[3];
    char buf[1024];
    if (mode == "write" && argc > 4) {
        const char *problem = write_version(name, std::atoi(argv[4]) % 2, buf, sizeof buf);
        return problem ? fail("write", problem) : 0;
    }
    if (mode == "loop") {
        for (unsigned long i = 0;; ++i)
            if (const char *problem = write_version(name, static_cast<int>(i % 2), buf, sizeof buf))
                return fail("update", problem);
    }
    double ms = mode == "update"               ? timed_update(name, buf, sizeof buf)
                : mode == "create" && argc > 4 ? timed_create(name, argv[4], buf, sizeof buf)
                                               : -2;
    if (ms < 0)
        return fail(mode.c_str(), ms < -1 ? "unknown mode" : buf);
    std::printf("%.3f\n", ms);
    return 0;
}
