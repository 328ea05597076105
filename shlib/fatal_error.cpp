#include "shlib/fatal_error.h"

#include "shlib/syslibstrs.h"

#include "framework/app_start.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int fatal_class_message(int cls) {
    if (cls >= FATAL_WINDOW && cls <= FATAL_ERROR_FILE)
        return cls + 3;
    if (cls == FATAL_APPLIST)
        return 21;
    return -1;
}

void fatal_error(int cls, const char *routine) {
    // The shut-down makes system calls of its own; the report is about the
    // error that brought the program here.
    int saved_errno = errno;
    ap_end_clear();
    int n = fatal_class_message(cls);
    if (const char *text = n < 0 ? nullptr : find_syslibstr(n))
        std::fputs(text, stderr);
    std::fprintf(stderr, "...\troutine: %s\n", routine ? routine : "");
    std::fprintf(stderr, "\t%s\n", std::strerror(saved_errno));
    std::exit(1);
}
