// The sample host's mounts: a table of what is mounted where (/etc/mnttab,
// one line "<resource> <mount point> <type> <options> <time>" a mount),
// changed and shown by the host's mount commands.  Nothing of this machine
// is mounted.
#pragma once

// mount: lists the mounts, "<mount point> on <resource> read/write on <date>".
// mount [-f TYPE] [-r] RESOURCE DIR: adds a mount of RESOURCE on the host
// directory DIR.  0; 1 when DIR is no directory or either is mounted already.
int mount_main(int argc, char **argv);
// umount NAME: removes the mount whose resource or mount point is NAME.
int umount_main(int argc, char **argv);
// mnt DIR | mnt -u DIR: mounts or unmounts the file system whose mount
// directory in /etc/default/filesys is DIR.  0; 1 when there is none or it
// is so already.
int mnt_main(int argc, char **argv);
