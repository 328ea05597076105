// The host's user and group databases, read from sys_path("/etc/passwd") and
// sys_path("/etc/group") with a parser of our own (not the name service), so
// that the host root decides which accounts the programs see.
#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

// A numeric id as read from a database: either known (a full-width value) or
// unknown (the field was empty or not a number).
template <typename Id> struct db_id {
    bool known = false;
    Id value = 0;
    bool operator==(const db_id &) const = default;
};
using uid_field = db_id<uid_t>;
using gid_field = db_id<gid_t>;

struct passwd_entry {
    std::string name;
    std::string password;
    uid_field uid;
    gid_field gid;
    std::string gecos;
    std::string home;
    std::string shell;
    int line = 0; // line number in the file, from 1
    // A "+" or "-" line (an NIS inclusion or exclusion): not an account of
    // its own; `raw` keeps the line so that a rewrite gives it back as it was.
    bool nis = false;
    std::string raw;
};

struct group_entry {
    std::string name;
    std::string password;
    gid_field gid;
    std::vector<std::string> members;
    int line = 0;
    bool nis = false; // as in passwd_entry
    std::string raw;
};

// One line of a database that could not be read as an entry.
struct db_problem {
    int line = 0;
    std::string text; // what is wrong, in plain English
};

// Parse one line; nullopt (and `why` filled) for a malformed line.  Blank
// lines are not entries and not problems: they give nullopt with `why` empty.
std::optional<passwd_entry> pw_parse_line(const std::string &line, std::string &why);
std::optional<group_entry> gr_parse_line(const std::string &line, std::string &why);

// The line that stands for an entry in its file ("+" and "-" lines as read).
std::string pf_format_pwent(const passwd_entry &e);
std::string pf_format_grent(const group_entry &e);

// Reads a database line by line in file order, "+" and "-" lines included:
// `entry` for each entry and `problem` for each malformed line, until one of
// them returns false.  false when the file cannot be opened.
bool pw_scan_file(const std::string &path, const std::function<bool(passwd_entry &&)> &entry,
                  const std::function<bool(db_problem &&)> &problem);
bool gr_scan_file(const std::string &path, const std::function<bool(group_entry &&)> &entry,
                  const std::function<bool(db_problem &&)> &problem);

// Read the accounts (or groups) of a whole database.  false when the file
// cannot be opened; malformed lines are skipped and listed in `problems`
// when it is given; "+" and "-" lines are not accounts and are left out.
bool pw_read_file(const std::string &path, std::vector<passwd_entry> &out,
                  std::vector<db_problem> *problems = nullptr);
bool gr_read_file(const std::string &path, std::vector<group_entry> &out,
                  std::vector<db_problem> *problems = nullptr);

// Look-ups in the host's databases (sys_path of /etc/passwd and /etc/group)
// through an index by name and id, built on first use and built again when
// the file has changed, so a host of 100,000 accounts is not read again for
// every look-up.  The first entry of a name or id wins, as in a scan.
std::optional<passwd_entry> pw_by_uid(uid_t uid);
std::optional<passwd_entry> pw_by_name(const std::string &name);
std::optional<group_entry> gr_by_gid(gid_t gid);
std::optional<group_entry> gr_by_name(const std::string &name);
// Every account (group) name of the index in file order, duplicates
// included, "+" and "-" lines left out.
std::vector<std::string> pw_names();
std::vector<std::string> gr_names();

// Every account (or group) of the index, in file order, until `fn` returns
// false: a whole-database walk that reads the file only when it changed.
// `fn` must not look accounts or groups up itself.
void pw_for_each(const std::function<bool(const passwd_entry &)> &fn);
void gr_for_each(const std::function<bool(const group_entry &)> &fn);

// The uid of the account `name`, or (uid_t)-1.
uid_t pw_nametoid(const char *name);
// The name of the account `uid`, or null.  The text stays valid until the
// next call.
const char *pw_idtoname(uid_t uid);
// The gid of the group `name`, or (gid_t)-1.
gid_t gr_nametoid(const char *name);
