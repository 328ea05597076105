// Administrative authorisations of the invoking user.
//
// Stand-in until the security databases exist: no user holds any
// authorisation, so every check that asks refuses.
#pragma once

// Non-zero when the invoking (real) user holds the authorisation `name`.
int authorized_user(const char *name);
