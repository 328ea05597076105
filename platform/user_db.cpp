// Parsers and readers of the passwd and group files.  A malformed line is
// skipped and reported with its line number; a look-up by id or name stops at
// the first entry that matches.
#include "platform/user_db.h"

#include "platform/sys_path.h"

#include <charconv>
#include <fstream>

namespace {
std::vector<std::string> split_colons(const std::string &line) {
    std::vector<std::string> f;
    size_t i = 0;
    for (;;) {
        size_t j = line.find(':', i);
        if (j == std::string::npos) {
            f.push_back(line.substr(i));
            return f;
        }
        f.push_back(line.substr(i, j - i));
        i = j + 1;
    }
}

template <typename Id> db_id<Id> parse_id(const std::string &s) {
    db_id<Id> id;
    unsigned long long v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (!s.empty() && ec == std::errc() && p == s.data() + s.size() && v == static_cast<Id>(v)) {
        id.known = true;
        id.value = static_cast<Id>(v);
    }
    return id;
}

std::string strip_eol(std::string line) {
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

// Calls `take(entry)` for every well-formed entry of the file, in order, and
// `bad(problem)` for every malformed line, until `take` returns false.
template <typename Entry, typename Parse, typename Take, typename Bad>
bool scan_db(const std::string &path, Parse parse, Take take, Bad bad) {
    std::ifstream in(path);
    if (!in)
        return false;
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        std::string why;
        std::optional<Entry> e = parse(strip_eol(line), why);
        if (e) {
            e->line = n;
            if (!take(std::move(*e)))
                break;
        } else if (!why.empty()) {
            bad(db_problem{n, why});
        }
    }
    return true;
}

template <typename Entry, typename Parse>
bool read_db(const std::string &path, std::vector<Entry> &out, std::vector<db_problem> *problems, Parse parse) {
    return scan_db<Entry>(
        path, parse,
        [&out](Entry &&e) {
            out.push_back(std::move(e));
            return true;
        },
        [problems](db_problem &&p) {
            if (problems)
                problems->push_back(std::move(p));
        });
}

template <typename Entry, typename Parse, typename Match>
std::optional<Entry> find_db(const std::string &host_path, Parse parse, Match match) {
    std::optional<Entry> found;
    scan_db<Entry>(
        sys_path(host_path), parse,
        [&](Entry &&e) {
            if (!match(e))
                return true;
            found = std::move(e);
            return false;
        },
        [](db_problem &&) {});
    return found;
}
} // namespace

std::optional<passwd_entry> pw_parse_line(const std::string &line, std::string &why) {
    why.clear();
    if (line.find_first_not_of(" \t") == std::string::npos)
        return std::nullopt;
    auto f = split_colons(line);
    if (f.size() != 7) {
        why = "expected 7 fields separated by colons, found " + std::to_string(f.size());
        return std::nullopt;
    }
    if (f[0].empty()) {
        why = "empty login name";
        return std::nullopt;
    }
    passwd_entry e{f[0], f[1], parse_id<uid_t>(f[2]), parse_id<gid_t>(f[3]), f[4], f[5], f[6], 0};
    if (!e.uid.known) {
        why = "user id is not a number: " + f[2];
        return std::nullopt;
    }
    if (!e.gid.known) {
        why = "group id is not a number: " + f[3];
        return std::nullopt;
    }
    return e;
}

std::optional<group_entry> gr_parse_line(const std::string &line, std::string &why) {
    why.clear();
    if (line.find_first_not_of(" \t") == std::string::npos)
        return std::nullopt;
    auto f = split_colons(line);
    if (f.size() != 4) {
        why = "expected 4 fields separated by colons, found " + std::to_string(f.size());
        return std::nullopt;
    }
    if (f[0].empty()) {
        why = "empty group name";
        return std::nullopt;
    }
    group_entry e{f[0], f[1], parse_id<gid_t>(f[2]), {}, 0};
    if (!e.gid.known) {
        why = "group id is not a number: " + f[2];
        return std::nullopt;
    }
    size_t i = 0;
    while (i < f[3].size()) {
        size_t j = f[3].find(',', i);
        if (j == std::string::npos)
            j = f[3].size();
        if (j > i)
            e.members.push_back(f[3].substr(i, j - i));
        i = j + 1;
    }
    return e;
}

bool pw_read_file(const std::string &path, std::vector<passwd_entry> &out, std::vector<db_problem> *problems) {
    return read_db(path, out, problems, pw_parse_line);
}

bool gr_read_file(const std::string &path, std::vector<group_entry> &out, std::vector<db_problem> *problems) {
    return read_db(path, out, problems, gr_parse_line);
}

std::optional<passwd_entry> pw_by_uid(uid_t uid) {
    return find_db<passwd_entry>("/etc/passwd", pw_parse_line,
                                 [uid](const passwd_entry &e) { return e.uid.value == uid; });
}

std::optional<passwd_entry> pw_by_name(const std::string &name) {
    return find_db<passwd_entry>("/etc/passwd", pw_parse_line,
                                 [&name](const passwd_entry &e) { return e.name == name; });
}

std::optional<group_entry> gr_by_gid(gid_t gid) {
    return find_db<group_entry>("/etc/group", gr_parse_line,
                                [gid](const group_entry &e) { return e.gid.value == gid; });
}

std::optional<group_entry> gr_by_name(const std::string &name) {
    return find_db<group_entry>("/etc/group", gr_parse_line,
                                [&name](const group_entry &e) { return e.name == name; });
}
