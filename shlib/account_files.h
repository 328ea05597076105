// Direct writers of the host's /etc/passwd and /etc/group entries, and the
// small account look-ups beside them: the next free group id, whether a uid
// is in use, and the shell classes of /usr/lib/mkuser.  Every change
// rewrites the whole file through the platform's file replacement with the
// interrupt signals held, so the file is never seen half written; lines that
// are not touched (NIS lines and malformed ones too) are written back as
// they were.  Each writer returns 1 on success and 0 on failure.
#pragma once

#include "platform/user_db.h"

#include <sys/types.h>

#include <string>
#include <vector>

// An entry whose fields hold a ':' or a newline (or, for group members, a
// ',') would change other entries of the file and is refused.
int pw_append_entry(const passwd_entry &entry);
int gr_append_entry(const group_entry &entry);
// The entry of the same name (group: of the same gid) replaced; 0 when
// there is none.
int pw_replace_entry(const passwd_entry &entry);
int gr_replace_entry(const group_entry &entry);
// Every entry of the name (gid) removed; 0 when there is none.
int pw_delete_entry(const char *name);
int gr_delete_entry(gid_t gid);
// `user` added to (removed from) the member list of the group `gid`; 0 when
// there is no such group.
int add_grpmember(gid_t gid, const char *user);
int rm_grpmember(gid_t gid, const char *user);

// The largest gid in use, at least 50, plus 1.
gid_t lowest_free_gid();
// No account has the uid.
int uid_unused(uid_t uid);

// A shell class of account creation: a directory of /usr/lib/mkuser with a
// "mkuser.defs" naming an executable SHELL.
struct shell_class {
    std::string name;
    std::string shell;
    std::string description;
    bool has_init = false; // the class has its own "mkuser.init"
};
std::vector<shell_class> read_shell_classes();
