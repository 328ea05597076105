/*
 * Changes the password and group files by rewriting them whole. Each edit goes through rewrite,
 * which reads all lines, lets a callback copy, replace or drop each one, and then replaces the
 * file in one call with signals held. The callbacks recognise a line by parsing it and copy those
 * they do not match as they are. The editing functions return 1 on success and 0 on failure, which
 * includes finding no matching entry to change. Further functions choose a new gid, test a uid and
 * list the shell classes.
 */
#include "shlib/account_files.h"

#include "shlib/swap_file.h"

#include "platform/defaults_file.h"
#include "platform/file_replace.h"
#include "platform/host_fs.h"
#include "platform/sys_path.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

namespace {

const char *const passwd_file = "/etc/passwd";
const char *const group_file = "/etc/group";

// A colon separates fields and a newline separates entries, so a value holding either would be
// read back as different fields or as an extra line. Member names also exclude the comma that
// separates them.
bool clean(const std::string &field, const char *forbidden = ":\n") {
    return field.find_first_of(forbidden) == std::string::npos;
}

// Entries marked as network ones and entries without a name are refused; an empty password field
// is accepted.
bool clean_entry(const passwd_entry &e) {
    return !e.nis && !e.name.empty() && clean(e.name) && clean(e.password) && clean(e.gecos) &&
           clean(e.home) && clean(e.shell);
}

bool clean_entry(const group_entry &e) {
    if (e.nis || e.name.empty() || !clean(e.name) || !clean(e.password))
        return false;
    return std::all_of(e.members.begin(), e.members.end(),
                       [](const std::string &m) { return !m.empty() && clean(m, ":,\n"); });
}

// No value means the file could not be opened, while an empty file gives an empty list; rewrite
// gives up only on the first.
std::optional<std::vector<std::string>> read_lines(const char *host_file) {
    std::unique_ptr<std::FILE, decltype(&std::fclose)> fp(host_fopen(host_file, "r"), std::fclose);
    if (!fp)
        return std::nullopt;
    std::vector<std::string> lines;
    std::string line;
    int c;
    while ((c = std::getc(fp.get())) != EOF) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += static_cast<char>(c);
        }
    }
    // A last line without a newline is kept as well, and gains one when the callbacks write it
    // out.
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

// Rewrites the file: `edit` is given each line and appends what replaces it
// to `out` (nothing deletes it); `tail` follows the last line.
int rewrite(const char *host_file, const std::function<void(const std::string &line, std::string &out)> &edit,
            const std::string &tail = "") {
    auto lines = read_lines(host_file);
    if (!lines)
        return 0;
    std::string content;
    for (const auto &line : *lines)
        edit(line, content);
    content += tail;
    // The new content is complete before signals are held, so they are delayed only for the
    // replacement itself.
    hold_signals();
    int rc = replace_file_contents(sys_path(host_file), content);
    release_signals();
    return rc == 0;
}

// Lines that do not parse and network entries give no value, so callers treat them as no match and
// leave them in place.
std::optional<passwd_entry> account_of(const std::string &line) {
    std::string why;
    auto e = pw_parse_line(line, why);
    return e && !e->nis ? e : std::nullopt;
}

std::optional<group_entry> group_of(const std::string &line, gid_t gid) {
    std::string why;
    auto e = gr_parse_line(line, why);
    return e && !e->nis && e->gid.known && e->gid.value == gid ? e : std::nullopt;
}

// Every line that is the group `gid` goes through `change`; 0 when none is.
int edit_group(gid_t gid, const std::function<void(group_entry &)> &change) {
    bool found = false;
    int ok = rewrite(group_file, [&](const std::string &line, std::string &out) {
        if (auto g = group_of(line, gid)) {
            found = true;
            change(*g);
            out += pf_format_grent(*g) + "\n";
        } else {
            out += line + "\n";
        }
    });
    // A rewrite can succeed without any line having matched, so the result needs both conditions.
    return ok && found;
}

void keep(const std::string &line, std::string &out) {
    out += line + "\n";
}

} // namespace

// The entry is checked before the file is read, so a refused one leaves the file untouched. The
// new line goes in as the tail, after all existing ones.
int pw_append_entry(const passwd_entry &entry) {
    return clean_entry(entry) && rewrite(passwd_file, keep, pf_format_pwent(entry) + "\n");
}

int gr_append_entry(const group_entry &entry) {
    return clean_entry(entry) && rewrite(group_file, keep, pf_format_grent(entry) + "\n");
}

int pw_replace_entry(const passwd_entry &entry) {
    if (!clean_entry(entry))
        return 0;
    bool found = false;
    int ok = rewrite(passwd_file, [&](const std::string &line, std::string &out) {
        auto e = account_of(line);
        // The name is the key and only its first entry is replaced; a later line of the same name
        // is copied unchanged. The name itself therefore cannot be altered through this function.
        if (e && e->name == entry.name && !found) {
            found = true;
            out += pf_format_pwent(entry) + "\n";
        } else {
            out += line + "\n";
        }
    });
    return ok && found;
}

// The gid is the key here, so it must be known, and the group's name may change with the rest of
// the entry.
int gr_replace_entry(const group_entry &entry) {
    if (!clean_entry(entry) || !entry.gid.known)
        return 0;
    bool replaced = false;
    return edit_group(entry.gid.value, [&](group_entry &g) {
        // A second entry of the gid stays as it was.
        if (!replaced)
            g = entry;
        replaced = true;
    });
}

// Drops every account line of the name, unlike the replacement, which stops at the first. A null
// name returns 0 without touching the file.
int pw_delete_entry(const char *name) {
    bool found = false;
    int ok = name && rewrite(passwd_file, [&](const std::string &line, std::string &out) {
                 auto e = account_of(line);
                 if (e && e->name == name)
                     found = true;
                 else
                     out += line + "\n";
             });
    return ok && found;
}

// Removes all group lines with this gid, whatever their names.
int gr_delete_entry(gid_t gid) {
    bool found = false;
    int ok = rewrite(group_file, [&](const std::string &line, std::string &out) {
        if (group_of(line, gid))
            found = true;
        else
            out += line + "\n";
    });
    return ok && found;
}

int add_grpmember(gid_t gid, const char *user) {
    if (!user || !*user || !clean(user, ":,\n"))
        return 0;
    // A user already listed is not added twice, and the call still returns 1, since success means
    // that the group was found and the file written.
    return edit_group(gid, [&](group_entry &g) {
        if (std::find(g.members.begin(), g.members.end(), user) == g.members.end())
            g.members.emplace_back(user);
    });
}

int rm_grpmember(gid_t gid, const char *user) {
    if (!user)
        return 0;
    // Erases all occurrences of the user. As with adding, the result tells whether the group
    // exists, not whether the user was a member.
    return edit_group(gid, [&](group_entry &g) { std::erase(g.members, std::string(user)); });
}

gid_t lowest_free_gid() {
    std::vector<group_entry> groups;
    gr_read_file(sys_path(group_file), groups);
    // Starting at 50 makes 51 the smallest possible result. Gids 10, 60 and 75 give 76: the answer
    // is one above the largest known gid, and gaps below it are not used.
    gid_t largest = 50;
    for (const auto &g : groups)
        if (g.gid.known)
            largest = std::max(largest, g.gid.value);
    return largest + 1;
}

int uid_unused(uid_t uid) {
    return !pw_by_uid(uid).has_value();
}

// Each subdirectory with a readable mkuser.defs is a candidate class named after the directory.
// The list follows the order of readdir and is empty when the base directory cannot be opened.
std::vector<shell_class> read_shell_classes() {
    const std::string base = "/usr/lib/mkuser";
    std::vector<shell_class> classes;
    struct dir_closer {
        void operator()(DIR *d) const { closedir(d); }
    };
    std::unique_ptr<DIR, dir_closer> dir(host_opendir(base));
    if (!dir)
        return classes;
    while (const dirent *e = readdir(dir.get())) {
        // Copied at once, because the entry returned by readdir may be overwritten by the next
        // call.
        std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        std::string class_dir = base + "/" + name;
        struct stat st;
        if (host_stat(class_dir, &st) != 0 || !S_ISDIR(st.st_mode) ||
            defopen((class_dir + "/mkuser.defs").c_str()) != 0)
            continue;
        shell_class c;
        c.name = name;
        if (const char *shell = defread("SHELL="))
            c.shell = shell;
        if (const char *description = defread("DESCRIPTION="))
            c.description = description;
        // Closes this class's defaults file before the next is opened; both values have already
        // been copied into the class by then.
        defopen(nullptr);
        // A missing mkuser.init does not exclude the class; it is only recorded.
        c.has_init = host_stat(class_dir + "/mkuser.init", &st) == 0 && S_ISREG(st.st_mode);
        // A class is listed only when it names a shell that this process may execute.
        if (!c.shell.empty() && host_access(c.shell, X_OK) == 0)
            classes.push_back(std::move(c));
    }
    return classes;
}
