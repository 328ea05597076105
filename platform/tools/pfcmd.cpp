// pfcmd: the sample host's stand-ins for the host's administration commands.
//
// Each stand-in's host path holds a one-line script that runs
// `pfcmd <command> <arguments>`, so the name a program runs it by never
// matters.  A command that would act on the machine itself (shut it down,
// mount, format or overwrite a device …) only reports: it says on standard
// output what it would do, adds one line to the host's commands log, and
// succeeds.  It deliberately touches nothing else, so a sample host or a test
// can run every task of the programs without harm.
#include "platform/integrity_check.h"
#include "platform/platform_log.h"
#include "platform/process_ids.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

// The commands that only report.  The shutdown, mount, file-system, media
// and device commands shadow the machine's own, which must never run.
constexpr std::string_view reporting_commands[] = {
    "shutdown", "mount",   "umount", "fsck",     "format",    "mkdev",    "tar",      "dd",
    "idleout",  "asktime", "relax",  "custom",   "dosformat", "tape",     "tapedump", "doscat",
    "doscp",    "dosdir",  "dosls",  "dosmkdir", "dosrm",     "dosrmdir",
};

bool is_reporting(std::string_view name) {
    for (auto c : reporting_commands)
        if (c == name)
            return true;
    return false;
}

// An argument as a person would type it: quoted only when a shell would
// split or expand it.
std::string shown(const std::string &arg) {
    if (!arg.empty() && arg.find_first_of(" \t\n'\"\\$`*?[]{}()<>|&;#~") == std::string::npos)
        return arg;
    std::string out = "'";
    for (char c : arg)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

int report(int argc, char **argv) {
    std::string line = argv[0];
    log_fields fields = {{"cmd", argv[0]}};
    for (int i = 1; i < argc; ++i) {
        line += " " + shown(argv[i]);
        fields.push_back({"arg", argv[i]});
    }
    char cwd[4096];
    fields.push_back({"cwd", getcwd(cwd, sizeof cwd) ? cwd : ""});
    fields.push_back({"uid", std::to_string(getuid())});
    fields.push_back({"outcome", "reported"});
    std::printf("%s: would run: %s (sample host: nothing was done)\n", argv[0], line.c_str());
    std::fflush(stdout);
    if (!append_log_line(commands_log_path, "command", fields))
        std::fprintf(stderr, "%s: cannot write the commands log %s: %s\n", argv[0], commands_log_path,
                     std::strerror(errno));
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: pfcmd COMMAND [ARGUMENT ...]\n");
        return 2;
    }
    // From here on the stand-in is the command it stands for: its name is the
    // one logged and printed.
    set_auth_parameters(argc - 1, argv + 1);
    if (is_reporting(argv[1]))
        return report(argc - 1, argv + 1);
    if (std::strcmp(argv[1], "authck") == 0)
        return authck_main(argc - 1, argv + 1);
    std::fprintf(stderr, "pfcmd: %s: not a command of the sample host\n", argv[1]);
    return 2;
}
