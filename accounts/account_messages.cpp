/*
 * Supplies message texts to the accounts program: one table load fills auth_std, other texts are
 * looked up by key, and two helpers put a rule's text into the caller's buffer. The pointers in
 * auth_std are null until load_auth_standard has run.
 */
#include "accounts/account_messages.h"

#include <cstdio>

#include "seclayer/msgfile.h"

std_texts auth_std;

void load_auth_standard(const char *path) {
    std_texts &s = auth_std;
    const stdmsg rows[] = {
        {"alloc-audit,*,auth", &s.alloc_audit},
        {"allocfailed,*,auth", &s.allocfailed},
        {"yes,*,auth", &s.yes},
        {"no,*,auth", &s.no},
        {"NEVER,*,auth", &s.never},
        {"UNKNOWN,*,auth", &s.unknown},
        {"ERROR,*,auth", &s.error},
        {"WARNING,*,auth", &s.warning},
        {"nodefault,*,auth", &s.nodefault},
        {"prpwok-audit,*,auth", &s.prpwok_audit},
        {"subsysok-audit,*,auth", &s.subsysok_audit},
        {"assumed,*,auth", &s.assumed},
        {"infinite,*,auth", &s.infinite},
        {"forced,*,auth", &s.forced},
    };
    mf_load_standard(nullptr, path, "AUTH", rows, static_cast<int>(sizeof rows / sizeof rows[0]));
}

const char *auth_text(const char *key, const char *def) {
    return mf_kept_text(key, def);
}

char *rule_text(char *buf, size_t len, const char *text) {
    // A zero length leaves the buffer untouched; null text becomes an empty string.
    if (len)
        std::snprintf(buf, len, "%s", text ? text : "");
    return buf;
}

// Returns buf rather than null, so a caller that tests for null still sees a refusal.
char *rule_refused(char *buf, size_t len) {
    return rule_text(buf, len, "");
}
