// The terminal control screens: create or examine a terminal, delete, lock
// and unlock one, and the two writers that store an entry with its audit
// record.  The accounts program and the terminal program share them; their
// texts are looked up under the module word of set_control_module.
#pragma once

#include <cstddef>

struct prtc_entry;

// Stores the entry as the terminal `name`, or removes it when the entry has
// no device name; null, or the error text in `errbuf`.
const char *write_terminal_control(prtc_entry *entry, const char *name, const char *audit_text, char *errbuf,
                                   size_t len);
// The lock operations of the audit record.
inline constexpr int TERMINAL_LOCK_OP = 5, TERMINAL_UNLOCK_OP = 6;
// Stores the entry under its own device name with a lock audit record.
const char *write_terminal_lock(prtc_entry *entry, int op, char *errbuf, size_t len);

// Menu actions; fnT_CorE takes 1 to create, 0 to examine.  Each returns 1.
int fnT_CorE(int create);
int fnT_CorE_examine(int key);
int fnT_CorE_create(int key);
int fnTD(int key);
int fnTL(int key);
int fnTU(int key);
