// The common library's checked allocation for C-style arrays it hands to the
// framework.
#pragma once

#include <cstddef>

// realloc of `ptr` (malloc when null) to `size` bytes; when memory runs out
// the program ends with the library's fatal report, class 1, "alloc()".
void *alloc(void *ptr, std::size_t size);
