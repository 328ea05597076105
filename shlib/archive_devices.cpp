/*
 * Filters one constant device table into pick lists and turns the picked description back into a
 * device path. A chooser passes its selector to device_chooser, pick_device fills that selector's
 * list through read_devlist when it is first shown, and the chosen text is looked up again with
 * devtab_find_desc before fill_field writes the path. The description is therefore the key between
 * list and table: it has to be unique and reach the list unchanged. The path tests ask the same
 * table first and then fall back on name prefixes.
 */
#include "shlib/archive_devices.h"

#include "shlib/field_choosers.h"
#include "shlib/pick_dialogs.h"

#include <cstring>
#include <string_view>

// The descriptions are shown as they are: their blanks line the columns up.
const archive_device archive_devices[] = {
    {"/dev/rfd096ds15", "1200K floppy   :  5-1/4\",  96dshd, drive(0)", 0, 10, 1200, 0, 0},
    {"/dev/rfd0135ds18", "1440K floppy   :  3-1/2\", 135dshd, drive(0)", 0, 18, 1440, 0, 0},
    {"/dev/rfd0135ds9", " 720K floppy   :  3-1/2\", 135dsdd, drive(0)", 0, 18, 720, 0, 0},
    {"/dev/rfd096ds9", " 720K floppy   :  5-1/4\",  96dsdd, drive(0)", 0, 18, 720, 0, 0},
    {"/dev/rfd048ds9", " 360K floppy   :  5-1/4\",  48dsdd, drive(0)", 0, 18, 360, 0, 0},
    {"/dev/rct0", "Cartridge tape :    1/4\"   cartridge", 1, 20, -1, 0, 0},
    {"/dev/erct0", "ECC cartridge  :    2/64\", error correction", 1, 20, -1, 0, 0},
    {"/dev/rctmini", "Mini-cartridge :    1/4\"   mini-cartridge", 3, 20, -1, 0, 0},
    {"/dev/rmt0", "9-track tape   :    1/2\",  9track", 1, 20, -1, 0, 0},
    {"/dev/xct0", "Cartridge tape :    1/4\"  maintenance dev", 1, 20, -1, 0, 1},
    {"/dev/xctmini", "Mini-cartridge :    1/4\"   maintenance dev", 3, 20, -1, 0, 1},
    {"/dev/rfd196ds15", "1200K floppy   :  5-1/4\",  96dshd, drive(1)", 0, 10, 1200, 1, 0},
    {"/dev/rfd1135ds18", "1440K floppy   :  3-1/2\", 135dshd, drive(1)", 0, 18, 1440, 1, 0},
    {"/dev/rfd1135ds9", " 720K floppy   :  3-1/2\", 135dsdd, drive(1)", 0, 18, 720, 1, 0},
    {"/dev/rfd196ds9", " 720K floppy   :  5-1/4\",  96dsdd, drive(1)", 0, 18, 720, 1, 0},
    {"/dev/rfd148ds9", " 360K floppy   :  5-1/4\",  48dsdd, drive(1)", 0, 18, 360, 1, 0},
    {"/dev/nurStp0.0", " HP DAT Tape   :  nurStp0, partition (0)", 1, 20, -1, 0, 0},
    {"/dev/nurStp0.1", " HP DAT Tape   :  nurStp0, partition (1)", 1, 20, -1, 1, 0},
    {"/dev/xStp0.0", " HP DAT Tape   :  xStp0,   partition (0)", 1, 20, -1, 0, 1},
    {"/dev/xStp0.1", " HP DAT Tape   :  xStp0,   partition (1)", 1, 20, -1, 1, 1},
    {"/dev/rStp0", " SCSI Tape 0   :  rStp0", 1, 20, -1, 0, 0},
    {"/dev/rStp1", " SCSI Tape 1   :  rStp1", 1, 20, -1, 1, 0},
    {"/dev/xStp0", " SCSI Tape 0  :  xStp0", 1, 20, -1, 0, 1},
    {"/dev/xStp1", " SCSI Tape 1  :  xStp1", 1, 20, -1, 1, 1},
    {nullptr, nullptr, 0, 0, 0, 0, 0},
};

namespace {

bool selected(const archive_device &d, int selector) {
    switch (selector) {
    case DEVLIST_TAPES:
        return d.kind != DEVICE_FLOPPY && !d.maintenance;
    case DEVLIST_ARCHIVE:
        return !d.maintenance;
    case DEVLIST_FORMAT:
        // Of the two mini-cartridge nodes on offer, /dev/xctmini passes here and /dev/rctmini does
        // not.
        return d.kind == DEVICE_FLOPPY || (d.kind == DEVICE_MINICART && d.maintenance);
    case DEVLIST_TAPE_MAINT:
        return d.kind != DEVICE_FLOPPY && d.maintenance;
    case DEVLIST_DISK_OR_TAPE:
        return d.kind != DEVICE_MINICART && !d.maintenance;
    default:
        // Selector 0 lists the floppies, and 3 lists mini-cartridges of both sorts, plain and
        // maintenance. DEVICE_TAPE cannot be asked for this way, because its value 1 is
        // DEVLIST_TAPES above, which takes in mini-cartridges too.
        return d.kind == selector;
    }
}

bool starts_with(const char *text, std::string_view prefix) {
    // substr stops at the end of the text, so a text shorter than the prefix simply compares
    // unequal.
    return std::string_view(text).substr(0, prefix.size()) == prefix;
}

bool starts_with_any(const char *text, std::initializer_list<std::string_view> prefixes) {
    for (auto p : prefixes)
        if (starts_with(text, p))
            return true;
    return false;
}

const archive_device *row_by_path(const char *path) {
    for (const archive_device *d = archive_devices; d->path; ++d)
        if (std::strcmp(d->path, path) == 0)
            return d;
    return nullptr;
}

// The column is a pointer to member, so one loop serves both the description and the path lookup.
// Unless a row matches, `row` is left untouched.
int find_row(const char *text, archive_device &row, const char *archive_device::*column) {
    if (!text)
        return 0;
    for (const archive_device *d = archive_devices; d->path; ++d) {
        if (std::strcmp(d->*column, text) != 0)
            continue;
        // The whole row is copied, so the caller's drive is saved around the copy: looking up
        // /dev/rStp1 with row.drive 0 gives that path with drive still 0.
        int drive = row.drive;
        row = *d;
        row.drive = drive;
        return 1;
    }
    return 0;
}

// A chooser's device list, built the first time it is shown and kept.
int pick_device(char *text, int selector, syslist &list, bool &built) {
    // The table is constant, so a list built once stays right for the life of the program.
    if (!built) {
        read_devlist(selector, list);
        built = true;
    }
    int index = -1;
    int key = pick_one(list, index);
    std::string path;
    // Zeroed first, because find_row reads row.drive before it overwrites the row.
    archive_device row{};
    if (key == PICK_CHOSEN && index >= 0 &&
        devtab_find_desc(list.items[static_cast<size_t>(index)].c_str(), row))
        path = row.path;
    // Without a confirmed choice that is found in the table the path is still empty, and the field
    // ends up empty.
    return fill_field(text, key, path);
}

// Each Selector makes its own instance of this function with its own pair of statics, so the
// choosers never share a list.
template <int Selector> int device_chooser(char *text, WINDOW *) {
    static syslist list;
    static bool built = false;
    return pick_device(text, Selector, list, built);
}

} // namespace

void read_devlist(int selector, syslist &out) {
    out.items.clear();
    size_t longest = 0;
    for (const archive_device *d = archive_devices; d->path; ++d) {
        if (!selected(*d, selector))
            continue;
        out.items.emplace_back(d->description);
        longest = std::max(longest, out.items.back().size());
    }
    // The width follows the longest selected description; with no row selected it is just 6.
    out.width = static_cast<int>(longest) + 6;
}

int devtab_find_desc(const char *text, archive_device &row) {
    return find_row(text, row, &archive_device::description);
}

int devtab_find_path(const char *text, archive_device &row) {
    return find_row(text, row, &archive_device::path);
}

int is_floppy(const char *path) {
    if (!path)
        return 0;
    const archive_device *d = row_by_path(path);
    if (d && d->kind == DEVICE_FLOPPY)
        return 1;
    // Reached for nodes the table lacks: /dev/rfd0 has no row but still counts as a floppy by its
    // prefix.
    return starts_with_any(path, {"/dev/rfd", "/dev/fd", "/dev/rdsk/f", "/dev/dsk/f"});
}

int is_minicart(const char *path, int want) {
    if (!path)
        return 0;
    const archive_device *d = row_by_path(path);
    // A row of the other sort does not settle the answer; the prefixes below do. /dev/xctmini with
    // want 0 fails here, matches neither plain prefix and gives 0.
    if (d && d->kind == DEVICE_MINICART && d->maintenance == want)
        return 1;
    if (want == 0)
        return starts_with_any(path, {"/dev/rctmini", "/dev/rft"});
    if (want == 1)
        return starts_with_any(path, {"/dev/xctmini", "/dev/xft"});
    return 0;
}

int is_format_device(const char *path) {
    return is_floppy(path) || is_minicart(path, 1);
}

int pick_floppy(char *text, WINDOW *win) {
    // DEVICE_FLOPPY is not a devlist_kind value, so it reaches the default case of selected(),
    // which compares the kind.
    return device_chooser<DEVICE_FLOPPY>(text, win);
}

int pick_tape(char *text, WINDOW *win) {
    return device_chooser<DEVLIST_TAPES>(text, win);
}

int pick_archive_device(char *text, WINDOW *win) {
    return device_chooser<DEVLIST_ARCHIVE>(text, win);
}

int pick_format_device(char *text, WINDOW *win) {
    return device_chooser<DEVLIST_FORMAT>(text, win);
}

int pick_tape_maint(char *text, WINDOW *win) {
    return device_chooser<DEVLIST_TAPE_MAINT>(text, win);
}

int pick_disk_or_tape(char *text, WINDOW *win) {
    return device_chooser<DEVLIST_DISK_OR_TAPE>(text, win);
}
