// The comparison of protected files with their File Control entries: one
// file, and every component of a path from the root down with audit records
// of what fails; and the texts of the results and of secure file creation.
#pragma once

struct mf_msg;
struct prfi_entry;

// dac_state
inline constexpr int DAC_NOTLISTED = 0;
inline constexpr int DAC_NOSUCHFILE = 1;
inline constexpr int DAC_WRONG = 2;
inline constexpr int DAC_MATCHES = 3;
inline constexpr int DAC_EXCEEDS = 4;

// dac_check_components flags
inline constexpr int DAC_ACCEPT_UNLISTED_FILE = 1;
inline constexpr int DAC_ACCEPT_UNLISTED_DIRS = 2;
inline constexpr int DAC_NO_AUDIT = 4;
inline constexpr int DAC_SKIP_DATABASE = 8; // dac_check_path only

// The host path against its own entry, or against `entry`.  The file is
// looked at itself, never through a symbolic link: a link in place of a
// protected file is of the wrong type.
int dac_file_state(const char *path);
int dac_compare(const char *path, const prfi_entry *entry);
// Every component of the absolute path, from "/" down: 0 when each passes,
// -1 otherwise (and for a relative path or a null description).
int dac_check_components(int flags, const char *path, const char *description);
// The same, then the File Control database file itself unless
// DAC_SKIP_DATABASE.
int dac_check_path(int flags, const char *path, const char *description);

const char *dac_state_text(int code);
// The message of a secure-create result, with a reference for the caller;
// and its text.
mf_msg *dac_create_msg(int result);
const char *dac_create_text(int result);
