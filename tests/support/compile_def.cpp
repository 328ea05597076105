// Starts a definition compiler with posix_spawn and waits for it; its standard
// error is read through a pipe while it runs, so a long message cannot block it.
#include "tests/support/compile_def.h"

#include <cerrno>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Runs an external tool as a child process and gives back its exit status, collecting its standard
// error when the caller passes a string. The compile functions only prepare arguments, and in one
// case a source file, and then go through run_tool. Its result is -1 when the tool could not be
// started or waited for, or did not exit normally.
extern char **environ;

namespace testsupport {

int run_tool(const std::vector<std::string> &args, std::string *err) {
    // The pointers borrow the strings in args, which therefore must stay unchanged until the spawn
    // call returns.
    std::vector<char *> argv;
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    int pipefd[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (err) {
        err->clear();
        if (pipe(pipefd) != 0) {
            posix_spawn_file_actions_destroy(&actions);
            return -1;
        }
        // Order matters: the pipe is copied to descriptor 2 before both original ends are closed
        // in the child.
        posix_spawn_file_actions_adddup2(&actions, pipefd[1], 2);
        posix_spawn_file_actions_addclose(&actions, pipefd[0]);
        posix_spawn_file_actions_addclose(&actions, pipefd[1]);
    }
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (err) {
        // While the parent held the write end open, the read loop would never reach end of file.
        close(pipefd[1]);
        if (rc == 0) {
            char buf[512];
            ssize_t n;
            while ((n = read(pipefd[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
                if (n > 0)
                    err->append(buf, static_cast<size_t>(n));
        }
        close(pipefd[0]);
    }
    if (rc != 0)
        return -1;
    int st = 0;
    while (waitpid(pid, &st, 0) < 0)
        if (errno != EINTR)
            return -1;
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

int compile_def(const std::string &tool, const std::string &source, const std::string &output,
                std::string *err) {
    // A bare name is taken from the tools directory; one with a slash is used as given.
    std::string prog =
        tool.find('/') == std::string::npos ? std::string(TESVAN_TOOLS_DIR) + "/" + tool : tool;
    return run_tool({prog, source, output}, err);
}

int compile_terminfo(const std::string &source, const std::string &dir, std::string *err) {
    return run_tool({"tic", "-x", "-o", dir, source}, err);
}

int compile_xterm_ncv(const std::string &dir, std::string *err) {
    // The source lies beside the directory, not in it: "/tmp/ti" gives "/tmp/ti.src".
    const std::string source = dir + ".src";
    std::ofstream(source) << "xterm-ncv|standout that cannot mix with colour,\n\tncv#1, use=xterm,\n";
    return compile_terminfo(source, dir, err);
}

} // namespace testsupport
