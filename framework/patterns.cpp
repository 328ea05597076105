// Escapes and search patterns over POSIX extended regular expressions.  Case
// folding uses the compiler's own case-insensitive mode instead of lower-cased
// copies of pattern and text, so texts of any length compare whole and no
// copy buffer can overflow.
#include "framework/patterns.h"

#include <regex.h>

#include <cstring>
#include <string>

struct pat_pattern {
    regex_t re;
    bool folding;
};

namespace {
bool last_folding = false;
int last_start = 0;
int last_length = 0;
} // namespace

char *unescape(char *text) {
    if (!text)
        return text;
    char *in = std::strchr(text, '\\');
    if (!in)
        return text;
    char *out = in;
    while (*in) {
        if (*in != '\\') {
            *out++ = *in++;
            continue;
        }
        ++in; // past the backslash
        char c = *in;
        if (!c)
            break; // a trailing backslash is dropped
        ++in;
        switch (c) {
        case '"':
        case '\'':
        case '\\':
            *out++ = c;
            break;
        case 'b':
            *out++ = '\b';
            break;
        case 'f':
            *out++ = '\f';
            break;
        case 'n':
            *out++ = '\n';
            break;
        case 'r':
            *out++ = '\r';
            break;
        case 't':
            *out++ = '\t';
            break;
        default:
            break; // unknown escape: both characters go
        }
    }
    *out = '\0';
    return text;
}

pat_pattern *pat_compile(const char *pattern) {
    if (!pattern)
        return nullptr;
    bool folding = std::strpbrk(pattern, pat_special) == nullptr;
    // "?" and "|" are ordinary characters in these patterns; the extended
    // syntax would take them as operators.
    std::string ere;
    for (const char *p = pattern; *p; ++p) {
        if (*p == '?' || *p == '|')
            ere += '\\';
        ere += *p;
    }
    auto *c = new pat_pattern;
    c->folding = folding;
    int flags = REG_EXTENDED | (folding ? REG_ICASE : 0);
    if (regcomp(&c->re, ere.c_str(), flags) != 0) {
        delete c;
        return nullptr;
    }
    last_folding = folding;
    return c;
}

void pat_free(pat_pattern *compiled) {
    if (!compiled)
        return;
    regfree(&compiled->re);
    delete compiled;
}

const char *pat_match(const pat_pattern *compiled, const char *text) {
    return pat_match_tail(compiled, text, false);
}

const char *pat_match_tail(const pat_pattern *compiled, const char *text, bool not_bol) {
    last_start = last_length = 0;
    if (!compiled || !text)
        return nullptr;
    regmatch_t m;
    if (regexec(&compiled->re, text, 1, &m, not_bol ? REG_NOTBOL : 0) != 0)
        return nullptr;
    last_start = static_cast<int>(m.rm_so);
    last_length = static_cast<int>(m.rm_eo - m.rm_so);
    return text + m.rm_eo;
}

int pat_match_start() {
    return last_start;
}
int pat_match_length() {
    return last_length;
}
bool pat_folding() {
    return last_folding;
}
