/*
 * Keeps what a child process should be started with: shell, umask, environment and the signals
 * that were ignored on entry. set_wem_params fills the first three once, and the getters hand them
 * out, with fallbacks until then. The signal state is recorded separately and must be taken before
 * the program installs handlers of its own.
 */
#include "seclayer/child_settings.h"

#include <sys/stat.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/clean_env.h"
#include "seclayer/diagnostics.h"

namespace {

bool params_set = false;
std::string shell = "/bin/sh";
mode_t saved_mask = 077;
std::vector<std::string> env_strings;
// Points into the strings of env_strings, which must therefore not change once this is filled.
std::vector<char *> env_vector;

constexpr int recorded_signals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM};
bool came_ignored[4];

} // namespace

void set_wem_params(mode_t saved_umask) {
    if (params_set)
        diag_fatal("Internal error - set_wem_params() called again");
    params_set = true;
    const char *sh = std::getenv("SHELL");
    shell = sh && *sh ? sh : "/bin/sh";
    saved_mask = saved_umask;
    try {
        env_strings = clean_environment();
        // Pointers are taken only after the list is complete, because a vector that grows may move
        // its strings.
        for (auto &s : env_strings)
            env_vector.push_back(s.data());
        env_vector.push_back(nullptr);
    } catch (const std::bad_alloc &) {
        diag_fatal("Cannot allocate memory to initialise environment");
    }
}

const char *wem_child_shell() {
    return shell.c_str();
}

mode_t wem_saved_umask() {
    return saved_mask;
}

mode_t wem_apply_saved_umask() {
    return ::umask(saved_mask);
}

char *const *wem_clean_env() {
    static char *const none[] = {nullptr};
    return env_vector.empty() ? none : env_vector.data();
}

void record_inherited_dispositions() {
    for (int i = 0; i < 4; ++i) {
        struct sigaction ignore {
        }, old{};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(recorded_signals[i], &ignore, &old);
        // sigaction reports the old disposition while setting the new one. An ignored signal stays
        // ignored; anything else is put back.
        came_ignored[i] = old.sa_handler == SIG_IGN;
        if (!came_ignored[i])
            sigaction(recorded_signals[i], &old, nullptr);
    }
}

signal_handler_fn saved_signal_disposition(int sig) {
    for (int i = 0; i < 4; ++i)
        if (recorded_signals[i] == sig)
            return came_ignored[i] ? SIG_IGN : SIG_DFL;
    return nullptr;
}
