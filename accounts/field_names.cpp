/*
 * Reads names out of form fields and converts device names between their full path and their short
 * form. Text that cannot be converted becomes an empty name, so callers test for emptiness.
 */
#include "accounts/field_names.h"

#include <sys/stat.h>

#include "framework/form_engine.h"
#include "platform/host_fs.h"
#include "seclayer/text_utils.h"

std::string trimmed_text(const char *text) {
    std::string t = text ? text : "";
    size_t first = t.find_first_not_of(" \t");
    // Text of blanks alone has no first character to cut from.
    if (first == std::string::npos)
        return "";
    return t.substr(first, t.find_last_not_of(" \t") - first + 1);
}

std::string device_path_of_field(fm_form *form, int field) {
    char path[FM_TEXT_BUF];
    return dev_add_prefix(fm_get_text(form, field), path, sizeof path) ? path : "";
}

std::string strip_device_field(fm_form *form, int field) {
    char name[FM_TEXT_BUF];
    if (!dev_strip_prefix(fm_get_text(form, field), name, sizeof name))
        name[0] = '\0';
    fm_set_text(form, field, name);
    return name;
}

bool is_char_device(const char *path, dev_t *rdev) {
    struct stat st {};
    // On failure *rdev is left as it was.
    if (host_stat(path, &st) != 0 || !S_ISCHR(st.st_mode))
        return false;
    if (rdev)
        *rdev = st.st_rdev;
    return true;
}
