// The sample host's archive commands.  Archives live on devices this host
// only has placeholders for, so cpio and xrestore say what they would write
// or read; dtype tells an archive's type from the placeholder or the file;
// execbprg runs its arguments as the backup program's shell wrapper.
#pragma once

// cpio -o… -O<dev> (file names on standard input), cpio -i… -I<dev> [NAMES],
// cpio -itv -I<dev>: reports; the listing is two fixed lines.
int cpio_main(int argc, char **argv);
// xrestore fr|fx|fC|fT DEVICE …: reports; fC and fT list two fixed lines.
int xrestore_main(int argc, char **argv);
// dtype -s PATH: exit status 70 for a dump archive, 72 or 73 for a cpio
// archive, 120 to 140 for a file system, 1 when it is not known.
int dtype_main(int argc, char **argv);
// execbprg PROGRAM [ARGUMENT ...]: runs the program with its arguments as
// given.
int execbprg_main(int argc, char **argv);
