// A program on the security layer whose menu runs one chooser an item, for
// the choosers' screen tests.  Each pick is appended to the file named by
// CHOOSER_DEMO_LOG as "<chooser> key=<ending key> value=<text>" (several
// values joined by commas).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "framework/form_engine.h"
#include "framework/menu_engine.h"
#include "seclayer/account_state.h"
#include "seclayer/choosers.h"
#include "seclayer/menu_actions.h"
#include "seclayer/plist.h"
#include "seclayer/program_hooks.h"
#include "seclayer/startup.h"

namespace {

void log_pick(const char *chooser, int key, const std::string &value) {
    const char *path = std::getenv("CHOOSER_DEMO_LOG");
    if (std::FILE *fp = path ? std::fopen(path, "a") : nullptr) {
        std::fprintf(fp, "%s key=%d value=%s\n", chooser, key, value.c_str());
        std::fclose(fp);
    }
}

template <int (*Chooser)(char *, WINDOW *)> int one(const char *name) {
    char text[FM_TEXT_BUF] = "(unchanged)";
    int key = Chooser(text, nullptr);
    log_pick(name, key, text);
    return MR_STAY;
}

template <int (*Chooser)(plist *)> int many(const char *name) {
    plist *chosen = plist_new_strs(4, 4);
    int key = Chooser(chosen);
    std::string joined;
    for (int i = 0; i < plist_count(chosen); ++i)
        joined += (i ? "," : "") + std::string(plist_at(chosen, i));
    plist_free(chosen);
    log_pick(name, key, joined);
    return MR_STAY;
}

// The type picked, and the type its text names when typed back.
int user_type_entry(int) {
    char text[FM_TEXT_BUF] = "(unchanged)";
    int key = pputype(text, nullptr);
    log_pick("pputype", key, std::string(text) + " type=" + std::to_string(utype_by_name(text)));
    return MR_STAY;
}

} // namespace

menu_action handler_table[] = {
    menu_leave,
    [](int) { return one<ppuser>("ppuser"); },
    [](int) { return many<ppuser_many>("ppuser_many"); },
    [](int) { return one<ppgroup>("ppgroup"); },
    [](int) { return one<pphome>("pphome"); },
    [](int) { return one<ppshell>("ppshell"); },
    [](int) { return one<ppterm_locked>("ppterm_locked"); },
    [](int) { return one<ppterm_unlocked>("ppterm_unlocked"); },
    [](int) { return one<ppcdev>("ppcdev"); },
    [](int) { return one<ppprinter>("ppprinter"); },
    user_type_entry,
    [](int) { return one<ppcpriv>("ppcpriv"); },
    [](int) { return many<ppspriv_many>("ppspriv_many"); },
    [](int) { return one<ppdevasg>("ppdevasg"); },
    [](int) { return one<pppager>("pppager"); },
    nullptr,
};

void app_cleanup() {}

const char *prog_file_prefix() {
    return ".chsd";
}

const char *prog_context(int) {
    return "Choosers";
}

int prog_help_minimum(int, const char *) {
    return 2;
}

void prog_startup(int, const char *msg_path) {
    mf_check_version(nullptr, msg_path, "CHSD", "version,*,chsd", "@(#) 1");
}
