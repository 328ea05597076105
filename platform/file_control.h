// The File Control database, /etc/auth/system/files: the owner, group, mode
// and type each protected file must have.  One record a file, named by its
// absolute host path; ids are numbers, so the database does not depend on
// /etc/passwd.
//
//   key      type                       flag
//   (header) absolute host path         FI_NAME
//   uid      id                         FI_OWNER
//   gid      id                         FI_GROUP
//   mode     mode (07777 at most)       FI_MODE
//   type     one of r d c b f           FI_TYPE  (regular, directory, character
//                                                 special, block special, pipe)
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

constexpr uint32_t FI_NAME = 0x1;
constexpr uint32_t FI_OWNER = 0x2;
constexpr uint32_t FI_GROUP = 0x4;
constexpr uint32_t FI_MODE = 0x8;
constexpr uint32_t FI_TYPE = 0x10;

struct prfi_entry {
    std::string name;
    uint32_t flags = 0;
    uid_t uid = 0;
    gid_t gid = 0;
    mode_t mode = 0;
    char type = 0;
};

// The entry of the host path `path` (normalised first, so "//etc/./passwd"
// finds /etc/passwd), or null when there is none or the file has an error.
// The storage is overwritten by the next call: callers copy.
prfi_entry *getprfinam(const char *path);

// Every entry, in path order (for the integrity checker); empty when the
// file is unreadable.
std::vector<prfi_entry> all_file_control_entries();

// The host path of the File Control database itself.
const char *find_auth_file();

// The File Control character of a file type (S_IFMT bits), or 0 for a type
// the database cannot name.
char file_control_type(mode_t mode);
