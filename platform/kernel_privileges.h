// Kernel privileges: the names of the privilege bits, and the invoking
// user's privilege mask.
#pragma once

#include <array>
#include <cstdint>

struct sys_priv_entry {
    const char *name;
    int number; // the bit in the one-word mask
};

// Bits 4 and 5 have no name.
inline constexpr std::array<sys_priv_entry, 6> sys_priv{{
    {"suspendaudit", 0},
    {"configaudit", 1},
    {"writeaudit", 2},
    {"execsuid", 3},
    {"chmodsugid", 6},
    {"chown", 7},
}};

// Fills mask[0] with the invoking user's privileges (the account of the
// starting real uid): its protected entry's own mask when it sets one, else
// the System Defaults' mask, else none; later words are cleared.  Returns 1.
// -1 with errno EINVAL for a set other than 1, fewer than one word or a null
// mask; -1 with the settings' getpriv_errno when that is set.
int getpriv(int set, uint32_t *mask, int nwords);
