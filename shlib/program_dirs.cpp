/*
 * Reads directories from environment variables and holds the form file's path, which set_form_file
 * must build before form_file_open can use it.
 */
#include "shlib/program_dirs.h"

#include "shlib/field_checks.h"

#include "platform/install_dirs.h"

#include <cstdlib>

namespace {

std::string form_file;

bool read_dir_variable(const char *name, const char *unset, std::string &dir) {
    const char *value = std::getenv(name);
    dir = (!value || is_whitespace(value)) ? unset : value;
    // Only one trailing slash goes: "/usr/x/" becomes "/usr/x", and "/" becomes empty, which
    // set_form_file still joins correctly as "/name".
    if (!dir.empty() && dir.back() == '/')
        dir.pop_back();
    if (dir.size() > DIR_MAX) {
        dir.clear();
        return false;
    }
    return true;
}

} // namespace

bool get_tesvan_dir(std::string &dir) {
    return read_dir_variable("TESVAN", installed_definition_dir(), dir);
}

bool get_program_dir(const char *name, std::string &dir) {
    return read_dir_variable(name, "", dir);
}

void set_form_file(const std::string &dir, const char *name) {
    form_file = dir + "/" + name;
}

const std::string &form_file_path() {
    return form_file;
}

std::FILE *form_file_open() {
    return std::fopen(form_file.c_str(), "r");
}
