// The platform's own log files under the host's /var/platform: the audit
// records and the reports of the sample host's stand-in commands.  One line a
// record: tab-separated key=value pairs beginning with time=, pid=, prog= (the
// command name) and call=.  Tabs, newlines and backslashes inside a value are
// written as \t, \n and \\.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

constexpr const char *audit_log_path = "/var/platform/audit.log";
constexpr const char *commands_log_path = "/var/platform/commands.log";

using log_fields = std::vector<std::pair<std::string, std::string>>;

// The line as it is written, newline included.
std::string format_log_line(std::string_view call, const log_fields &fields);

// Appends the line to the host log `host_path` with one write(2) on an
// append-only descriptor, so lines of several processes never mix.  False
// when it could not be written; a log is never a reason to fail a caller.
bool append_log_line(const std::string &host_path, std::string_view call, const log_fields &fields);
