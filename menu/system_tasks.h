// The main menu's tasks on the running system: the idle-out time, stopping
// a process, shutting down, checking, mounting and unmounting file
// systems, adding devices and the security profile.  Each menu action
// returns MR_STAY; the builders below are what the actions run.
#pragma once

#include <string>
#include <vector>

int set_idle_out(int);
int kill_process(int);
int shut_down(int);
int check_file_systems(int);
int add_file_system(int);
int add_floppy_drive(int);
int add_dos_partitions(int);
int mount_file_system(int);
int unmount_file_system(int);
int security_profile(int);

// The longest grace period shutdown is given, in minutes: the most its
// number field has ever held, refused beyond rather than wrapped.
inline constexpr long SHUTDOWN_MINUTES_MAX = 32767;

std::vector<std::string> idleout_argv(const std::string &minutes);
std::vector<std::string> shutdown_argv(long minutes);
std::vector<std::string> fsck_argv(const std::string &devices);
std::vector<std::string> mount_argv(const std::string &device, const std::string &dir, bool read_only);
// What umount is given for `name`: a remote name's mount point when the
// mount table has one, else the name itself.
std::string unmount_target(const std::string &name);
