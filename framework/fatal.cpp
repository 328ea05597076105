// System error printer and the framework's fatal end for set-up failures.
// The terminal is not touched: these run before the screen is up or where the
// screen cannot be trusted any more.
#include "framework/fatal.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

void fw_perror(const char *text) {
    int err = errno;
    if (!text)
        text = "";
    if (err != 0)
        std::fprintf(stderr, "%s: %s\n", text, std::strerror(err));
    else
        std::fprintf(stderr, "%s\n", text);
    std::fflush(stderr);
}

void fw_fatal(const char *text) {
    fw_perror(text);
    std::exit(1);
}

void fw_no_memory() {
    errno = ENOMEM;
    fw_fatal("Memory Error: alloc()");
}

void *xalloc(void *ptr, std::size_t size) {
    // A zero size would let realloc free the block and answer null.
    void *p = std::realloc(ptr, size ? size : 1);
    if (!p)
        fw_no_memory();
    return p;
}
