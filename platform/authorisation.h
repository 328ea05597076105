// Command authorisations: the table of their names and bits, and who holds
// which.
//
// The table, /etc/auth/system/authorize, has one record an authorisation:
//   [<name>]     at most 14 characters of a-z, 0-9 and _
//   bit=<n>      0..31, required, each bit used once
//   primary=yes  a primary authorisation (default no)
// at most 32 records.
//
// The holders, /tcb/files/subsys/auth, have one record a user: either
// auth=<name> repeated, or default=yes (the System Defaults' command
// authorisations apply).  A user without a record takes the defaults too.
#pragma once

#include <string>
#include <vector>

struct cmd_priv_entry {
    std::string name;
    int bit = 0;
    bool primary = false;
};

constexpr int AUTH_TABLE_MAX = 32;
constexpr size_t AUTH_NAME_MAX = 14;

constexpr const char *authorisation_table_path = "/etc/auth/system/authorize";
constexpr const char *subsystem_auth_path = "/tcb/files/subsys/auth";

// Reads the table when the file changed since the last build: 0 when the
// table is ready, -1 when the file is missing, does not parse, has more than
// 32 rows, a bit outside 0..31 or a bit used twice (the table is then empty).
int build_cmd_priv();

// The table as the last build left it (file order), its size, and the width
// of its widest name.
extern const std::vector<cmd_priv_entry> &cmd_priv;
extern const int &total_auths;
extern const int &widest_auth;

// The bit of a primary authorisation `name`, else -1.
int primary_auth(const char *name);

// Non-zero when the invoking user (the account of the starting real uid)
// holds the authorisation `name`: one of the table's, listed in the user's
// record, or, for a user with default=yes or no record, set in the System
// Defaults' command-authorisation mask.  There is no exception for uid 0.
int authorized_user(const char *name);

// Gives the user `name` exactly the `count` authorisations of `list`; the
// one-name list {"default"} makes the user take the defaults.  0 on success;
// -1 with errno EINVAL for a name outside the table, or the errno of the
// failed write.
int write_authorizations(const char *name, const char *const *list, int count);

// For the integrity checker: adds to `findings` the holders' authorisations
// that are not in the table and the holders without an account.  The
// table's and the file's own errors go wherever database errors are being
// collected (security_db.h).
void check_authorisations(std::vector<std::string> &findings);
