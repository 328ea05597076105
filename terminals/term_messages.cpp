/*
 * Pairs each message key with the term_texts member that takes its text, so one mf_load_standard
 * call fills term_std before the terminal screens read it.
 */
#include "terminals/term_messages.h"

#include <iterator>

#include "seclayer/msgfile.h"

term_texts term_std;

void load_term_standard(const char *path) {
    term_texts &s = term_std;
    const stdmsg rows[] = {
        {"alloc-audit,*,term", &s.alloc_audit},
        {"allocfailed,*,term", &s.allocfailed},
        {"NEVER,*,term", &s.never},
        {"nodefault,*,term", &s.nodefault},
        {"infinite,*,term", &s.infinite},
    };
    mf_load_standard(nullptr, path, "TERM", rows, static_cast<int>(std::size(rows)));
}
