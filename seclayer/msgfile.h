// Keyed message files: every text the security programs show is looked up by
// a key "message,routine,module" in a binary message file.  Files are loaded
// once and chained (the newest is searched first); texts are read on first
// use and shared through reference-counted records; a lookup through
// mf_fetch never fails, a missing key shows as "Message not found: <key>".
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

struct msgfile;

// One message.  Flags: bit 0 the text is owned (freed at the last release,
// read again on the next lookup), bit 1 the record itself is allocated (made
// for a missing key, freed at the last release).
inline constexpr int MF_TEXT_OWNED = 1;
inline constexpr int MF_RECORD_OWNED = 2;
struct mf_msg {
    char *text = nullptr;
    int flags = 0;
    int refcount = 0;
    uint32_t length = 0; // bytes with the NUL
    uint32_t offset = 0; // absolute position of the text in the file
};

// Load flags.
inline constexpr int MF_PRELOAD = 1;   // read every text now and close the file
inline constexpr int MF_UNCHAINED = 2; // keep the file out of the chain

// Reads a message file; null with the last error set.  Every count, length
// and offset is checked against the file before it is used.
msgfile *mf_load(const char *path, int flags);
// The last failure of mf_load or mf_get; *oom (when given) says whether it
// was a lack of memory.
const char *mf_error(int *oom = nullptr);

// The record of `key` in `file`, or with a null file in the chain from the
// newest file to the oldest; reads the text when needed and adds a
// reference.  Null with the last error set.
mf_msg *mf_get(msgfile *file, const char *key);
mf_msg *mf_hold(mf_msg *msg);
// Drops a reference; returns the count left (0 for null).
int mf_release(mf_msg *msg);
// mf_get, or a new record with one reference whose text is `def`, or with
// no default "<last error>: <key>".  Never null.
mf_msg *mf_get_default(msgfile *file, const char *key, const char *def);
// mf_get_default without a default: the everyday lookup.
mf_msg *mf_fetch(msgfile *file, const char *key);

// Ends the program (through the layer's diagnostics) when `key` is missing
// from `file` or its text is not `expected`.
void mf_check_version(msgfile *file, const char *path, const char *module, const char *key,
                      const char *expected);

// A standard message: its text is kept for the whole run.
struct stdmsg {
    const char *key;
    const char **text;
};
// Fills every row whose key `file` holds; reports each missing one and then
// ends the program when any was missing.
void mf_load_standard(msgfile *file, const char *path, const char *module, const stdmsg *rows, int count);

// A screen's table of the messages it shows, loaded on first use.
struct mftab {
    const char *key;
    msgfile *file = nullptr; // null: the whole chain
    mf_msg *msg = nullptr;
};
// Fills every row (a missing key gets the not-found text); returns the number
// of missing keys.
int mftab_load(mftab *rows, int count);
// The same; `strict` reports each missing key and then ends the program when
// any was missing.
int mftab_load_checked(mftab *rows, int count, int strict);
// Releases every row; a row whose count reaches 0 is emptied.  Returns the
// result of the last release.
int mftab_release(mftab *rows, int count);
// The text of a loaded row ("" for an empty row).
inline const char *mftab_text(const mftab &row) {
    return row.msg && row.msg->text ? row.msg->text : "";
}

uint32_t mf_checksum(uint32_t value, const void *bytes, size_t length);

// Lookup by key in the whole chain, returning the text of a record that is
// held for the rest of the run: for texts a routine fetches once and keeps.
// A missing key gives `def` when one is given.  Later calls for the same key
// give the same text.
const char *mf_kept_text(const char *key, const char *def = nullptr);
// The kept record itself, with one more reference for the caller.
mf_msg *mf_kept_msg(const char *key, const char *def = nullptr);
