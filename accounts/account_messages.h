// The accounts program's own texts: the standard messages every screen
// shares (loaded once at start, required), and the lookup of any other
// message of the program's file by key, kept for the rest of the run.
#pragma once

#include <cstddef>

struct std_texts {
    const char *alloc_audit, *allocfailed, *yes, *no, *never, *unknown, *error, *warning, *nodefault,
        *prpwok_audit, *subsysok_audit, *assumed, *infinite, *forced;
};
extern std_texts auth_std;

// Loads the standard messages from the chain; a missing one is reported
// (naming `path`) and ends the run.
void load_auth_standard(const char *path);

// The text of `key`, or `def` (else the not-found text) when missing.
const char *auth_text(const char *key, const char *def = nullptr);

// `text` copied into the buffer (cut to fit) and the buffer returned: the
// way a rule hands back its message.
char *rule_text(char *buf, size_t len, const char *text);
// A refusal whose message was already shown: the empty text.
char *rule_refused(char *buf, size_t len);
