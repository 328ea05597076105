// How the system and file tasks run what they build: the program named by
// the first word (along PATH unless it is a path), every word one argument,
// in one of the runner's display manners.
#pragma once

#include <string>
#include <vector>

// `words[0]` is run (or `path` in its place when given) with `words` as its
// argument vector; `outfile` keeps a scan run's output.  The menu line is
// drawn again after a full-screen run.  Returns the runner's status.
int run_words(const std::vector<std::string> &words, int mode, const char *title = nullptr,
              const char *path = nullptr, const char *outfile = nullptr);
