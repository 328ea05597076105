// The accounts program's reports: the password, terminal and login reports
// of the platform's report scripts, some after a form that names what to
// report on, and the two database checks.  Each runs through the output
// sub-form.
#pragma once

// report.expire with the mode and, for modes 4 and 5, the user or group.
int rep_expire(int mode, const char *name);

// Menu actions; each returns 1.
int rep_expire_1(int key);
int rep_expire_2(int key);
int rep_expire_3(int key);
int rep_expire_6(int key);
int fnRPU(int key);
int fnR_G(int key);
int fnR_T(int key);
int fnRLU(int key);
int fnR_G_login(int key);
int fnR_T_login(int key);
int run_authck(int key);
int run_addxusers(int key);
