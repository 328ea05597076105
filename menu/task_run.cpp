/*
 * Runs a prepared word list through the command runner and restores the menu line after a
 * full-screen run.
 */
#include "menu/task_run.h"

#include "menu/command_words.h"

#include "shlib/run_command.h"

#include "framework/menu_engine.h"

int run_words(const std::vector<std::string> &words, int mode, const char *title, const char *path,
              const char *outfile) {
    // `words[0]` is read below, so an empty list must stop here.
    if (words.empty())
        return -1;
    std::vector<const char *> argv = argv_of(words);
    int status = run_argv(path ? path : words[0].c_str(), argv.data(), nullptr, nullptr, nullptr, outfile,
                          title, mode);
    if (mode == RUN_FULL)
        menu_draw();
    return status;
}
