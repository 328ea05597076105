// Library directory, user directories and the language path.  The language
// comes from the LC_MESSAGES category, because the whole-locale query can
// answer a composite string on Linux.
#include "framework/lib_path.h"

#include "platform/install_dirs.h"
#include "platform/regular_open.h"

#include <sys/stat.h>

#include <clocale>
#include <cstdlib>
#include <cstring>

namespace {

// Environment names of the library directory and the user directories.
std::string lib_env = "QVLIB";
std::string path_env = "QVPATH";

constexpr std::size_t lang_path_limit = 511; // a 512-byte path with its NUL
constexpr std::size_t path_entry_limit = 244;

// A flag of its own, because a built path can be empty after the cut to the limit.
bool built = false;
std::string built_path;

} // namespace

std::string env_or(const char *name, const char *dflt) {
    // A variable that is set but empty counts as set, so its empty value wins over the default.
    const char *v = std::getenv(name);
    return v ? v : (dflt ? dflt : "");
}

std::string lib_dir() {
    return env_or(lib_env.c_str(), installed_framework_dir());
}

std::string user_dirs() {
    const char *v = std::getenv(path_env.c_str());
    if (v)
        return v;
    return env_or("HOME", "");
}

void lib_env_prefix(const char *prefix) {
    // Null acts as an empty prefix. Only later calls of lib_dir and user_dirs see the new names; a
    // path that lang_path has already built stays as it is.
    std::string p = prefix ? prefix : "";
    lib_env = (p + "LIB").substr(0, 15);
    path_env = (p + "PATH").substr(0, 15);
}

// With user directory /u, library /l and locale de_CH.UTF-8 the result is
// /u:/l/de/CH:/l/de:/l/english:/l/english/us. For C it is /u:/l/english:/l/english/us.
std::string lang_path_build(const std::string &userdirs, const std::string &libdir,
                            const std::string &locale) {
    std::string language, territory;
    std::size_t us = locale.find('_');
    if (us == std::string::npos) {
        language = locale.substr(0, locale.find('.'));
    } else {
        language = locale.substr(0, us);
        std::size_t dot = locale.find('.', us + 1);
        territory = locale.substr(us + 1, dot == std::string::npos ? std::string::npos : dot - us - 1);
    }
    // "C" and "POSIX" carry no language of their own.
    if (language == "C" || language == "POSIX")
        language.clear();

    std::string path = userdirs;
    // The territory directory comes before its language, so the more specific file is found first.
    // A locale without a territory adds neither entry.
    if (!language.empty() && !territory.empty())
        path += ":" + libdir + "/" + language + "/" + territory + ":" + libdir + "/" + language;
    if (language != "english")
        path += ":" + libdir + "/english";
    // Left out for english_us, whose own entries already include this directory.
    if (language != "english" || territory != "us")
        path += ":" + libdir + "/english/us";

    // Keep to the limit by leaving off whole entries, never half of one.
    if (path.size() > lang_path_limit) {
        // The search for a colon starts at index 511, so an entry ending exactly at the limit is
        // kept. If there is no colon that early, the path becomes empty.
        std::size_t cut = path.rfind(':', lang_path_limit);
        path.resize(cut == std::string::npos ? 0 : cut);
    }
    return path;
}

const char *lang_path(const char *userdirs, const char *libdir) {
    if (!built) {
        // A null locale only queries the category, so the program must have set its locale before
        // the first call. Later calls ignore their arguments, and the returned pointer stays valid
        // because the string is not changed again.
        const char *loc = std::setlocale(LC_MESSAGES, nullptr);
        built_path = lang_path_build(userdirs ? userdirs : "", libdir ? libdir : "", loc ? loc : "");
        built = true;
    }
    return built_path.c_str();
}

namespace {

// Calls `try_one` with each candidate name in search order until it says yes.
template <typename F> bool walk_path(const char *path, const char *fallback, const char *name, F try_one) {
    if (!name)
        return false;
    if (path) {
        const char *p = path;
        while (true) {
            const char *end = std::strchr(p, ':');
            std::size_t len = end ? std::size_t(end - p) : std::strlen(p);
            // An empty entry would otherwise turn into /name at the root.
            if (len > 0 && len < path_entry_limit) {
                std::string candidate(p, len);
                candidate += '/';
                candidate += name;
                if (try_one(candidate))
                    return true;
            }
            if (!end)
                break;
            p = end + 1;
        }
    }
    // The fallback is tried last, even when path is null, and has no length limit.
    if (fallback) {
        std::string candidate = std::string(fallback) + "/" + name;
        if (try_one(candidate))
            return true;
    }
    return false;
}

} // namespace

int path_find(const char *path, const char *fallback, const char *name, std::string &found) {
    found.clear();
    bool ok = walk_path(path, fallback, name, [&](const std::string &c) {
        struct stat st;
        // Existence is enough here: a directory or an unreadable file also matches.
        if (::stat(c.c_str(), &st) != 0)
            return false;
        found = c;
        return true;
    });
    return ok ? 1 : 0;
}

FILE *path_open(const char *path, const char *fallback, const char *name, const char *mode) {
    FILE *fp = nullptr;
    walk_path(path, fallback, name, [&](const std::string &c) {
        // A candidate that fails to open does not end the search, and fp is null again if the last
        // one fails too.
        fp = fopen_regular(c.c_str(), mode);
        return fp != nullptr;
    });
    return fp;
}

FILE *lib_open(const char *name) {
    std::string users = user_dirs();
    std::string lib = lib_dir();
    return path_open(users.c_str(), lib.c_str(), name, "r");
}
