// Rewriting which groups of the group file list an account as a member.
#pragma once

#include <cstddef>

struct plist;

// Makes `user` a listed member of exactly the groups named in `names`.
// Null on success, else the reason.
const char *update_group_members(const char *user, plist *names, char *buf, size_t len);
