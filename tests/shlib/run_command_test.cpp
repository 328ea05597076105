// The command runner's parts that need no screen: the plain fork and exec
// helpers and what they return, temporary files, the text test, the shell
// lines the runners build (run by a real shell against a recording command)
// and the small text helpers.
#include "shlib/command_text.h"
#include "shlib/run_command.h"
#include "shlib/scan_window.h"
#include "shlib/shell_lines.h"
#include "shlib/temp_files.h"

#include "framework/command.h"
#include "platform/exec_path.h"
#include "platform/sys_path.h"
#include "tests/support/slurp.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace testsupport;

namespace {

// Values that a careless shell line would split, expand or run.
const std::vector<std::string> hostile = {
    "it's",  "a;b", "$(touch pwned)", "`touch pwned`", "two\nlines", "-n", "\"dq\"", "back\\slash", "*",
    " lead", "",
};

int run_shell(const std::string &line) {
    const char *argv[] = {"sh", "-c", line.c_str(), nullptr};
    return fork_exec("/bin/sh", argv);
}

TEST(ForkExec, KeepsExitCodesAndSignalsApart) {
    TempDir dir;
    struct row {
        const char *what;
        std::string body; // of a script without an interpreter line
        int result;
    };
    const row rows[] = {
        {"exit code", "exit 9\n", 9},
        {"killed", "kill -KILL $$\n", FORK_EXEC_SIGNAL + SIGKILL},
        {"exit 255", "exit 255\n", 255},
        {"arguments reach it", "test \"$1\" = 'a b' || exit 1\nexit 0\n", 0},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        std::string script = dir.write("script", r.body, 0755);
        const char *argv[] = {"script", "a b", nullptr};
        EXPECT_EQ(fork_exec(script.c_str(), argv), r.result);
    }
    const char *missing[] = {"no-such-command-here", nullptr};
    EXPECT_EQ(fork_exec("no-such-command-here", missing), 127);
}

// Under a host root an absolute command path is the host's, but the task
// programs in the definition directory are this machine's files wherever
// that directory is.
TEST(ForkExec, ProgramsOfTheDefinitionDirectoryRunWhereTheyAre) {
    TempDir root;
    // Outside /tmp, which is a machine path and never re-rooted anyway.
    char made[] = "/var/tmp/tesvan-defs-XXXXXX";
    if (!mkdtemp(made))
        GTEST_SKIP() << "no directory can be made in /var/tmp";
    const std::string defs = made;
    if (is_machine_path(defs))
        GTEST_SKIP() << defs << " is a machine path";
    std::string program = defs + "/task";
    { std::ofstream(program) << "exit 7\n"; }
    ASSERT_EQ(chmod(program.c_str(), 0755), 0);
    setenv("PLATFORM_ROOT", root.path().c_str(), 1);
    sys_root_reset();
    const char *argv[] = {"task", nullptr};
    setenv("TESVAN", defs.c_str(), 1);
    EXPECT_EQ(fork_exec(program.c_str(), argv), 7);
    // The same path is not the definition directory's when TESVAN names
    // another: then it is looked for under the host root, where it is not.
    setenv("TESVAN", root.path().c_str(), 1);
    EXPECT_EQ(fork_exec(program.c_str(), argv), 127);
    unsetenv("TESVAN");
    unsetenv("PLATFORM_ROOT");
    sys_root_reset();
    std::filesystem::remove_all(defs);
}

TEST(ForkExec, ToFileTakesOutputAndErrorsOrFailsWith127) {
    TempDir dir;
    std::string script = dir.write("both", "echo out\necho err >&2\n", 0755);
    const char *argv[] = {"both", nullptr};
    std::string out = dir.file("out.txt");
    dir.write("out.txt", "old text that is longer\n");
    EXPECT_EQ(fork_exec_to(script.c_str(), argv, out.c_str()), 0);
    EXPECT_EQ(slurp(out), "out\nerr\n");
    EXPECT_EQ(fork_exec_to(script.c_str(), argv, dir.file("no/such/dir").c_str()), 127);
}

TEST(TempFiles, NewPrivateFileInTmpWhateverTmpdirSays) {
    setenv("TMPDIR", "/nonexistent/$(x)", 1);
    std::string a, b;
    ASSERT_EQ(make_tempfile(a), 1);
    ASSERT_EQ(make_tempfile(b), 1);
    unsetenv("TMPDIR");
    EXPECT_NE(a, b);
    for (const std::string &name : {a, b}) {
        EXPECT_EQ(name.rfind("/tmp/tesvan", 0), 0u) << name;
        EXPECT_LT(name.size(), 50u);
        struct stat st;
        ASSERT_EQ(lstat(name.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_EQ(st.st_size, 0);
        unlink(name.c_str());
    }
}

TEST(TextTest, TextIsPrintableUtf8AndLayoutCharacters) {
    TempDir dir;
    struct row {
        const char *what;
        std::string content;
        int text;
    };
    const row rows[] = {
        {"empty", "", 1},
        {"plain lines", "one\ntwo\n", 1},
        {"UTF-8", "gr\xc3\xbc\xc3\x9f dich\n", 1},
        {"layout characters", "a\tb\r\n\fc\bd", 1},
        {"NUL", std::string("a\0b", 3), 0},
        {"escape", "a\x1b[1mb", 0},
        {"vertical tab", "a\vb", 0},
        {"delete", "a\x7f", 0},
        {"bad byte after the first block", std::string(600, 'x') + '\x01', 0},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(is_text_file(dir.write("f", r.content).c_str()), r.text);
    }
    EXPECT_EQ(is_text_file(dir.file("missing").c_str()), 0);
    EXPECT_EQ(is_text_file(dir.path().c_str()), 0);
    std::string fifo = dir.file("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(is_text_file(fifo.c_str()), 0); // and it does not block
}

// Each builder's line, run by a shell, must give a recording command every
// hostile value as one unchanged word.
TEST(ShellLines, EveryBuilderHandsEachValueOverAsOneWord) {
    TempDir dir;
    std::string rec =
        dir.write("rec", "#!/bin/sh\nfor a do printf '[%s]\\n' \"$a\"; done >> \"$LOG\"\n", 0755);
    // The print command reads its input to the end before it logs, so the
    // two ends of the pipeline log in order.
    std::string sink = dir.write("sink", "#!/bin/sh\ncat >/dev/null\nexec \"$REC\" \"$@\"\n", 0755);
    std::string log = dir.file("log");
    setenv("LOG", log.c_str(), 1);
    setenv("REC", rec.c_str(), 1);
    char cwd[4096];
    ASSERT_TRUE(getcwd(cwd, sizeof cwd));
    ASSERT_EQ(chdir(dir.path().c_str()), 0); // where a wrongly run "touch" would leave its file
    for (const std::string &v : hostile) {
        SCOPED_TRACE("value [" + v + "]");
        unlink(log.c_str());
        std::string expect = "[" + v + "]\n";

        // The redirection of the capturing runners, to a file of that name:
        // every command's output lands there, even before a closing comment.
        std::string out = dir.file("out " + std::to_string(&v - hostile.data()) + v.substr(0, 3));
        std::string line = shell_redirect_line(
            "echo first; " + shell_quote(rec) + " " + shell_quote(v) + "; echo last >&2 # done", out);
        EXPECT_EQ(run_shell(line), 0);
        EXPECT_EQ(slurp(log), expect);
        EXPECT_EQ(slurp(out), "first\nlast\n");
        unlink(log.c_str());

        // The print pipeline: the formatter gets the heading and the file,
        // the print command its own words.
        std::string file = dir.write("print " + v.substr(0, 4), "text\n");
        EXPECT_EQ(run_shell(print_scan_line(rec, v, file, sink + " -x")), 0);
        EXPECT_EQ(slurp(log), "[-h]\n" + expect + "[" + file + "]\n[-x]\n");
        EXPECT_FALSE(access(file.c_str(), F_OK) == 0) << "the printed copy is removed";
    }
    EXPECT_NE(access(dir.file("pwned").c_str(), F_OK), 0);
    EXPECT_EQ(chdir(cwd), 0);
    unsetenv("LOG");
    unsetenv("REC");
}

TEST(TextHelpers, CommandStringBaseNameAndTheStandoutLine) {
    const char *argv[] = {"ls", "-l", "a b", nullptr};
    EXPECT_EQ(command_string(argv), "ls -l a b");
    EXPECT_EQ(command_string(nullptr), "");
    struct row {
        const char *path;
        const char *base;
    };
    for (const row &r :
         {row{"/bin/ls", "ls"}, row{"ls", "ls"}, row{"", ""}, row{"dir/", ""}, row{nullptr, ""}}) {
        EXPECT_EQ(base_name(r.path), r.base) << (r.path ? r.path : "null");
    }
    TempDir dir;
    std::string file = dir.file("marked");
    ASSERT_EQ(write_standout_line(file.c_str(), "$(x) `y`"), 0);
    EXPECT_EQ(slurp(file), "$(x) `y`@@\nAAAAAAAA\n");
}

} // namespace
