// The built-in table of floppy and tape devices that every media and backup
// form offers, the device lists drawn from it, the choosers that put a
// chosen device's path into a field, and the floppy and mini-cartridge tests.
#pragma once

#include "shlib/syslist.h"

#include <curses.h>

#include <string>

enum device_kind { DEVICE_FLOPPY = 0, DEVICE_TAPE = 1, DEVICE_MINICART = 3 };

struct archive_device {
    const char *path;
    const char *description; // the pick-list item
    int kind;                // device_kind
    int blocking;            // blocking factor
    int size;                // kilobytes, -1 unknown
    int drive;               // 0 or 1
    int maintenance;         // 1 for a maintenance device node
};

// The 24 rows, then an end row whose path and description are null.
extern const archive_device archive_devices[];

// Which rows a device list holds.
enum devlist_kind {
    DEVLIST_TAPES = 1,        // tapes and mini-cartridges, no maintenance nodes
    DEVLIST_ARCHIVE = 2,      // every device but the maintenance nodes
    DEVLIST_FORMAT = 4,       // floppies and maintenance mini-cartridges
    DEVLIST_TAPE_MAINT = 5,   // maintenance tapes and mini-cartridges
    DEVLIST_DISK_OR_TAPE = 6, // floppies and tapes, no maintenance nodes
    // any other value: the rows whose kind equals it
};

// The descriptions of the selected rows in table order.
void read_devlist(int selector, syslist &out);

// 1 and a copy of the first row whose description (path) is `text` (the
// drive is not copied and stays as `row` had it), or 0.
int devtab_find_desc(const char *text, archive_device &row);
int devtab_find_path(const char *text, archive_device &row);

// A floppy row of the table, or a path of the floppy device directories.
int is_floppy(const char *path);
// A mini-cartridge row whose maintenance value is `want`, or a path of the
// mini-cartridge nodes of that kind (want 0 plain, 1 maintenance).
int is_minicart(const char *path, int want);
// A device that can be formatted: a floppy or a maintenance mini-cartridge.
int is_format_device(const char *path);

// Field choosers over the device lists (each list is built on first use):
// the field gets the chosen device's path, or is emptied; the key that ended
// the choice is returned.
int pick_floppy(char *text, WINDOW *win);
int pick_tape(char *text, WINDOW *win);
int pick_archive_device(char *text, WINDOW *win);
int pick_format_device(char *text, WINDOW *win);
int pick_tape_maint(char *text, WINDOW *win);
int pick_disk_or_tape(char *text, WINDOW *win);
