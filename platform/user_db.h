// The host's user and group databases, read from sys_path("/etc/passwd") and
// sys_path("/etc/group") with a parser of our own (not the name service), so
// that the host root decides which accounts the programs see.
#pragma once

#include <sys/types.h>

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
};

struct group_entry {
    std::string name;
    std::string password;
    gid_field gid;
    std::vector<std::string> members;
    int line = 0;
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

// Read a whole database.  false when the file cannot be opened; malformed
// lines are skipped and listed in `problems` when it is given.
bool pw_read_file(const std::string &path, std::vector<passwd_entry> &out,
                  std::vector<db_problem> *problems = nullptr);
bool gr_read_file(const std::string &path, std::vector<group_entry> &out,
                  std::vector<db_problem> *problems = nullptr);

// Look-ups in the host's databases (sys_path of /etc/passwd and /etc/group).
std::optional<passwd_entry> pw_by_uid(uid_t uid);
std::optional<passwd_entry> pw_by_name(const std::string &name);
std::optional<group_entry> gr_by_gid(gid_t gid);
std::optional<group_entry> gr_by_name(const std::string &name);
