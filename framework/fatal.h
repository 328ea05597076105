// Fatal reports that do not restore the terminal: the system error printer,
// fw_fatal for set-up failures, and the checked allocation.  A fatal report
// ends the program with status 1, so a failed run never looks like success.
#pragma once

#include <cstddef>

// Writes `text` to standard error followed by ": " and the text of the
// current system error, or just the text and a newline when there is none.
void fw_perror(const char *text);

// fw_perror(text), then exit with status 1.
[[noreturn]] void fw_fatal(const char *text);

// The end of a run that ran out of memory: fw_fatal("Memory Error: alloc()")
// with the system error set to ENOMEM.
[[noreturn]] void fw_no_memory();

// Reallocates `ptr` (allocates when null) to `size` bytes; when memory runs
// out: fw_no_memory().
void *xalloc(void *ptr, std::size_t size);
