// Temporary files of the common library: each name is made and owned by the
// caller that asked for it, which removes the file when it is done.
#pragma once

#include <string>

// Creates a new empty file "/tmp/tesvanXXXXXX" (mode 0600, never an existing
// name) and puts its name into `name`: 1.  0 with `name` empty when no file
// could be made in a few tries.  The directory is fixed: a name that goes
// into a shell line never depends on the environment.
int make_tempfile(std::string &name);
