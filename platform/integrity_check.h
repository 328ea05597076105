// The integrity checker of the security databases (the sample host's
// authck): reads everything, changes nothing, and lists what is wrong.
#pragma once

#include <string>
#include <vector>

// Every finding, one line each: the errors of every database file and of
// /etc/passwd ("<path>:<line>: <reason>"), protected entries without a
// passwd entry and passwd entries without one, uid mismatches between the
// two, and files that fail their File Control entry.
std::vector<std::string> check_security_databases();

// authck [-a] [-v] [-n] (letters may be combined): prints the findings and
// exits 1 when there are any, 0 when there are none, 2 for a bad option.
int authck_main(int argc, char **argv);
