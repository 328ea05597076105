// The group fields of the identity and create-user screens: a login group
// and a list of further groups, each name checked against the group file;
// where the screen allows it, a group that does not exist yet can be made
// on the spot through the make-group dialog.
#pragma once

#include <cstddef>

struct group_record;
struct plist;
struct user_rec;

// The group of `name` for the account `rec`, or null when refused (the
// reason was shown).  With `create`, a group that does not exist is offered
// to the make-group dialog and its outcome returned.
group_record *group_field_check(user_rec *rec, const char *name, char *buf, size_t len, int create);

// The login group's rules (row 4 of the identity rules): the check allows
// making the group, a refusal gives the empty text; applying needs a group
// that exists and leaves the gid of an NIS account as it is.
const char *check_primary_group(user_rec *rec, const char *text, char *buf, size_t len);
const char *set_primary_group(user_rec *rec, const char *text, char *buf, size_t len);

// Adds a non-blank login group to the list, which is then sorted by name
// without repeats.
void add_primary_to_list(plist *list, const char *primary);
// Sorts the list without repeats and checks every name from the last to the
// first; the first refusal gives the empty text.
const char *check_group_list(user_rec *rec, plist *list, int create, char *buf, size_t len);
// The list itself is written by the account update: nothing to apply here.
const char *set_group_list(user_rec *rec, const char *text, char *buf, size_t len);
