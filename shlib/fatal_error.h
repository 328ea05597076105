// The common library's fatal report: the terminal is given back, the class's
// library message, the routine and the system error go to standard error,
// and the program ends with status 1.
#pragma once

// Classes and the library message each one prints first.
enum fatal_class {
    FATAL_WINDOW = 0,     // a window cannot be created
    FATAL_MEMORY = 1,     // out of memory
    FATAL_MENU_LOAD = 2,  // the compiled menu file cannot be loaded
    FATAL_MENU_TITLE = 3, // the menu title cannot be set
    FATAL_FILE_OPEN = 4,  // a definition file cannot be opened
    FATAL_SCAN_FILE = 5,  // a file cannot be shown in the scan window
    FATAL_FORM_MISSING = 6,
    FATAL_FIELD_LIST = 7, // a bad field-number list of a pick list
    FATAL_HELP_FILE = 8,
    FATAL_PROMPT_FILE = 9,
    FATAL_ERROR_FILE = 10,
    FATAL_APPLIST = 11, // the application-list menus failed
};

// The library message printed for a class; -1 for a value that prints none.
int fatal_class_message(int cls);

// Ends the program: ap_end_clear, the class's message (unchanged, as the
// file has it), "...\troutine: <routine>\n", "\t<system error>\n", status 1.
// The system error is the one current when it was called.
[[noreturn]] void fatal_error(int cls, const char *routine);
