// The text a message file gives for a key, or "<why>" when the lookup fails:
// one comparable string for the reader's and the compiler's tests.
#pragma once

#include <string>

#include "seclayer/msgfile.h"

inline std::string message_text(msgfile *file, const char *key) {
    mf_msg *m = mf_get(file, key);
    std::string text = m ? m->text : std::string("<") + mf_error() + ">";
    mf_release(m);
    return text;
}
