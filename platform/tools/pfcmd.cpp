// pfcmd: the sample host's stand-ins for the host's administration commands.
//
// Each stand-in's host path holds a one-line script that runs
// `pfcmd <command> <arguments>`, so the name a program runs it by never
// matters.  A stand-in either acts on the sample host's emulated state (the
// audit device, the print service's spool, the mount table, the accounts),
// or, for anything that would act on the machine itself (shut it down,
// format or overwrite a device …), only reports: it says on standard output
// what it would do, adds one line to the host's commands log, and succeeds.
#include "platform/account_commands.h"
#include "platform/account_reports.h"
#include "platform/archive_commands.h"
#include "platform/audit_commands.h"
#include "platform/audit_fixtures.h"
#include "platform/integrity_check.h"
#include "platform/mount_commands.h"
#include "platform/password_command.h"
#include "platform/print_service.h"
#include "platform/process_ids.h"
#include "platform/substitute.h"

#include <cstdio>
#include <string_view>

namespace {

using command_main = int (*)(int, char **);

struct command {
    std::string_view name;
    command_main run;
};

// The commands that only report.  The shutdown, file-system, media and
// device commands shadow the machine's own, which must never run.
constexpr std::string_view reporting_commands[] = {
    "shutdown", "fsck",     "format",    "mkdev",    "tar",      "dd",     "idleout", "asktime",
    "relax",    "custom",   "dosformat", "tape",     "tapedump", "doscat", "doscp",   "dosdir",
    "dosls",    "dosmkdir", "dosrm",     "dosrmdir", "accept",   "reject", "lpmove",  "lpsched",
    "lpshut",   "lpusers",  "lpfilter",  "enable",   "disable",  "cancel",
};

constexpr command commands[] = {
    {"authck", authck_main},
    {"passwd", passwd_main},
    {"useshell", useshell_main},
    {"zeroexit", zeroexit_main},
    {"addxusers", addxusers_main},
    {"report.expire", report_expire_main},
    {"report.term", report_term_main},
    {"report.login", report_login_main},
    {"auditcmd", auditcmd_main},
    {"auditd", auditd_main},
    {"chg_audit", chg_audit_main},
    {"lc", lc_main},
    {"reduce", reduce_main},
    {"mount", mount_main},
    {"umount", umount_main},
    {"mnt", mnt_main},
    {"dtype", dtype_main},
    {"cpio", cpio_main},
    {"xrestore", xrestore_main},
    {"execbprg", execbprg_main},
    {"lpadmin", lpadmin_main},
    {"lpforms", lpforms_main},
    {"lpstat", lpstat_main},
    {"lp", lp_main},
    {"fixture-parms", fixture_parms_main},
    {"fixture-caflog", fixture_caflog_main},
};

command_main find(std::string_view name) {
    for (auto c : reporting_commands)
        if (c == name)
            return report_command;
    for (const auto &c : commands)
        if (c.name == name)
            return c.run;
    return nullptr;
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: pfcmd COMMAND [ARGUMENT ...]\n");
        return 2;
    }
    command_main run = find(argv[1]);
    if (!run) {
        std::fprintf(stderr, "pfcmd: %s: not a command of the sample host\n", argv[1]);
        return 2;
    }
    // From here on the stand-in is the command it stands for: its name is the
    // one logged and printed.
    set_auth_parameters(argc - 1, argv + 1);
    return run(argc - 1, argv + 1);
}
