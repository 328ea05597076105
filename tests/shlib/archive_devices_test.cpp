// The archive device table: which rows each device list holds, look-ups by
// description and path, and the floppy and mini-cartridge tests of typed
// device names.
#include "shlib/archive_devices.h"

#include <gtest/gtest.h>

namespace {

TEST(ArchiveDevices, EachSelectorListsItsRowsInTableOrder) {
    // The numbers are indexes into archive_devices. Selector 2 is 0 and 1 together, 4 is 0 with
    // row 10 added, and 6 is 2 without row 7. Selector 7 selects nothing.
    struct row {
        int selector;
        std::vector<int> rows;
    } rows[] = {
        {0, {0, 1, 2, 3, 4, 11, 12, 13, 14, 15}},
        {1, {5, 6, 7, 8, 16, 17, 20, 21}},
        {2, {0, 1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 13, 14, 15, 16, 17, 20, 21}},
        {3, {7, 10}},
        {4, {0, 1, 2, 3, 4, 10, 11, 12, 13, 14, 15}},
        {5, {9, 10, 18, 19, 22, 23}},
        {6, {0, 1, 2, 3, 4, 5, 6, 8, 11, 12, 13, 14, 15, 16, 17, 20, 21}},
        {7, {}},
    };
    int table_rows = 0;
    // The table has no stored length; a row with a null path ends it. The count is asserted before
    // the loops below use fixed indexes up to 23.
    while (archive_devices[table_rows].path)
        ++table_rows;
    ASSERT_EQ(table_rows, 24);
    EXPECT_EQ(archive_devices[24].description, nullptr);
    for (const row &r : rows) {
        SCOPED_TRACE("selector " + std::to_string(r.selector));
        syslist list;
        read_devlist(r.selector, list);
        std::vector<std::string> expected;
        size_t longest = 0;
        for (int i : r.rows) {
            expected.emplace_back(archive_devices[i].description);
            longest = std::max(longest, expected.back().size());
        }
        EXPECT_EQ(list.items, expected);
        // The width is the longest description plus six. An empty list keeps the six alone.
        EXPECT_EQ(list.width, r.rows.empty() ? 6 : static_cast<int>(longest) + 6);
    }
}

TEST(ArchiveDevices, DescriptionsKeepTheirBlanksAndInchSigns) {
    // These texts are also the keys for devtab_find_desc, so a changed blank would make a look-up
    // fail.
    EXPECT_STREQ(archive_devices[1].description, "1440K floppy   :  3-1/2\", 135dshd, drive(0)");
    EXPECT_STREQ(archive_devices[20].description, " SCSI Tape 0   :  rStp0");
    EXPECT_STREQ(archive_devices[22].description, " SCSI Tape 0  :  xStp0");
}

TEST(ArchiveDevices, FindByDescriptionOrPathCopiesTheRowButNotTheDrive) {
    archive_device found{};
    // A value the table look-up would not produce by itself is put in beforehand, to show that
    // drive is left as the caller had it while the other fields are overwritten.
    found.drive = 7;
    ASSERT_EQ(devtab_find_desc(" SCSI Tape 1   :  rStp1", found), 1);
    EXPECT_STREQ(found.path, "/dev/rStp1");
    EXPECT_EQ(found.kind, DEVICE_TAPE);
    EXPECT_EQ(found.blocking, 20);
    EXPECT_EQ(found.size, -1);
    EXPECT_EQ(found.drive, 7);

    ASSERT_EQ(devtab_find_path("/dev/rfd148ds9", found), 1);
    EXPECT_STREQ(found.description, " 360K floppy   :  5-1/4\",  48dsdd, drive(1)");
    EXPECT_EQ(found.size, 360);
    EXPECT_EQ(found.blocking, 18);
    EXPECT_EQ(found.drive, 7);

    // The match is on the whole text: without the leading blank and the part from the colon on,
    // nothing is found.
    EXPECT_EQ(devtab_find_desc("SCSI Tape 1", found), 0) << "the blanks are part of the text";
    EXPECT_EQ(devtab_find_path("/dev/rStp9", found), 0);
    EXPECT_EQ(devtab_find_path(nullptr, found), 0);
}

TEST(ArchiveDevices, FloppyAndMiniCartridgeTestsOfTypedNames) {
    // In each row format is 1 when the name is a floppy or a mini-cartridge of kind 1. The kinds
    // differ by the first letter of the device name: rctmini and rft0 answer to 0, xctmini and
    // xft0 to 1. An empty name matches nothing.
    struct row {
        const char *path;
        int floppy, minicart0, minicart1, format;
    } rows[] = {
        {"/dev/rfd0135ds18", 1, 0, 0, 1}, // a table row, no list shown first
        {"/dev/fd0", 1, 0, 0, 1},         {"/dev/rdsk/f0q18dt", 1, 0, 0, 1},
        {"/dev/dsk/f1", 1, 0, 0, 1},      {"/dev/rctmini", 0, 1, 0, 0},
        {"/dev/xctmini", 0, 0, 1, 1},     {"/dev/rft0", 0, 1, 0, 0},
        {"/dev/xft0", 0, 0, 1, 1},        {"/dev/rct0", 0, 0, 0, 0},
        {"/dev/rStp0", 0, 0, 0, 0},       {"", 0, 0, 0, 0},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.path);
        EXPECT_EQ(is_floppy(r.path), r.floppy);
        EXPECT_EQ(is_minicart(r.path, 0), r.minicart0);
        EXPECT_EQ(is_minicart(r.path, 1), r.minicart1);
        EXPECT_EQ(is_format_device(r.path), r.format);
    }
    EXPECT_EQ(is_minicart("/dev/rctmini", 2), 0) << "another want matches nothing";
}

} // namespace
