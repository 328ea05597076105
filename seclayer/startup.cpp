/*
 * Takes a security program from its command line to its menu and ends the process when the menu
 * returns. security_main settles three directories (framework, library, program) from the
 * environment and the options, loads the message files from them, and passes the menu, form and
 * help paths to kvf_init, which starts the screen and opens those files. wem_init and the
 * program's own start-up hook follow, then the function keys, then the menu loop. The order
 * matters: later steps take their texts from the message files and their windows from the started
 * screen. Most failures on the way are fatal and leave through the exit handler in force.
 */
#include "seclayer/startup.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "framework/app_start.h"
#include "framework/help.h"
#include "framework/menu_engine.h"
#include "framework/menu_file.h"
#include "framework/soft_labels.h"
#include "platform/authorisation.h"
#include "platform/install_dirs.h"
#include "platform/process_ids.h"
#include "platform/user_db.h"
#include "seclayer/child_settings.h"
#include "seclayer/diagnostics.h"
#include "seclayer/layer_windows.h"
#include "seclayer/program_hooks.h"
#include "seclayer/screen.h"
#include "seclayer/status_line.h"

const char *kvf_none_text, *kvf_warning_text, *kvf_error_text;
const char *wem_warning_text, *wem_error_text;

namespace {

// Has to stay above the directory strings, which copy it during static initialisation in the order
// of definition.
const char *const builtin_dir = installed_definition_dir();
constexpr const char *wem_version = "@(#) 36535470";
constexpr const char *kvf_version = "@(#) 45438497";

std::string fw_dir = builtin_dir, lib_dir = builtin_dir, prog_dir = builtin_dir;
int subshell = 0;
// Null until loaded. kvf_init and wem_init load a file only when its handle is still null, so they
// work after load_msgfiles as well as without it.
msgfile *wem_file = nullptr, *kvf_file = nullptr, *prog_file = nullptr;

const char *text(const char *key) {
    return mf_kept_text(key);
}

const char *help_reason(int n) {
    static const char *const reasons[] = {"null File * pointer",       "wrong magic number in run file",
                                          "default context > ntopics", "couldn't init curses windows",
                                          "could not open .helpmenu",  "could not load .helpmenu",
                                          "context window init failed"};
    // The codes start at 1, so hp_errno 2 picks entry 1, the wrong magic number. Anything outside
    // 1..7 gets the general text.
    return n >= 1 && n <= 7 ? reasons[n - 1] : "unknown problem";
}

// A program that runs with raised ids reads its definitions only from the
// built-in directories: the invoking user must not choose the files whose
// texts a privileged process parses and prints.
bool raised_ids() {
    return starting_ruid() != starting_euid() || starting_rgid() != starting_egid();
}

void ignore_for_raised_ids(const char *what) {
    diag_warn("%s is ignored: the program runs with raised privileges", what);
}

} // namespace

const std::string &framework_dir() {
    return fw_dir;
}
const std::string &library_dir() {
    return lib_dir;
}
const std::string &program_dir() {
    return prog_dir;
}
int subshell_mode() {
    return subshell;
}

// Does not return; the callers rely on that and have no code for going on.
void usage() {
    const char *name = command_name() ? command_name() : "";
    std::fprintf(stderr, "Usage: %s [-s] [-l libdir] [-e %sdir] [-o qvdir] [-a appearance]\n", name, name);
    std::exit(2);
}

void exit_wait(int status) {
    // In subshell mode the exit waits for a whole line, so that the last message can be read. End
    // of file ends the wait too, or a closed input would loop for ever.
    if (subshell) {
        std::fputs("Press <Return> to continue: ", stderr);
        std::fflush(stderr);
        for (int c; (c = std::getchar()) != EOF && c != '\n';) {
        }
    }
    std::exit(status);
}

// The int return type only serves to fit the function-key handler type; the call never returns.
int exit_subshell() {
    std::exit(22);
}

std::string path_join(const std::string &dir, const std::string &name) {
    return dir + "/" + name;
}

// The prefix belongs to the file name, not the directory: with prefix "ab", directory "/d" and
// name "form" the path is "/d/abform".
std::string prog_path(const std::string &dir, const std::string &name) {
    return path_join(dir, std::string(prog_file_prefix()) + name);
}

std::string menu_path() {
    return prog_path(prog_dir, subshell ? "menus" : "menu");
}

int set_env(const char *name, const char *value) {
    return ::setenv(name, value, 1) == 0 ? 0 : -1;
}

int load_msgfiles(msgfile_row *rows, int count, const std::string &dir, path_builder build) {
    int failures = 0;
    // Goes from the last row to the first, so security_main's ".kvfmsgs" is loaded before
    // ".wemmsgs". A failure does not stop the loop: each unreadable file is named, and the caller
    // decides on the count.
    for (int i = count - 1; i >= 0; --i) {
        rows[i].path = build(dir, rows[i].name);
        *rows[i].handle = mf_load(rows[i].path.c_str(), rows[i].flags);
        if (!*rows[i].handle) {
            diag_warn("Can't load message file (%s): %s", mf_error(), rows[i].path.c_str());
            ++failures;
        }
    }
    return failures;
}

void kvf_fkeys(int count, const char *const *labels, const fkey_handler_fn *handlers) {
    for (int n = 1; n <= fkey_count; ++n) {
        // A null label within count, or a key beyond it, falls back to the KVF text: key 3 looks
        // up "f3,*,kvf". Both arrays need an entry for each key up to count, though an entry may
        // be null.
        if (n <= count && labels && labels[n - 1]) {
            fkey_set_label(n, labels[n - 1]);
            continue;
        }
        std::string key = "f" + std::to_string(n) + ",*,kvf";
        fkey_set_label(n, text(key.c_str()));
    }
    for (int i = 1; i <= count; ++i)
        if (handlers && handlers[i - 1])
            set_fkey_handler(i, handlers[i - 1]);
}

menu_state *kvf_init(const char *kvf_path, const char *form, const char *menu, const char *help,
                     int help_minimum, const char *context) {
    // Recorded before the rest of the start-up, so that a disposition changed later is not taken
    // for an inherited one and handed to child programs.
    record_inherited_dispositions();
    if (!kvf_file && !(kvf_file = mf_load(kvf_path, 0)))
        diag_fatal("Can't load KVF messages file: %s", kvf_path);
    // The KVF file has to be in place before anything below, since the error messages of the later
    // steps come from it.
    mf_check_version(kvf_file, kvf_path, "KVF", "version,*,kvf", kvf_version);
    const stdmsg kvf_std[] = {{"NONE,*,kvf", &kvf_none_text},
                              {"WARNING,*,kvf", &kvf_warning_text},
                              {"ERROR,*,kvf", &kvf_error_text}};
    mf_load_standard(kvf_file, kvf_path, "KVF", kvf_std, 3);

    // The screen has to be started before the dimension windows are made, and those before
    // menu_load, which is given two of them.
    ap_start();
    if (create_dimension_windows())
        report_dimension_windows();

    menu_state *state = nullptr;
    if (menu) {
        // The "e" in the mode sets close-on-exec, so programs started later do not inherit the
        // stream. The menu stream is closed here only when loading fails.
        std::FILE *fp = std::fopen(menu, "rbe");
        if (!fp)
            diag_fatal_errno(errno, "%s: %s", text("menufile,init,kvf"), menu);
        state = menu_load(fp, dimension_window(DIM_TOP_PROMPT), dimension_window(DIM_BOTTOM_PROMPT));
        if (!state) {
            std::fclose(fp);
            diag_fatal("%s: %s", text("menuload,init,kvf"), menu);
        }
    }
    if (form) {
        std::FILE *form_file = std::fopen(form, "re");
        if (!form_file)
            diag_fatal_errno(errno, "%s: %s", text("formfile,main,kvf"), form);
        kvf_set_form_file(form_file, form);
    }
    // Needs both a context and a loaded menu; without a menu there is no state to attach the
    // window to.
    if (context && state && !menu_set_mode_window(state, dimension_window(DIM_CONTEXT), context))
        diag_fatal_errno(errno, "%s", text("context,init,kvf"));
    if (help) {
        std::FILE *fp = std::fopen(help, "rbe");
        if (!fp)
            diag_fatal_errno(errno, "%s: %s", text("helpfile,init,kvf"), help);
        // A program without a context of its own gets the default help context from the KVF
        // messages.
        if (!hp_open(fw_dir.c_str(), fp, context ? context : text("helpctx,init,kvf"), help_minimum, 1))
            diag_fatal("%s: %s (%s, hp_errno = %d)", text("helpload,init,kvf"), help, help_reason(hp_errno),
                       hp_errno);
    }
    return state;
}

void wem_init(mode_t saved_umask, const char *wem_path) {
    if (!wem_file && !(wem_file = mf_load(wem_path, 0)))
        diag_fatal("Can't load WEM messages file: %s", wem_path);
    mf_check_version(wem_file, wem_path, "WEM", "version,*,wem", wem_version);
    const stdmsg wem_std[] = {{"WARNING,*,wem", &wem_warning_text}, {"ERROR,*,wem", &wem_error_text}};
    mf_load_standard(wem_file, wem_path, "WEM", wem_std, 2);
    // The umask passed on is the one from before security_main tightened it, not the one now in
    // force.
    set_wem_params(saved_umask);
}

const char *const *pager_list() {
    static std::vector<std::string> names;
    static std::vector<const char *> list;
    // Built once: the list ends with a null and so is never empty afterwards. A later change of
    // PAGER does not reach it.
    if (!list.empty())
        return list.data();
    const char *pager = std::getenv("PAGER");
    // The user's choice goes first and is not checked for being executable; the fixed candidates
    // are, and one equal to PAGER is not listed twice.
    if (pager && *pager)
        names.emplace_back(pager);
    for (const char *p : {"/bin/more", "/usr/bin/more", "/usr/ucb/more", "/bin/pg", "/usr/bin/pg"})
        if ((!pager || std::strcmp(p, pager) != 0) && (::eaccess(p, X_OK) == 0 || ::access(p, X_OK) == 0))
            names.emplace_back(p);
    // The pointers are taken only after names is complete, because a growing vector moves its
    // strings and would leave earlier pointers dangling.
    for (auto &n : names)
        list.push_back(n.c_str());
    list.push_back(nullptr);
    return list.data();
}

const char *default_pager() {
    const char *pager = std::getenv("PAGER");
    // PAGER is read afresh here. Without it the result is the first pager found, or null when none
    // is.
    return pager && *pager ? pager : pager_list()[0];
}

void check_run_authorization() {
    // Only a program started with a raised group id is checked. The name of that group serves as
    // the authorisation asked for, and a group id without an entry is refused.
    if (starting_rgid() == starting_egid())
        return;
    auto group = gr_by_gid(starting_egid());
    if (!group || !authorized_user(group->name.c_str()))
        diag_fatal("You do not have authorization to run this program");
}

void security_main(int argc, char **argv) {
    // Tightened before anything else, so that files created from here on are private to the owner;
    // the old mask goes to wem_init.
    mode_t saved_umask = ::umask(077);
    set_auth_parameters(argc, argv);
    set_exit_handler(exit_wait);

    bool trusted = !raised_ids();
    const char *tesvan = std::getenv("TESVAN");
    if (tesvan && !trusted)
        ignore_for_raised_ids("TESVAN");
    else if (tesvan && *tesvan)
        fw_dir = tesvan;
    // Removed from the environment, not just passed over, so that neither later code nor child
    // programs can pick it up.
    if (!trusted && std::getenv("QVPATH")) {
        ignore_for_raised_ids("QVPATH");
        ::unsetenv("QVPATH");
    }
    lib_dir = prog_dir = fw_dir;

    bool lib_given = false, prog_given = false;
    opterr = 0; // the usage line says it all
    for (int c; (c = getopt(argc, argv, "sl:e:a:o:A:")) != -1;) {
        switch (c) {
        case 's':
            subshell = 1;
            break;
        case 'l':
            lib_dir = optarg;
            lib_given = true;
            break;
        case 'e':
            prog_dir = optarg;
            prog_given = true;
            break;
        case 'o':
            // Sets the framework directory alone; the other two follow after the loop unless they
            // were given. "-o /a -l /b" gives /a, /b and /a, in whichever order the options come.
            fw_dir = optarg;
            break;
        case 'a':
            if (std::strcmp(optarg, "quendrix") == 0) {
                set_display_strategy(full_window);
            } else if (std::strcmp(optarg, "default") == 0) {
                set_display_strategy(default_window);
            } else {
                diag_warn("Unknown display strategy: %s", optarg);
                usage();
            }
            break;
        case 'A':
            diag_fatal("Sorry, not debugging version");
        default:
            usage();
        }
    }
    if (optind < argc)
        usage();
    if (!trusted) {
        for (const char *opt : {"-l", "-e", "-o"})
            for (int i = 1; i < argc; ++i)
                if (std::strncmp(argv[i], opt, 2) == 0)
                    ignore_for_raised_ids(opt);
        // Undoes whatever the options set, whether or not the loop above found a spelling to warn
        // about.
        fw_dir = lib_dir = prog_dir = builtin_dir;
    } else {
        if (!lib_given)
            lib_dir = fw_dir;
        if (!prog_given)
            prog_dir = fw_dir;
    }
    // Exported only now that the framework directory is final.
    if (set_env("QVLIB", fw_dir.c_str()) != 0)
        diag_fatal("Can't set environment: QVLIB=%s", fw_dir.c_str());

    // The rows are used by position further down: lib_rows[0] is the WEM file and lib_rows[1] the
    // KVF file. Their path members are filled in by load_msgfiles.
    msgfile_row lib_rows[] = {{".wemmsgs", &wem_file, 0, {}}, {".kvfmsgs", &kvf_file, 0, {}}};
    msgfile_row prog_row[] = {{"error", &prog_file, 0, {}}};
    int problems = load_msgfiles(lib_rows, 2, lib_dir, path_join);
    problems += load_msgfiles(prog_row, 1, prog_dir, prog_path);
    if (problems)
        diag_fatal("%d problem(s) with message files", problems);
    // wem_init makes the same check, but only after kvf_init has started the screen.
    mf_check_version(wem_file, lib_rows[0].path.c_str(), "WEM", "version,*,wem", wem_version);

    std::string menu = menu_path(), form = prog_path(prog_dir, "form"), help = prog_path(prog_dir, "help");
    const char *context = prog_context(subshell);
    int minimum = prog_help_minimum(subshell, help.c_str());
    menu_state *state =
        kvf_init(lib_rows[1].path.c_str(), form.c_str(), menu.c_str(), help.c_str(), minimum, context);
    wem_init(saved_umask, lib_rows[0].path.c_str());
    prog_startup(subshell, prog_row[0].path.c_str());

    fkey_handler_fn handlers[10] = {};
    // Index n holds the handler of key n + 1: cwd_dialog goes on F6 and, in subshell mode,
    // exit_subshell on F2.
    handlers[5] = cwd_dialog;
    if (subshell)
        handlers[1] = exit_subshell;
    else
        state->flags |= MENU_FLAG_NO_CANCEL;
    std::vector<mf_msg *> labels;
    const char *label_texts[10];
    for (int n = 1; n <= 10; ++n) {
        std::string key = "f" + std::to_string(n) + ",*,wem";
        // A label the WEM file lacks takes the KVF fallback label.
        labels.push_back(mf_get(nullptr, key.c_str()));
        label_texts[n - 1] = labels.back() ? labels.back()->text : nullptr;
    }
    kvf_fkeys(10, label_texts, handlers);
    fkey_defaults();
    // The pause of exit_wait is meant for start-up problems; from here on an exit is immediate.
    set_exit_handler(std::exit);
    show_status_line();
    menu_run(state);
    fkey_clear();
    ap_end_clear();
    // security_main does not return, so main needs nothing after the call.
    std::exit(0);
}
