// The fixed commands hold no text from a field or a file, but they still
// run from argument vectors: one way of running commands is easier to
// check than two.  Host files handed to this machine's tools (the editor,
// tail) are the sample host's when a host root is in use.
#include "menu/fixed_commands.h"

#include "menu/command_words.h"
#include "menu/settings.h"

#include "shlib/file_checks.h"
#include "shlib/press_return.h"
#include "shlib/run_command.h"

#include "framework/menu_engine.h"
#include "framework/prompts.h"

#include "platform/exec_path.h"

#include <string>
#include <vector>

namespace {

// Runs `path` with `words` (the first is the program's name as it sees it).
void run(const std::string &path, const std::vector<std::string> &words, int mode,
         const char *title = nullptr) {
    std::vector<const char *> argv = argv_of(words);
    run_argv(path.c_str(), argv.data(), nullptr, nullptr, nullptr, nullptr, title, mode);
    // The runner redraws the screen and the status line; the menu line is
    // the program's own to redraw after the terminal was cleared.
    if (mode == RUN_FULL)
        menu_draw();
}

// A command whose program the host may lack: `missing` says so instead.
bool installed(const char *path, int missing) {
    if (is_file(path, ACCESS_EXECUTE))
        return true;
    prompt_show(prompt_text(missing));
    press_return(prompt_text(0));
    prompt_clear();
    return false;
}

// The editor setting (a program and its leading words) on host files.
void edit(std::initializer_list<const char *> host_files) {
    std::vector<std::string> words = split_words(main_settings().editor);
    if (words.empty())
        return;
    for (const char *file : host_files)
        words.push_back(tool_arg(file));
    run(words[0], words, RUN_FULL);
}

} // namespace

int show_processes(int) {
    run("/bin/ps", {"ps", "-ef"}, RUN_SCAN, "ps(C)");
    return MR_STAY;
}

int show_users(int) {
    run("/bin/who", {"who", "-H"}, RUN_SCAN, "who(C)");
    return MR_STAY;
}

int show_print_status(int) {
    if (installed("/usr/bin/lpstat", 44))
        run("/usr/bin/lpstat", {"lpstat", "-t"}, RUN_SCAN, "lpstat");
    return MR_STAY;
}

int show_disk_space(int) {
    run("/bin/df", {"df", "-v"}, RUN_SCAN, "df(C)");
    return MR_STAY;
}

int show_network_status(int) {
    // Tested where it is installed, run as the PATH finds it.
    if (installed("/usr/bin/net", 41))
        run("net", {"net", "stat"}, RUN_SCAN, "net(C)");
    return MR_STAY;
}

int run_network_utility(int) {
    if (installed("/etc/netutil", 42))
        run("/etc/netutil", {"netutil"}, RUN_FULL);
    return MR_STAY;
}

int show_comms_queue(int) {
    if (installed("/usr/bin/uustat", 43))
        run("/usr/bin/uustat", {"uustat"}, RUN_SCAN, "uustat");
    return MR_STAY;
}

int install_software(int) {
    run("/etc/custom", {"custom"}, RUN_PLAIN);
    return MR_STAY;
}

int edit_account_defaults(int) {
    edit({"/etc/default/vorden", "/usr/lib/mkuser/homepaths"});
    return MR_STAY;
}

int edit_motd(int) {
    edit({"/etc/motd"});
    return MR_STAY;
}

int edit_checklist(int) {
    edit({"/etc/checklist"});
    return MR_STAY;
}

int set_date(int) {
    run("asktime", {"asktime"}, RUN_FULL);
    return MR_STAY;
}

int read_root_mail(int) {
    std::vector<std::string> words = split_words(main_settings().mail);
    if (!words.empty()) {
        words.push_back("-u");
        words.push_back("root");
        run(words[0], words, RUN_FULL);
    }
    return MR_STAY;
}

int show_console_messages(int) {
    run("/bin/tail", {"tail", "-200", tool_arg("/usr/adm/messages")}, RUN_SCAN, "Console Messages");
    return MR_STAY;
}

int list_directory_short(int) {
    run("/bin/ls", {"ls", "-CFb"}, RUN_SCAN, "ls(C)");
    return MR_STAY;
}

int list_directory_long(int) {
    run("/bin/ls", {"ls", "-lb"}, RUN_SCAN, "ls(C)");
    return MR_STAY;
}
