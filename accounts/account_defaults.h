// The site's choices for new accounts, from the host's /etc/default/vorden:
// the login group and further groups, shell, home base and mode, user type,
// and the uid and gid ranges; and the user-name and group-name length
// limits, which go to the security layer's name rules.  A value that is
// missing or does not parse is simply absent; nothing in the file is ever
// reported.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

// account_defaults presence bits
inline constexpr uint32_t AD_SHELL = 0x1;
inline constexpr uint32_t AD_HOME_DIR = 0x2;
inline constexpr uint32_t AD_HOME_MODE = 0x4;
inline constexpr uint32_t AD_USER_TYPE = 0x8;
inline constexpr uint32_t AD_MIN_ADMIN_UID = 0x10;
inline constexpr uint32_t AD_MAX_ADMIN_UID = 0x20;
inline constexpr uint32_t AD_MIN_SUGGEST_UID = 0x40;
inline constexpr uint32_t AD_MAX_SUGGEST_UID = 0x80;
inline constexpr uint32_t AD_MIN_ADMIN_GID = 0x100;
inline constexpr uint32_t AD_MAX_ADMIN_GID = 0x200;
inline constexpr uint32_t AD_MAX_SUGGEST_GID = 0x400;
inline constexpr uint32_t AD_MIN_SUGGEST_GID = 0x800;

inline constexpr size_t LOGIN_GROUP_MAX = 16;
// The highest uid or gid the account screens give out or accept.
inline constexpr unsigned ACCOUNT_ID_MAX = 60000;

struct account_defaults_rec {
    uint32_t present = 0;
    bool login_group_present = false;
    std::string login_group; // at most 16 characters
    bool other_groups_present = false;
    std::vector<std::string> other_groups;
    std::string shell;
    std::string home_dir;
    unsigned home_mode = 0; // 0..03777
    int user_type = -1;     // a user-type bit 0..6
    uid_t min_admin_uid = 0, max_admin_uid = 0, min_suggest_uid = 0, max_suggest_uid = 0;
    gid_t min_admin_gid = 0, max_admin_gid = 0, min_suggest_gid = 0, max_suggest_gid = 0;
};

extern account_defaults_rec account_defaults;

// Reads /etc/default/vorden of the host into account_defaults and hands the
// name limits to the security layer.  Without the file every value stays
// absent and the layer's limits stay as they are.
void read_account_defaults();

// An id range in force: the file's bounds where given, else the built-in
// ones (administrative uids 1..60000, suggested 200..60000; administrative
// gids 0..60000, suggested 100..60000).
struct id_range {
    unsigned low, high;
};
id_range admin_uid_range();
id_range suggest_uid_range();
id_range admin_gid_range();
id_range suggest_gid_range();
