/*
 * Keeps one defaults file in memory and answers prefix lookups from it. defopen replaces the
 * stored text, and defread scans that text from its start on each call. The text and the last
 * answer are shared by the whole process.
 */
#include "platform/defaults_file.h"

#include "platform/sys_path.h"

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

namespace {
std::optional<std::string> open_text;
std::string result;
} // namespace

int defopen(const char *host_path) {
    open_text.reset();
    if (host_path == nullptr)
        return 0;
    std::ifstream in(sys_path(host_path), std::ios::binary);
    if (!in)
        return -1;
    std::ostringstream s;
    s << in.rdbuf();
    if (in.bad())
        return -1;
    open_text = s.str();
    return 0;
}

char *defread(const char *prefix) {
    if (!open_text || prefix == nullptr)
        return nullptr;
    std::string_view text = *open_text, want = prefix;
    for (size_t at = 0; at < text.size();) {
        size_t eol = text.find('\n', at);
        std::string_view line =
            text.substr(at, eol == std::string_view::npos ? std::string_view::npos : eol - at);
        if (line.substr(0, want.size()) == want) {
            // The prefix needs its equals sign: "TZ=" on the line "TZ=UTC" gives "UTC", while "TZ"
            // gives "=UTC".
            result = line.substr(want.size());
            return result.data();
        }
        if (eol == std::string_view::npos)
            break;
        at = eol + 1;
    }
    return nullptr;
}
