// The network information service.  This host has none: the account files
// are never expanded from a server, and an account counts as an NIS user only
// when the platform settings name it (nis_user=), so that the programs'
// NIS branches can be reached on the sample host.
#pragma once

// Turns NIS expansion of the account files on or off; returns 0 (there is
// nothing to turn, and the rewrites that call it read and write back every
// entry as it is).
int _nis_control(int what, int on);

// True when `name` is one of the settings' NIS users.
bool pf_is_nis_user(const char *name);
