// The host console's display-attribute requests.  This machine's consoles
// have no such requests: every request answers "not available" (-1 with
// ENOTTY), so the framework takes its documented "not read" path.
#pragma once

#include <cstdint>

// Request codes of the console driver.
constexpr unsigned long console_req_adapter = 0x6300;
constexpr unsigned long console_req_display_type = 0x6302;
constexpr unsigned long console_req_attributes = 0x6349;

// The record the attribute request fills: the caller sets `size` to 32; the
// seven colour settings are bytes 12 to 18 of the answer.
struct console_attr_record {
    std::uint16_t size = 32;
    unsigned char data[30] = {};
    unsigned char byte_at(int offset) const { return data[offset - 2]; }
};

// The display type of the console on `fd` (negative when not a console).
int console_display_type(int fd);
// The display adapter of the console on `fd` (not positive when none).
int console_adapter(int fd);
// Fills `rec` with the console's attributes; 0 on success, -1 otherwise.
int console_get_attributes(int fd, console_attr_record *rec);
