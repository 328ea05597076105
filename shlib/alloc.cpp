#include "shlib/alloc.h"

#include "shlib/fatal_error.h"

#include <cstdlib>

void *alloc(void *ptr, std::size_t size) {
    // A zero size must not count as failure nor free the block.
    void *p = ptr ? std::realloc(ptr, size ? size : 1) : std::malloc(size ? size : 1);
    if (!p)
        fatal_error(FATAL_MEMORY, "alloc()");
    return p;
}
