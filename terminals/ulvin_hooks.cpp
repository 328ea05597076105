// The terminal program's hooks into the security layer's shared main: its
// file prefix, context and help minimum, and the start-up checks of its
// message file and of the kernel privileges it needs.  Every text of the
// accounts program's screens it carries is looked up under its own module
// word.  It reads no configuration file of its own.
#include "accounts/control_rules.h"
#include "accounts/vorden_startup.h"
#include "platform/process_ids.h"
#include "seclayer/msgfile.h"
#include "seclayer/program_hooks.h"
#include "seclayer/startup.h"
#include "terminals/term_messages.h"

namespace {

constexpr const char *term_version = "@(#) 29155175";
constexpr const char *module_word = "term";
constexpr int help_minimum = 18;

} // namespace

const char *prog_file_prefix() {
    return ".term";
}

const char *prog_context(int subshell) {
    return subshell ? mf_kept_text("subshell,startup,term") : command_name();
}

int prog_help_minimum(int, const char *) {
    return help_minimum;
}

void prog_startup(int, const char *msg_path) {
    set_control_module(module_word);
    check_run_authorization();
    mf_check_version(nullptr, msg_path, "TERM", "version,*,term", term_version);
    load_term_standard(msg_path);
    check_kernel_privileges(module_word);
}
