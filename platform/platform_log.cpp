/*
 * Formats a log record completely in memory and then appends it to its file. format_log_line puts
 * the fixed fields first and the caller's after them, in the order given.
 */
#include "platform/platform_log.h"

#include "platform/process_ids.h"
#include "platform/record_file.h"
#include "platform/sys_path.h"

#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace {
// The separator depends on whether anything is there yet, so the first field gets no tab. Only the
// value is escaped; a key must contain no tab or '='.
void put_field(std::string &out, std::string_view key, std::string_view value) {
    if (!out.empty())
        out += '\t';
    out += key;
    out += '=';
    append_escaped(out, value);
}
} // namespace

std::string format_log_line(std::string_view call, const log_fields &fields) {
    std::string line;
    const char *prog = command_name();
    put_field(line, "time", std::to_string(static_cast<long long>(std::time(nullptr))));
    put_field(line, "pid", std::to_string(static_cast<long>(getpid())));
    put_field(line, "prog", prog ? prog : "");
    put_field(line, "call", call);
    for (const auto &[key, value] : fields)
        put_field(line, key, value);
    return line + "\n";
}

bool append_log_line(const std::string &host_path, std::string_view call, const log_fields &fields) {
    std::string line = format_log_line(call, fields);
    // O_NOFOLLOW makes the open fail when the log's last path component is a symbolic link.
    int fd = open(sys_path(host_path).c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0)
        return false;
    ssize_t n = write(fd, line.data(), line.size());
    close(fd);
    // A short write counts as failure too.
    return n == static_cast<ssize_t>(line.size());
}
