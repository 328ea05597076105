// File-system calls on host paths.  Each takes a host path, re-roots it with
// sys_path() and makes the real call, so code above the platform never
// prefixes a path itself.  Results and errno are the real call's; under a
// sample host root, the stat calls and the walk show device placeholders as
// the special files they stand for.
#pragma once

#include <dirent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/types.h>

#include <cstdio>
#include <functional>
#include <string>

int host_stat(const std::string &host_path, struct stat *st);
int host_lstat(const std::string &host_path, struct stat *st);
// Access for the effective ids, as the kernel will check an open or exec.
int host_access(const std::string &host_path, int mode);
int host_open(const std::string &host_path, int flags, mode_t mode = 0);
FILE *host_fopen(const std::string &host_path, const char *mode);
DIR *host_opendir(const std::string &host_path);
int host_mkdir(const std::string &host_path, mode_t mode);
int host_rmdir(const std::string &host_path);
int host_chmod(const std::string &host_path, mode_t mode);
int host_chown(const std::string &host_path, uid_t uid, gid_t gid);
int host_unlink(const std::string &host_path);
int host_rename(const std::string &from, const std::string &to);
int host_link(const std::string &from, const std::string &to);
int host_statvfs(const std::string &host_path, struct statvfs *st);

// Called for each entry of a walk with its host path, its stat (placeholders
// shown) and its kind: FTW_F, FTW_D, FTW_DNR, FTW_NS or FTW_SL of <ftw.h>.
// A non-zero result ends the walk.
using host_walk_fn = std::function<int(const std::string &host_path, const struct stat &st, int kind)>;

// Walks the tree at `host_path` without following symbolic links, reporting
// the top (level 0) and entries down to `depth` levels below it.  Returns the
// first non-zero result of `fn`, 0 when the whole tree was seen, or -1 with
// errno when the walk itself failed.
int host_walk(const std::string &host_path, const host_walk_fn &fn, int depth);
