// The terminal program's own screen: the login controls every terminal takes
// from the System Defaults unless its entry sets its own.
#pragma once

// Menu action: shows the terminal part of the System Defaults entry
// "default" for change; returns 1 (stay in the menu).
int fnTO(int key);
// The field check of the screen: 1 accepts, 0 refuses (the message shown).
int TO_check(int field);
// Stores the three values into the entry as it is now; null, or the error.
const char *TO_execute(char *buf, int size);
