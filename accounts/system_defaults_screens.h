// The accounts program's System Defaults screens: default kernel
// privileges and authorisations, login controls, password controls and
// system settings.  A value the defaults do not set is offered as the
// system's assumed value, marked changed, so confirming stores it.
#pragma once

// Menu actions; each returns 1.
int fnDA(int key);
int fnDP(int key);
int fnDL(int key);
int fnDS(int key);
