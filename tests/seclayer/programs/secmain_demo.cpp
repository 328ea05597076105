// A program on the security layer's shared main, for its screen tests: the
// file prefix ".demo", the context "Demo", help topic 2, a version check of
// its own message file, and two menu actions: 0 leaves, 1 stays.
#include "framework/menu_engine.h"
#include "seclayer/program_hooks.h"
#include "seclayer/startup.h"

namespace {

int leave(int) {
    return MR_LEAVE_ALL;
}
int stay(int) {
    return MR_STAY;
}

} // namespace

menu_action handler_table[] = {leave, stay, nullptr};

void app_cleanup() {}

const char *prog_file_prefix() {
    return ".demo";
}

const char *prog_context(int) {
    return "Demo";
}

int prog_help_minimum(int, const char *) {
    return 2;
}

void prog_startup(int, const char *msg_path) {
    check_run_authorization();
    mf_check_version(nullptr, msg_path, "DEMO", "version,*,demo", "@(#) 1");
}
