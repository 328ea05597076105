// The make-group dialog: offered when a group field names a group that does
// not exist, it makes the group with a gid of the administrator's choice (or
// the next free one) and the account as its only member.
#pragma once

struct group_record;
struct user_rec;

// The record of the group `name` once it exists (the caller frees it with
// group_free), or null when it was not made (the reason was shown).
group_record *fnmkgrp(const char *name, user_rec *rec);
