// The group file's member lists: which groups list an account, and adding
// a group.  Every line the rewrite does not mean to change is copied as it
// was; the texts are the program's own, in English.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

struct plist;

// Makes `user` a listed member of exactly the groups named in `names`.
// Null on success, else the reason.  Wanted groups missing from the file
// and groups sharing a name or gid are reported in a warning box.
const char *update_group_members(const char *user, plist *names, char *buf, size_t len);

// Adds the group `name` with `gid` and the names of `members` (null: none)
// to /etc/group.  A group with the same name and gid is success without a
// change; one with the same name or the same gid is refused.
const char *add_group_entry(const char *name, gid_t gid, plist *members);

// The warning the member rewrite shows: the wanted names the file lacks,
// then each pair of groups that share a name or a gid (names cut to 16
// characters); empty when there is nothing to say.
struct group_pair {
    std::string first, second;
};
std::string group_report(const std::vector<std::string> &missing, const std::vector<group_pair> &duplicates);
