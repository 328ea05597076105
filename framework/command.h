// Running commands in a child process with the user's real identity, and the
// shell escape that hands the screen over to the user's shell.  The waiting
// program ignores the terminal's interrupt and quit and its own alarm, so that
// only the child reacts to them, and still handles a pending suspension.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <string>
#include <vector>

// Dispositions set for as long as the object lives (while a child runs),
// each put back as it was found, the last set first.
struct saved_signals {
    struct entry {
        int sig;
        struct sigaction old;
    };
    std::vector<entry> saved;
    void set(int sig, void (*handler)(int));
    ~saved_signals();
};

// How every child of the framework starts, whatever it runs: prepared in the
// parent before fork (the real user's groups are read from the host's
// databases there), carried out in the child between fork and exec with
// async-signal-safe calls only, after the child has put its own descriptors
// on 0 to 2.
struct child_setup {
    child_setup();
    // Every descriptor above 2 closed; every signal at its default action
    // and none blocked; when the parent runs as root, the real user's
    // supplementary groups; then the real group and user ids, each checked.
    // false when an id could not be set: the child must end at once.
    bool apply() const;

  private:
    bool set_groups = false;
    std::vector<gid_t> groups;
};

// Runs `text` in a child.  With `split`, the text is split at blanks and the
// first word is looked for along PATH (never in the current directory unless
// PATH names it); otherwise `shell` runs it with "-c".  The child starts as
// child_setup makes it (exit 127 when an id cannot be set) and ignores
// SIGALRM when `child_ignores_alarm` is set.  Returns the child's wait
// status, 0 when not waiting, -1 when the child cannot be created.
int run_cmd_ex(const char *text, int wait, int child_ignores_alarm, const char *shell, int split);

// run_cmd_ex through "/bin/sh".
int run_cmd(const char *text, int wait, int child_ignores_alarm);
// run_cmd_ex through SHELL when it names an executable file, else "/bin/sh".
int run_cmd_user_shell(const char *text, int wait, int child_ignores_alarm);
// run_cmd_ex without a shell: the words of `text`, the first along PATH.
int run_cmd_path(const char *text, int wait, int child_ignores_alarm);

// The shell run_cmd_user_shell uses.
std::string user_shell();

// The places run_cmd_path tries for `word`, in order: `word` itself when it
// holds a "/", otherwise <entry>/<word> for every non-empty entry of `path`
// (a null path means "/bin:/usr/bin").
std::vector<std::string> command_candidates(const std::string &word, const char *path);

// 1 when `login` may use the shell escape: a line of "allowshell" in the
// library directory equals it (blanks around the line do not count).  A
// missing file allows everybody; an empty or unreadable one nobody.
int shell_allowed(const char *login);

// Runs a command line as the shell escape does: the screen and the soft
// labels are handed over, the user's shell runs the line, and a key brings
// the program's terminal mode back.  The caller puts its snapshot back.
void shell_run_screen(const char *line);

struct menu_state;
// The "!" shell escape from a menu: the key that ended the command line, or
// 357 (after a beep) when the user may not use it.
int shell_escape(menu_state *state);

// `text` as one POSIX shell word: in single quotes, each "'" written as
// '\''.  Every value from a user, a file or a directory listing goes into a
// shell line through this, and nothing else quotes for the shell.
std::string shell_quote(const std::string &text);
