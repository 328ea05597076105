/*
 * Asks where a report's output should go and runs the report command that way. fnoutput copies the
 * command into the shared `run`, fills in the defaults and presents the form; sub_form_check
 * validates the fields and output_execute starts the processes. For a pager or printer the program
 * started is the reader, and its child setup starts the report as the writer of a pipe. For a
 * file, one child creates it and the report's own child then opens it. The setup routines take no
 * arguments, so what they need must be in `run` before a process is started.
 */
#include "accounts/output_form.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <curses.h>
#include <string>
#include <vector>

#include "accounts/field_names.h"
#include "accounts/form_templates.h"
#include "accounts/screen_messages.h"
#include "framework/form_engine.h"
#include "platform/process_ids.h"
#include "platform/user_open.h"
#include "seclayer/child_settings.h"
#include "seclayer/choosers.h"
#include "seclayer/diagnostics.h"
#include "seclayer/printer_list.h"
#include "seclayer/runcmd.h"
#include "seclayer/screen.h"
#include "seclayer/startup.h"
#include "seclayer/text_utils.h"

namespace {

enum { DEST_SCREEN = 1, DEST_PRINTER = 2, DEST_FILE = 3 };
enum { OUT_DEST, OUT_TARGET, OUT_ROWS, OUT_COLS, OUT_LAST = OUT_COLS };
constexpr int PAGE_MIN = 10, PAGE_MAX = 300;

// The order must match the T_ constants below, which are used as row numbers.
module_table texts{"title,output", "nofile,output", "create,output", "program,output",
                   "dest,output",  "pgsize,output", "nodest,output"};
enum { T_TITLE, T_NOFILE, T_CREATE, T_PROGRAM, T_DEST, T_PGSIZE, T_NODEST };

// PRINTROWS and PRINTCOLS as the program found them (empty when unset).
std::string env_rows, env_cols;

// The report being run, kept while the sub-form runs.
struct report_run {
    int flags = 0;
    std::string path;
    std::vector<std::string> argv, displayv;
    // Set by output_execute just before the children that open it are started.
    std::string file; // the file destination
    int rows = 0, cols = 0;
    int pipe_fds[2] = {-1, -1};
};
report_run run;

// Null-terminated vectors of the texts, for the runner.
std::vector<char *> vector_of(std::vector<std::string> &texts) {
    // The pointers lead into the strings of `texts`, which must outlive the result and stay
    // unchanged. Two texts give three elements, the last one null.
    std::vector<char *> v;
    for (auto &t : texts)
        v.push_back(t.data());
    v.push_back(nullptr);
    return v;
}

form_rec pages[1];

const char *output_subject(fm_form *) {
    return "s.n.b.s.";
}

fm_form *form() {
    return pages[0].form;
}

void set_size(int field, const std::string &from_env, const std::string &otherwise) {
    // A page size from the environment wins over the built-in one, and is not range-checked until
    // the field itself is.
    fm_set_text(form(), field, from_env.empty() ? otherwise.c_str() : from_env.c_str());
}

// Resets the target, its chooser and both sizes to suit the destination, so whatever was typed in
// those fields is replaced.
void apply_defaults(int dest) {
    fm_form *f = form();
    switch (dest) {
    case DEST_SCREEN: {
        fm_set_chooser(f, OUT_TARGET, pppager);
        const char *pager = default_pager();
        fm_set_text(f, OUT_TARGET, pager ? pager : "");
        // A terminal of 24 lines gives 23 rows here.
        set_size(OUT_ROWS, env_rows, std::to_string(LINES - 1));
        set_size(OUT_COLS, env_cols, std::to_string(COLS));
        break;
    }
    case DEST_PRINTER: {
        fm_set_chooser(f, OUT_TARGET, ppprinter);
        const char *printer = default_printer();
        fm_set_text(f, OUT_TARGET, printer ? printer : "");
        set_size(OUT_ROWS, env_rows, "66");
        set_size(OUT_COLS, env_cols, "80");
        break;
    }
    default:
        fm_set_chooser(f, OUT_TARGET, nullptr);
        fm_set_text(f, OUT_TARGET, "");
        set_size(OUT_ROWS, env_rows, "66");
        set_size(OUT_COLS, env_cols, "80");
        break;
    }
}

int refuse_named(int text, const std::string &name) {
    return refuse_field((std::string(texts.text(text)) + ": " + name).c_str());
}

int check_target(int dest) {
    std::string name = trimmed_text(fm_get_text(form(), OUT_TARGET));
    switch (dest) {
    case DEST_SCREEN:
        // An empty name is accepted: output_execute then runs the report without a pager.
        return name.empty() || in_path(name.c_str(), nullptr) ? 1 : refuse_named(T_PROGRAM, name);
    case DEST_PRINTER:
        // An emptied printer field is filled with the default printer, so the form shows which one
        // was checked.
        if (name.empty()) {
            const char *printer = default_printer();
            name = printer ? printer : "";
            fm_set_text(form(), OUT_TARGET, name.c_str());
        }
        return printer_exists(name.c_str()) ? 1 : refuse_named(T_DEST, name);
    default:
        return name.empty() ? refuse_field(texts.text(T_NOFILE)) : 1;
    }
}

// Returns 1 to accept the field and 0, by way of refuse_field, to refuse it. An unknown field or a
// destination outside 1 to 3 leaves the switch and ends in diag_fatal.
int sub_form_check(int field) {
    fm_form *f = form();
    int dest = fm_get_choice_value(f, OUT_DEST);
    switch (field) {
    case OUT_DEST:
        if (dest == DEST_PRINTER && printer_count() == 0)
            return refuse_field(texts.text(T_NODEST));
        if (dest < DEST_SCREEN || dest > DEST_FILE)
            break;
        // Done after the printer test, so a refused destination leaves the other fields alone.
        apply_defaults(dest);
        return 1;
    case OUT_TARGET:
        return check_target(dest);
    case OUT_ROWS:
    case OUT_COLS:
        return str_to_int_range(fm_get_text(f, field), PAGE_MIN, PAGE_MAX, nullptr)
                   ? 1
                   : refuse_field(texts.text(T_PGSIZE));
    default:
        break;
    }
    diag_fatal("output sub_form_check(%d) s.n.h.", field);
}

// ---- in the children ----------------------------------------------------------------

void export_page_size() {
    // Called from the child setup routines alone, so the program's own environment keeps its
    // values. The final 1 replaces a value that is already set.
    setenv("PRINTROWS", std::to_string(run.rows).c_str(), 1);
    setenv("PRINTCOLS", std::to_string(run.cols).c_str(), 1);
}

// Setup for the report: its standard output becomes the write end of the pipe, after which neither
// original descriptor is needed.
void output_pipe_child() {
    if (dup2(run.pipe_fds[1], STDOUT_FILENO) < 0)
        diag_fatal_errno(errno, "Can't create pipe");
    close(run.pipe_fds[0]);
    close(run.pipe_fds[1]);
    export_page_size();
}

// The pager's or lp's child: starts the report writing into a pipe that
// becomes its own standard input, then gives up every raised id.
void output_pipe_parent() {
    if (pipe(run.pipe_fds) != 0)
        diag_fatal_errno(errno, "Can't create pipe");
    auto argv = vector_of(run.argv);
    // The report must not be waited for: nobody reads the pipe until this process has become the
    // pager or lp, so a report larger than the pipe's buffer would block for good.
    int status = runcmd(run.flags | RC_KEEP_UMASK | RC_NO_WAIT, run.path.c_str(), argv.data(),
                        wem_clean_env(), output_pipe_child);
    if (status != RC_STATUS_NOT_WAITED) {
        char text[EXECUTE_BUF];
        diag_fatal("%s: %s", runcmd_text(status, text, sizeof text), run.path.c_str());
    }
    if (dup2(run.pipe_fds[0], STDIN_FILENO) < 0)
        diag_fatal_errno(errno, "Can't create pipe");
    // The write end has to be closed here too; while this process held it open, the reader would
    // never see the end of the report.
    close(run.pipe_fds[0]);
    close(run.pipe_fds[1]);
    export_page_size();
    // Comes last because the report started above may need the ids its flags keep, while the pager
    // or lp must run without them.
    setuid_least_privilege();
}

// Creates (or empties) the file in a child that has given up every raised
// id: the person gets no file they could not make themselves.  Only a
// regular file is taken, never through a symbolic link; the exit status is
// the error number.
void create_file_child() {
    int fd = user_open(run.file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // An exit status holds eight bits, so an error number whose low byte is zero, such as 256,
    // would look like success; EINVAL stands in for it.
    _exit(fd < 0 ? (errno & 0xff ? errno & 0xff : EINVAL) : 0);
}

void output_file_child() {
    // Opens without O_CREAT or O_TRUNC, since create_file_child has already made or emptied the
    // file. If it has vanished since, the open fails and no new file is made under the report's
    // ids.
    int fd = user_open(run.file.c_str(), O_WRONLY, 0);
    if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0)
        diag_fatal_errno(errno, "%s: %s", texts.text(T_CREATE), run.file.c_str());
    close(fd);
    export_page_size();
}

// ---- the execute step -----------------------------------------------------------------

const char *output_execute(char *buf, int size) {
    fm_form *f = form();
    int dest = fm_get_choice_value(f, OUT_DEST);
    std::string target = trimmed_text(fm_get_text(f, OUT_TARGET));
    str_to_int_range(fm_get_text(f, OUT_ROWS), PAGE_MIN, PAGE_MAX, &run.rows);
    str_to_int_range(fm_get_text(f, OUT_COLS), PAGE_MIN, PAGE_MAX, &run.cols);
    auto argv = vector_of(run.argv);
    std::vector<const char *> displayv;
    // Both branches are lvalues of the same type, so the loop walks the stored vector and not a
    // copy, and the pointers stay valid for the run_program calls.
    for (const auto &d : run.displayv.empty() ? run.argv : run.displayv)
        displayv.push_back(d.c_str());
    displayv.push_back(nullptr);
    char *const *clean = wem_clean_env();
    int status = 0;
    // The pager is the program run; output_pipe_parent starts the report behind it. argv[0] is the
    // last part of the path, so /usr/bin/more gets "more".
    if (dest == DEST_SCREEN && !target.empty()) {
        std::vector<std::string> pager = {path_tail(target.c_str())};
        auto pager_argv = vector_of(pager);
        status = run_program(run.flags, target.c_str(), pager_argv.data(), nullptr, output_pipe_parent,
                             displayv.data());
    } else if (dest == DEST_SCREEN) {
        status = run_program(run.flags | RC_KEEP_UMASK, run.path.c_str(), argv.data(), clean, nullptr,
                             displayv.data());
    } else if (dest == DEST_PRINTER) {
        std::vector<std::string> lp;
        const char *program = lp_args(target.empty() ? nullptr : target.c_str(), lp);
        auto lp_argv = vector_of(lp);
        status =
            run_program(run.flags, program, lp_argv.data(), nullptr, output_pipe_parent, displayv.data());
    } else if (dest == DEST_FILE) {
        run.file = target;
        std::vector<std::string> none = {"create"};
        auto none_argv = vector_of(none);
        // The file is made at the person's own ids (and the program's umask).
        int err = runcmd(RC_KEEP_UMASK, "/", none_argv.data(), nullptr, create_file_child);
        if (err != 0) {
            // With a failure bit set, the error number is in the low byte; otherwise the value is
            // the exit status of create_file_child, which is itself an error number.
            int code = err & RC_STATUS_FAILURE_BITS ? (err & 0xff) : err;
            std::snprintf(buf, static_cast<size_t>(size), "%s: %s %s", texts.text(T_CREATE), target.c_str(),
                          errno_text(code));
            return buf;
        }
        status = run_program(run.flags | RC_KEEP_UMASK, run.path.c_str(), argv.data(), clean,
                             output_file_child, displayv.data());
    } else {
        diag_fatal("output_execute s.n.h.");
    }
    return runcmd_text(status, buf, static_cast<size_t>(size));
}

screen output_screen = {"output", 1, pages, output_execute, output_subject, nullptr, {}};

} // namespace

int fnoutput(int flags, const char *path, const char *const *argv, const char *const *displayv) {
    static bool first = true;
    // Read once, so later reports start from the values the program was given and not from sizes
    // chosen for an earlier one.
    if (first) {
        first = false;
        const char *rows = std::getenv("PRINTROWS");
        const char *cols = std::getenv("PRINTCOLS");
        env_rows = rows ? rows : "";
        env_cols = cols ? cols : "";
        texts.load();
    }
    pages[0].title = texts.text(T_TITLE);
    pages[0].templ = account_screen("output")->templates[0];
    initform(&output_screen, 0);
    initform_report(&output_screen);
    fm_set_check(form(), sub_form_check);
    // Clears everything left by the previous report, including its file name and argument lists,
    // before the new command is copied in.
    run = report_run{};
    // The outer program must be waited for, since output_execute reports its status;
    // output_pipe_parent adds RC_NO_WAIT back for the inner report alone.
    run.flags = flags & ~RC_NO_WAIT;
    run.path = path;
    for (const char *const *a = argv; *a; ++a)
        run.argv.emplace_back(*a);
    for (const char *const *d = displayv; d && *d; ++d)
        run.displayv.emplace_back(*d);
    fm_select_value(form(), OUT_DEST, DEST_SCREEN);
    // Needs the form made by initform, and brings the other fields into line with the destination
    // selected above.
    apply_defaults(DEST_SCREEN);
    field_mark_changed(form(), OUT_DEST);
    return present_form(&output_screen);
}
