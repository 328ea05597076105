// The terminal program's standard messages: loaded once at start, every one
// required, and kept for the whole run.
#pragma once

struct term_texts {
    const char *alloc_audit, *allocfailed, *never, *nodefault, *infinite;
};
extern term_texts term_std;

// Loads the standard messages from the chain; a missing one is reported
// (naming `path`) and ends the run.
void load_term_standard(const char *path);
