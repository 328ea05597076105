// Kept apart from the other identity rules: the choosers need the running
// program's screen, which the rules themselves never do.
#include <cstring>
#include <string>

#include "accounts/identity_rules.h"
#include "framework/form_engine.h"
#include "seclayer/choosers.h"

int pphome_for_user(char *text, WINDOW *win, const char *user) {
    constexpr int nothing_picked = 354;
    int key = pphome(text, win);
    if (key != nothing_picked && user) {
        std::string path = std::string(text) + "/" + user;
        if (path.size() < static_cast<size_t>(FM_TEXT_BUF))
            std::memcpy(text, path.c_str(), path.size() + 1);
    }
    return key;
}
