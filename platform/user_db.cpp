// Parsers and readers of the passwd and group files.  A malformed line is
// reported with its line number.
#include "platform/user_db.h"

#include <charconv>
#include <fstream>

namespace {
// Keeps empty fields, so the field count is the number of colons plus one: "a::b" gives "a", ""
// and "b", and an empty line gives one empty field.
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

// Returns an id whose known flag is set only when the whole string is a decimal number that fits
// Id. The callers turn an unknown id into a problem message.
template <typename Id> db_id<Id> parse_id(const std::string &s) {
    db_id<Id> id;
    unsigned long long v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // from_chars takes no sign or leading space for an unsigned type, and p must reach the end, so
    // "-1" and "12x" fail. The cast back catches numbers too big for Id: with a 32-bit Id,
    // 4294967296 would become 0, the id of root.
    if (!s.empty() && ec == std::errc() && p == s.data() + s.size() && v == static_cast<Id>(v)) {
        id.known = true;
        id.value = static_cast<Id>(v);
    }
    return id;
}

std::string strip_eol(std::string line) {
    // getline has already removed the newline; this drops the carriage return of a DOS line
    // ending, which would otherwise stay in the last field.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

// Calls `take(entry)` for every well-formed entry of the file, in order, and
// `bad(problem)` for every malformed line, until one of them returns false.
template <typename Entry, typename Parse, typename Take, typename Bad>
bool scan_db(const std::string &path, Parse parse, Take take, Bad bad) {
    // False means that the file could not be opened. A scan stopped early by a callback still
    // returns true.
    std::ifstream in(path);
    if (!in)
        return false;
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        // Blank lines count too, so the number matches what an editor shows.
        ++n;
        std::string why;
        std::optional<Entry> e = parse(strip_eol(line), why);
        if (e) {
            e->line = n;
            if (!take(std::move(*e)))
                break;
        } else if (!why.empty()) {
            // An empty reason marks a blank line, which is neither an entry nor a problem and is
            // passed over.
            if (!bad(db_problem{n, why}))
                break;
        }
    }
    return true;
}

template <typename Entry, typename Parse>
bool read_db(const std::string &path, std::vector<Entry> &out, std::vector<db_problem> *problems,
             Parse parse) {
    // Entries are appended to out, which is not cleared first. Both callbacks return true, so a
    // malformed line does not stop the reading.
    return scan_db<Entry>(
        path, parse,
        [&out](Entry &&e) {
            // NIS lines are dropped here without a problem being noted. A caller that has to keep
            // them, for instance to write the file back, needs the scan functions.
            if (!e.nis)
                out.push_back(std::move(e));
            return true;
        },
        [problems](db_problem &&p) {
            if (problems)
                problems->push_back(std::move(p));
            return true;
        });
}

bool is_nis_line(const std::string &line) {
    return !line.empty() && (line[0] == '+' || line[0] == '-');
}

// The fields of an NIS line are optional and its ids may be empty.
template <typename Entry> Entry nis_entry(const std::string &line, const std::vector<std::string> &f) {
    // The name keeps its leading sign, as in "+@staff". The other fields are not parsed; raw holds
    // the line so that the format functions can give it back unchanged.
    Entry e{};
    e.name = f[0];
    e.nis = true;
    e.raw = line;
    return e;
}
} // namespace

std::optional<passwd_entry> pw_parse_line(const std::string &line, std::string &why) {
    why.clear();
    if (line.find_first_not_of(" \t") == std::string::npos)
        return std::nullopt;
    auto f = split_colons(line);
    // Tested before the field count, because a lone "+" is a complete NIS line with a single
    // field.
    if (is_nis_line(line))
        return nis_entry<passwd_entry>(line, f);
    // Colons cannot be escaped, so one typed inside the gecos text makes eight fields and the line
    // is rejected.
    if (f.size() != 7) {
        why = "expected 7 fields separated by colons, found " + std::to_string(f.size());
        return std::nullopt;
    }
    if (f[0].empty()) {
        why = "empty login name";
        return std::nullopt;
    }
    // The last three values are the line number, the NIS mark and the raw text. scan_db fills in
    // the line number; an entry parsed directly keeps 0.
    passwd_entry e{f[0], f[1], parse_id<uid_t>(f[2]), parse_id<gid_t>(f[3]), f[4], f[5], f[6], 0, false, {}};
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
    if (is_nis_line(line))
        return nis_entry<group_entry>(line, f);
    if (f.size() != 4) {
        why = "expected 4 fields separated by colons, found " + std::to_string(f.size());
        return std::nullopt;
    }
    if (f[0].empty()) {
        why = "empty group name";
        return std::nullopt;
    }
    group_entry e{f[0], f[1], parse_id<gid_t>(f[2]), {}, 0, false, {}};
    if (!e.gid.known) {
        why = "group id is not a number: " + f[2];
        return std::nullopt;
    }
    // Empty names between commas are dropped: "a,,b," gives a and b, and an empty field gives no
    // members. Formatting such an entry again therefore writes "a,b".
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

bool pw_read_file(const std::string &path, std::vector<passwd_entry> &out,
                  std::vector<db_problem> *problems) {
    return read_db(path, out, problems, pw_parse_line);
}

bool gr_read_file(const std::string &path, std::vector<group_entry> &out, std::vector<db_problem> *problems) {
    return read_db(path, out, problems, gr_parse_line);
}

std::string pf_format_pwent(const passwd_entry &e) {
    // Rebuilding an NIS line from its fields would lose what nis_entry did not parse, so the
    // stored text is returned.
    if (e.nis)
        return e.raw;
    return e.name + ":" + e.password + ":" + std::to_string(e.uid.value) + ":" + std::to_string(e.gid.value) +
           ":" + e.gecos + ":" + e.home + ":" + e.shell;
}

std::string pf_format_grent(const group_entry &e) {
    if (e.nis)
        return e.raw;
    std::string line = e.name + ":" + e.password + ":" + std::to_string(e.gid.value) + ":";
    for (size_t i = 0; i < e.members.size(); ++i)
        line += (i ? "," : "") + e.members[i];
    return line;
}

// Unlike pw_read_file this passes NIS entries on too, and either callback can stop the scan by
// returning false. Both must be set, since calling an empty std::function throws.
bool pw_scan_file(const std::string &path, const std::function<bool(passwd_entry &&)> &entry,
                  const std::function<bool(db_problem &&)> &problem) {
    return scan_db<passwd_entry>(path, pw_parse_line, entry, problem);
}

bool gr_scan_file(const std::string &path, const std::function<bool(group_entry &&)> &entry,
                  const std::function<bool(db_problem &&)> &problem) {
    return scan_db<group_entry>(path, gr_parse_line, entry, problem);
}
