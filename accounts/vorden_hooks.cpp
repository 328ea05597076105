// The accounts program's hooks into the security layer's shared main: its
// file prefix, context and help minimum, and the start-up checks of its
// message file and of the kernel privileges it needs, after which the
// account defaults are read.
#include "accounts/account_defaults.h"
#include "accounts/account_messages.h"
#include "accounts/vorden_startup.h"
#include "platform/process_ids.h"
#include "seclayer/msgfile.h"
#include "seclayer/program_hooks.h"
#include "seclayer/startup.h"

namespace {

constexpr const char *auth_version = "@(#) 421951074";
constexpr int help_minimum = 29;

} // namespace

const char *prog_file_prefix() {
    return ".auth";
}

const char *prog_context(int subshell) {
    return subshell ? auth_text("subshell,startup,auth") : command_name();
}

int prog_help_minimum(int, const char *) {
    return help_minimum;
}

void prog_startup(int, const char *msg_path) {
    check_run_authorization();
    mf_check_version(nullptr, msg_path, "AUTH", "version,*,auth", auth_version);
    load_auth_standard(msg_path);
    check_kernel_privileges();
    read_account_defaults();
}
