// The device assignment screens on the sample host: a new assignment lists
// every name of its line and of the line's twin and takes a bare name as a
// /dev name, a device another assignment holds is refused, and a modified or
// deleted assignment is read back from the database with its audit record.
#include <gtest/gtest.h>

#include "tests/accounts/vorden_session.h"

struct device_assignment_screens : vorden_session {
    // The device list's editor opens when the field is reached; Return on
    // its empty last line leaves it and the page.
    void leave_device_list() {
        ASSERT_TRUE(t->wait_for_text("<ESC> to exit")) << t->dump();
        t->send_key("End");
        t->send_key("Return");
    }
};
using strings = std::vector<std::string>;

namespace {
const char *devassign = "/etc/auth/system/devassign";
const char *clear_line = "\x19";
} // namespace

TEST_F(device_assignment_screens, ANewAssignmentListsTheLineUnderEachNameAndItsTwin) {
    sb.write_file(sb.host("/dev/term/01"), "#!platform-device c 4 1\n");
    sb.write_file(sb.host("/dev/tty01m"), "#!platform-device c 4 129\n");
    start();
    open("ac", "Device Assignment");
    enter("tty01");
    t->send_key("Return");
    // A name typed without its directory is a /dev name.
    ASSERT_TRUE(t->wait_for_text("/dev/tty01m")) << t->dump();
    t->send_key("End");
    enter("console");
    leave_device_list();
    confirm("Device Assignment");
    EXPECT_EQ(record(devassign, "tty01"), (strings{"device=/dev/console", "device=/dev/term/01",
                                                   "device=/dev/tty01", "device=/dev/tty01m", "usage=0x2"}));
    EXPECT_EQ(audit_lines({"code=7", "tty01", "Successful update of a device assignment"}).size(), 1u);
    t->send_key("Escape");
    quit();
}

TEST_F(device_assignment_screens, ADeviceOfAnotherAssignmentIsRefusedButTheAssignmentsOwnAreNot) {
    start();
    open("ac", "Device Assignment");
    enter("tty1A");
    t->send_key("Return");
    leave_device_list();
    EXPECT_TRUE(t->wait_for_text("The device /dev/tty1a is already in the assignment tty1a")) << t->dump();
    t->send_key("Escape");
    ASSERT_TRUE(t->wait_for_gone("Device Assignment"));
    EXPECT_TRUE(record(devassign, "tty1A").empty());

    open("m", "Device Assignment");
    enter("tty1a");
    t->send("b");
    leave_device_list();
    confirm("Device Assignment");
    EXPECT_EQ(record(devassign, "tty1a"), (strings{"device=/dev/tty1A", "device=/dev/tty1a", "usage=0x4"}));
    t->send_key("Escape");
    quit();
}

TEST_F(device_assignment_screens, DeletingRefusesAnUnknownNameAndRemovesAKnownOne) {
    start();
    open("ad", "Delete a Device Assignment");
    enter("nosuch");
    EXPECT_TRUE(t->wait_for_text("There is no such device assignment to delete")) << t->dump();
    t->send(clear_line);
    enter("/dev/lp0");
    confirm("Delete a Device Assignment");
    EXPECT_TRUE(record(devassign, "lp0").empty());
    EXPECT_FALSE(record(devassign, "tty1a").empty());
    EXPECT_EQ(audit_lines({"lp0", "Successful removal of a device assignment"}).size(), 1u);
    t->send_key("Escape");
    quit();
}
