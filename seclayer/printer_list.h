// The printers of the print service, as its lpstat command lists them, and
// the argument vector of its lp command.
#pragma once

#include <string>
#include <vector>

struct plist;

// The sorted printer and class names (the default printer among them),
// read once and kept; never null.
plist *printer_list();
// LPDEST when set, else the print service's default destination; null when
// there is none.  One static buffer.
const char *default_printer();
// The default printer, else the first of the list, else null.
const char *first_printer();
int printer_count();
int printer_exists(const char *name);

// Fills `argv` with "lp", "-c" and, with a printer, "-d<printer>"; returns
// the program to run, "lp", found along PATH.
const char *lp_args(const char *printer, std::vector<std::string> &argv);
