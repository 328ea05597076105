/*
 * Counts nested zones and changes the signal mask only at the outermost, restoring the saved mask
 * whole; an exit with no zone open does nothing.
 */
#include "platform/quiet_zone.h"

#include <csignal>
#include <initializer_list>

namespace {
int depth = 0;
sigset_t before;
} // namespace

void enter_quiet_zone() {
    if (depth++ > 0)
        return;
    sigset_t hold;
    sigemptyset(&hold);
    for (int sig : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGTSTP})
        sigaddset(&hold, sig);
    sigprocmask(SIG_BLOCK, &hold, &before);
}

void exit_quiet_zone() {
    if (depth == 0 || --depth > 0)
        return;
    sigprocmask(SIG_SETMASK, &before, nullptr);
}
