/*
 * Joins argument words for display, sets the information line's title and cuts a path down to its
 * last component.
 */
#include "shlib/command_text.h"

#include "framework/info_line.h"

#include <cstring>

std::string command_string(const char *const *argv) {
    std::string line;
    for (const char *const *w = argv; w && *w; ++w) {
        if (w != argv)
            line += ' ';
        line += *w;
    }
    return line;
}

void show_command(const char *const *argv) {
    show_status(command_string(argv).c_str());
}

void show_status(const char *text) {
    info_set_title(text, 1);
}

std::string base_name(const char *path) {
    if (!path)
        return "";
    const char *slash = std::strrchr(path, '/');
    // "/usr/bin/tar" gives "tar"; a path that ends in a slash gives "".
    return slash ? slash + 1 : path;
}
