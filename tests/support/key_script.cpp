// Key scripts for screen tests: a word in angle brackets names a key, so a
// script reads like what the user types.
#include "tests/support/key_script.h"

namespace testsupport {

void send_script(Terminal &t, const std::vector<std::string> &keys) {
    for (const std::string &k : keys) {
        if (k.size() > 2 && k.front() == '<' && k.back() == '>')
            t.send_key(k.substr(1, k.size() - 2));
        else
            t.send(k);
    }
}

} // namespace testsupport
