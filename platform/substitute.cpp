#include "platform/substitute.h"

#include "platform/exec_path.h"
#include "platform/platform_log.h"
#include "platform/sys_path.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {
// An argument as a person would type it: quoted only when a shell would
// split or expand it.
std::string shown(const std::string &arg) {
    // An empty argument is quoted too, as '', or it would vanish from the printed line.
    if (!arg.empty() && arg.find_first_of(" \t\n'\"\\$`*?[]{}()<>|&;#~") == std::string::npos)
        return arg;
    std::string out = "'";
    // A single quote cannot stand inside single quotes, so it closes the string, adds an escaped
    // quote and reopens it: it's becomes 'it'\''s'.
    for (char c : arg)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}
} // namespace

std::string substitute_path(std::string_view arg) {
    if (arg.empty() || arg[0] != '/' || is_machine_path(arg))
        return std::string(arg);
    const std::string &root = sys_root();
    // The character after the prefix must be a slash or the end: with the root /srv/h, /srv/h/etc
    // stays as it is but /srv/host goes on to sys_path.
    if (!root.empty() && arg.substr(0, root.size()) == root &&
        (arg.size() == root.size() || arg[root.size()] == '/'))
        return std::string(arg);
    return sys_path(arg);
}

void log_command(int argc, char **argv, std::string_view outcome) {
    log_fields fields = {{"cmd", argv[0]}};
    for (int i = 1; i < argc; ++i)
        fields.push_back({"arg", argv[i]});
    char cwd[4096];
    fields.push_back({"cwd", getcwd(cwd, sizeof cwd) ? cwd : ""});
    fields.push_back({"uid", std::to_string(getuid())});
    fields.push_back({"outcome", std::string(outcome)});
    if (!append_log_line(commands_log_path, "command", fields))
        std::fprintf(stderr, "%s: cannot write the commands log %s: %s\n", argv[0], commands_log_path,
                     std::strerror(errno));
}

int report_would(int argc, char **argv, const std::string &what, const std::vector<std::string> &details) {
    std::printf("%s: would %s (sample host: nothing was done)\n", argv[0], what.c_str());
    for (const auto &line : details)
        std::printf("%s\n", line.c_str());
    // Flushed before logging, so the report comes out ahead of a warning log_command may print.
    std::fflush(stdout);
    log_command(argc, argv, "reported");
    return 0;
}

int report_command(int argc, char **argv) {
    std::string line = argv[0];
    for (int i = 1; i < argc; ++i)
        line += " " + shown(argv[i]);
    return report_would(argc, argv, "run: " + line);
}

bool acceptable_name(const char *command, std::string_view name) {
    if (!name.empty() && name[0] != '-')
        return true;
    std::fprintf(stderr, "%s: not a name: '%.*s'\n", command, static_cast<int>(name.size()), name.data());
    return false;
}

int refuse_command(int argc, char **argv, const std::string &message, int status) {
    std::fprintf(stderr, "%s: %s\n", argv[0], message.c_str());
    log_command(argc, argv, "refused");
    return status;
}
