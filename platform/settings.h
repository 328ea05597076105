// The platform's settings: the sample host's facts that Linux does not keep
// (run level, node name, NIS users …) and the test hooks that make the
// platform's calls fail on purpose.  One record [platform] in the host's
// /var/platform/settings; a missing file or key means the default.
#pragma once

#include <optional>
#include <string>
#include <vector>

constexpr const char *settings_path = "/var/platform/settings";

struct host_settings {
    bool faketcb = false;                     // a damaged trusted computing base may be tolerated
    std::vector<std::string> nis_users;       // accounts that come from NIS
    std::string group_name_chars = "_-";      // characters a group name may have besides letters and digits
    std::optional<char> runlevel;             // the sample host's run level
    std::optional<std::string> nodename;      // the sample host's node name
    std::optional<std::string> getpriv_errno; // test hooks: the errno (a name such as EIO, or a number)
    std::optional<std::string> auditr_result; //   "open" or an errno
    std::optional<std::string> auditw_errno;
    std::vector<std::string> audit_request_errno; // "<request>:<errno>"
};

// The settings as the file now says.  The file is read again when it has
// changed since the last call.  Lines that do not parse are skipped (and
// logged), so one bad line costs only itself.
const host_settings &platform_settings();
