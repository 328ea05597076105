// Rewriting /etc/group: an account's memberships, or one more group.  Only
// the member list of a group that changes is written anew; every other line
// is copied as it was.
#include "accounts/group_membership.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <new>
#include <set>
#include <string_view>

#include "accounts/account_messages.h"
#include "accounts/account_update_files.h"
#include "platform/audit_records.h"
#include "platform/nis.h"
#include "platform/safe_replace.h"
#include "platform/user_db.h"
#include "seclayer/file_checks.h"
#include "seclayer/layer_messages.h"
#include "seclayer/plist.h"

namespace {

const char *group_path = "/etc/group";
// Names are compared for duplicates and shown in the report at this length.
constexpr size_t shown_name_max = 16;

// One line of the group file: an entry when it reads as a group of its own
// (not a comment, a "+"/"-" line or a line that does not parse).
struct group_line {
    std::string_view raw;
    bool is_group = false;
    group_entry entry;
};

// The `raw` views point into `text`, so `text` must not change while `lines` is in use. The
// structure is filled in place by read_groups for that reason.
struct group_file {
    std::string text;
    std::vector<group_line> lines;
    bool ends_in_newline = true;
};

// Fails only when the file cannot be read. A line that does not parse is kept with is_group false,
// so a rewrite still copies it.
bool read_groups(group_file &file) {
    if (!read_host_text(group_path, file.text))
        return false;
    for (std::string_view raw : text_lines(file.text, &file.ends_in_newline)) {
        group_line line{raw, false, {}};
        if (!is_comment_or_blank(raw)) {
            std::string why;
            if (auto e = gr_parse_line(std::string(raw), why); e && !e->nis) {
                line.is_group = true;
                line.entry = std::move(*e);
            }
        }
        file.lines.push_back(std::move(line));
    }
    return true;
}

// The file with the lines as given; the last keeps its lack of a newline.
std::string joined(const std::vector<std::string> &lines, bool ends_in_newline) {
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) {
        out += lines[i];
        if (i + 1 < lines.size() || ends_in_newline)
            out += '\n';
    }
    return out;
}

// The line with its member list replaced and everything before it kept.
std::string with_members(std::string_view raw, const std::vector<std::string> &members) {
    size_t at = 0;
    for (int colon = 0; colon < 3; ++colon)
        at = raw.find(':', at) + 1;
    std::string out(raw.substr(0, at));
    for (size_t i = 0; i < members.size(); ++i)
        out += (i ? "," : "") + members[i];
    return out;
}

// The temporary file doubles as the lock, so callers must get through this before they read the
// group file; otherwise another writer's change could be lost.
const char *begin_rewrite(file_rewrite &file) {
    if (!file.name())
        return "Cannot determine temp group file name(s)";
    if (int created = file.create("rewrite /etc/group"); created != CREATE_GOOD)
        return dac_create_text(created);
    if (!file.open())
        return "Could not re-open temp (and lock) group file";
    return nullptr;
}

// Success is audited only after the new file is in place. Failures are left to the caller, which
// wraps the call in audited().
const char *finish_rewrite(file_rewrite &file, const std::string &content, const char *object) {
    if (!file.write_and_close(content))
        return "Error writing group temp file";
    if (!file.put_in_place())
        return "Cannot replace /etc/group";
    sa_audit_subsystem(0, object,
                       auth_text("grpdok-audit,upd_grp,auth", "successful update of /etc/group entry"));
    return nullptr;
}

// Passes its argument through, so it can wrap a call: null stays null and writes no record.
const char *audited(const char *problem, const char *object) {
    if (problem)
        sa_audit_security_failure(13, 0, 0, object, problem);
    return problem;
}

// Pairs are kept as positions in a set, so two groups sharing both gid and name are reported once.
// With a (gid 5), b (gid 5) and a (gid 7), the pairs are 0-1 by gid and 0-2 by name. Three groups
// with one gid give three pairs. Names that differ only after the 16th character count as the
// same.
std::vector<group_pair> duplicate_groups(const group_file &file) {
    std::map<gid_t, std::vector<size_t>> by_gid;
    std::map<std::string, std::vector<size_t>> by_name;
    std::vector<std::string> names;
    for (const group_line &line : file.lines)
        if (line.is_group) {
            // names.size() is the position this group's name is about to take, so both maps are
            // filled before the name is added.
            by_gid[line.entry.gid.value].push_back(names.size());
            by_name[line.entry.name.substr(0, shown_name_max)].push_back(names.size());
            names.push_back(line.entry.name.substr(0, shown_name_max));
        }
    std::set<std::pair<size_t, size_t>> pairs;
    auto add_pairs = [&](const std::vector<size_t> &same) {
        for (size_t i = 0; i < same.size(); ++i)
            for (size_t j = i + 1; j < same.size(); ++j)
                pairs.insert({same[i], same[j]});
    };
    for (auto &[gid, same] : by_gid)
        add_pairs(same);
    for (auto &[name, same] : by_name)
        add_pairs(same);
    std::vector<group_pair> out;
    for (auto [a, b] : pairs)
        out.push_back({names[a], names[b]});
    return out;
}

// Writes an audit record for each finding, then shows them together in one box; with no findings
// no box appears.
void report_groups(const std::vector<std::string> &missing, const std::vector<group_pair> &duplicates) {
    for (const std::string &name : missing)
        sa_audit_security_failure(13, 0, 0, name.c_str(), "group missing");
    for (const group_pair &pair : duplicates)
        sa_audit_security_failure(13, 0, 0, pair.first.c_str(), "groups have same GID or name");
    std::string report = group_report(missing, duplicates);
    if (report.empty())
        return;
    report.pop_back(); // the box's last line needs no newline
    warn_box(nullptr, auth_std.warning, 0, "%s", report.c_str());
}

// A name that can stand in a field of a group line.
bool fits_a_field(const char *name) {
    return name && *name && std::string_view(name).find_first_of(":,\n") == std::string_view::npos;
}

} // namespace

std::string group_report(const std::vector<std::string> &missing, const std::vector<group_pair> &duplicates) {
    std::string out;
    if (!missing.empty()) {
        out += "Groups missing from /etc/group:\n";
        for (const std::string &name : missing)
            out += "         " + name + "\n";
    }
    if (!duplicates.empty()) {
        if (!out.empty())
            out += "\n";
        out += "Groups whose name or GID is duplicated in /etc/group:\n";
        char line[128];
        for (const group_pair &pair : duplicates) {
            std::snprintf(line, sizeof line, "         %-*s %s\n", static_cast<int>(shown_name_max),
                          pair.first.c_str(), pair.second.c_str());
            out += line;
        }
    }
    return out;
}

// Compares each group's present membership with the wanted one and rewrites only where they
// differ. Missing and duplicate groups are warnings: they do not make the result a failure.
const char *update_group_members(const char *user, plist *names, char *buf, size_t len) {
    std::vector<std::string> wanted;
    try {
        wanted.reserve(100);
        for (int i = 0; i < plist_count(names); ++i)
            wanted.emplace_back(plist_at(names, i));
    } catch (const std::bad_alloc &) {
        sa_audit_no_resource("list of groups", 6, "rewrite /etc/group");
        return rule_text(buf, len, "Can't allocate memory to update /etc/group");
    }
    // The binary search below needs sorted names, and a repeated name would have only one of its
    // places marked found and be reported missing.
    std::sort(wanted.begin(), wanted.end());
    wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());

    quiet_scope quiet;
    file_rewrite file(group_path);
    if (const char *problem = audited(begin_rewrite(file), user))
        return rule_text(buf, len, problem);
    _nis_control(2, 1);
    group_file groups;
    if (!read_groups(groups))
        return rule_text(buf, len, audited("Cannot read /etc/group", user));

    // Runs parallel to `wanted`: a place still false at the end names a group the file lacks.
    std::vector<bool> found(wanted.size());
    std::vector<std::string> lines;
    bool changed = false;
    for (const group_line &line : groups.lines) {
        if (!line.is_group) {
            lines.emplace_back(line.raw);
            continue;
        }
        auto members = line.entry.members;
        const bool member = std::find(members.begin(), members.end(), user) != members.end();
        auto at = std::lower_bound(wanted.begin(), wanted.end(), line.entry.name);
        // lower_bound gives only the place where the name would go, so equality must be tested:
        // with adm and sys wanted, "lp" lands on sys and is not a match.
        const bool want = at != wanted.end() && *at == line.entry.name;
        // Marked before the unchanged case is skipped, or a group that already lists the user
        // would be reported missing.
        if (want)
            found[static_cast<size_t>(at - wanted.begin())] = true;
        if (member == want) {
            lines.emplace_back(line.raw);
            continue;
        }
        // Removal drops every occurrence of the user, while a new member goes to the end and
        // leaves the others in order.
        if (member)
            members.erase(std::remove(members.begin(), members.end(), user), members.end());
        else
            members.emplace_back(user);
        lines.push_back(with_members(line.raw, members));
        changed = true;
    }

    const char *problem = nullptr;
    // When nothing differs the group file is not replaced and no successful update is audited.
    if (changed)
        problem = audited(finish_rewrite(file, joined(lines, groups.ends_in_newline), user), user);
    std::vector<std::string> missing;
    for (size_t i = 0; i < wanted.size(); ++i)
        if (!found[i])
            missing.push_back(wanted[i]);
    // Runs even after a failed rewrite, and judges the groups as they were read.
    report_groups(missing, duplicate_groups(groups));
    return problem ? rule_text(buf, len, problem) : nullptr;
}

// Builds the entry first: "staff", 50 and members ann and bob give "staff:*:50:ann,bob". Null
// means success.
const char *add_group_entry(const char *name, gid_t gid, plist *members) {
    std::string line = std::string(name ? name : "") + ":*:" + std::to_string(gid) + ":";
    bool fits = fits_a_field(name);
    for (int i = 0; i < plist_count(members); ++i) {
        fits = fits && fits_a_field(plist_at(members, i));
        line += (i ? "," : "") + std::string(plist_at(members, i));
    }
    // Tested before the lock is taken. It also stops a null name here, before the comparisons
    // below, which could not take one.
    if (!fits)
        return "A group name or member name cannot be empty or hold a colon, a comma or a line break";

    quiet_scope quiet;
    file_rewrite file(group_path);
    if (const char *problem = audited(begin_rewrite(file), name))
        return problem;
    _nis_control(2, 1);
    group_file groups;
    if (!read_groups(groups))
        return audited("Cannot read /etc/group", name);
    // The first line sharing the name or the gid settles the outcome, and later lines are not
    // looked at.
    for (const group_line &l : groups.lines) {
        if (!l.is_group)
            continue;
        const bool same_name = l.entry.name == name, same_gid = l.entry.gid.value == gid;
        if (same_name && same_gid)
            return nullptr;
        if (same_name)
            return "Another group with the same name exists";
        if (same_gid)
            return "Another group with the same GID exists";
    }
    // The old text is kept whole and the entry added at its end. Without the extra newline, an
    // unfinished last line would run into the new entry.
    std::string content = groups.text;
    if (!groups.ends_in_newline)
        content += '\n';
    content += line + "\n";
    return audited(finish_rewrite(file, content, name), name);
}
