// The definition directory (TESVAN), a task program's own directory (its
// variable, else the definition directory), and the one form file every
// form opener of a program reads.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

// The longest directory the programs accept; a longer value is refused,
// never cut, since a cut path would name another directory.
inline constexpr std::size_t DIR_MAX = 255;

// TESVAN without one trailing '/'; unset or blank gives the
// installed definition directory ("/usr/lib/tesvan" under the prefix /usr).
// False (and `dir` emptied) when the value is longer than DIR_MAX.
bool get_tesvan_dir(std::string &dir);
// The variable `name` without one trailing '/'; unset or blank gives "" (the
// caller then uses the definition directory).  False as above.
bool get_program_dir(const char *name, std::string &dir);

// The form file: `dir` "/" `name`.  form_file_open opens it with mode "r"
// (null when it cannot be opened).
void set_form_file(const std::string &dir, const char *name);
const std::string &form_file_path();
std::FILE *form_file_open();
