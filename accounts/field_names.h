// The names the terminal, device-assignment and report screens read from
// their fields: a name without the blanks around it, and a device name with
// and without its "/dev/" directory.
#pragma once

#include <sys/types.h>

#include <string>

struct fm_form;

// The text without leading and trailing blanks and tabs.
std::string trimmed_text(const char *text);
// The field's text as a path: "/dev/" in front of a relative name.
std::string device_path_of_field(fm_form *form, int field);
// Takes a leading "/dev/" off the field's text (the databases name devices
// without it) and returns the name.
std::string strip_device_field(fm_form *form, int field);
// Whether the host path is a character device; its number in *rdev.
bool is_char_device(const char *path, dev_t *rdev = nullptr);
