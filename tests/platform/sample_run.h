// Running a shell line on a test's sample host, the way a program of the
// suite would: with the sandbox's environment, its output (standard output
// and standard error together) and exit status caught.
#pragma once

#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "tests/support/sandbox.h"

struct run_result {
    int status = -1; // the exit status; -1 when it did not exit normally
    std::string output;
};

// Runs `script` with /bin/sh, `input` on its standard input.
inline run_result run_script(const testsupport::Sandbox &sb, const std::string &script,
                             const std::string &input = "") {
    std::vector<std::string> env;
    for (const auto &[k, v] : sb.env())
        env.push_back(k + "=" + v);
    std::vector<char *> envp;
    for (auto &e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    int out[2], in[2];
    run_result r;
    if (pipe(out) != 0)
        return r;
    if (pipe(in) != 0) {
        close(out[0]);
        close(out[1]);
        return r;
    }
    pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(out[1], 2);
        close(in[0]);
        close(in[1]);
        close(out[0]);
        close(out[1]);
        execle("/bin/sh", "sh", "-c", script.c_str(), nullptr, envp.data());
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    // The input is small (a pipe holds it whole), so writing it first never
    // blocks against the output.
    if (!input.empty() && write(in[1], input.data(), input.size()) < 0)
        r.output = "(input not written)";
    close(in[1]);
    char buf[4096];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;)
        r.output.append(buf, static_cast<size_t>(n));
    close(out[0]);
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        r.status = WEXITSTATUS(status);
    return r;
}
