// Runs one of the definition compilers (menuc, helpc, errc) or the terminfo
// compiler from a test, started directly without a shell, so paths holding
// quotes or blanks reach the tool unchanged.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

// Runs `args` (args[0] looked up along PATH unless it holds a slash) and
// returns its exit status, -1 if it could not be run or died of a signal;
// standard error as for compile_def below.
int run_tool(const std::vector<std::string> &args, std::string *err = nullptr);

// Compiles `source` into `output` with `tool` (a name in the built tools
// directory, or a path holding a slash).  Returns the tool's exit status, -1
// if it could not be run or died of a signal.  With `err`, the tool's standard
// error is collected there instead of passing through to the test's.
int compile_def(const std::string &tool, const std::string &source, const std::string &output,
                std::string *err = nullptr);

// Compiles the terminal description `source` into the terminfo directory
// `dir` (`tic -x -o DIR SOURCE`, tic from PATH); status and `err` as above.
int compile_terminfo(const std::string &source, const std::string &dir, std::string *err = nullptr);

// The terminal type "xterm-ncv", an xterm whose standout cannot show over
// colours (as ansi's cannot), compiled into the terminfo directory `dir`
// from a source written as `dir` + ".src"; status and `err` as above.
int compile_xterm_ncv(const std::string &dir, std::string *err = nullptr);

} // namespace testsupport
