// Print pipes without a screen: the shell lines for printer and file names
// that hold blanks, quotes and shell characters, run against recording print
// programs and lp; and the printer definition files (quoted values, the
// description by locale, the page length, the directory walk).

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "framework/command.h"
#include "framework/print_pipes.h"
#include "tests/support/fresh_process.h"
#include "tests/support/temp_dir.h"

namespace {

using testsupport::TempDir;

// Recording programs: each writes its arguments, one a line, then a line
// "--" and its standard input, to <name>.log, and passes the input on.
void add_recorder(const TempDir &d, const std::string &name) {
    // The log is opened for appending, so runs add up and the tests compare the whole log each
    // time. Its absolute path keeps the script independent of the working directory, and tee hands
    // the input on to the next program of a pipe.
    d.write(name,
            "#!/bin/sh\nlog='" + d.path() + "/" + name +
                ".log'\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >>\"$log\"\n"
                "echo -- >>\"$log\"\ntee -a \"$log\"\n",
            0755);
}

// If the shell ever read this name unquoted, it would create a file "boom" in the working
// directory, which the test looks for at its end.
const std::string tricky_printer = "my 'laser' $(touch boom)";
const std::string tricky_file = "a b'c\";`x`.txt";

// Inside single quotes only the single quote itself needs care: it's becomes 'it', an escaped
// quote, then 's', which the shell joins into one word again.
TEST(PrintPipes, QuoteAsOneShellWord) {
    struct {
        std::string in, out;
    } cases[] = {
        {"plain", "'plain'"},
        {"", "''"},
        {"a b", "'a b'"},
        {"it's", "'it'\\''s'"},
        {"$(x) `y` \"z\" \\", "'$(x) `y` \"z\" \\'"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(shell_quote(c.in), c.out);
}

TEST(PrintPipes, ShellLines) {
    // The blank in the directory shows that the program's path is quoted as well as the names.
    setenv("QVLIB", "/lib dir", 1);
    EXPECT_EQ(prt_pipe_line("hp", 0), "'/lib dir/qvprint' -- 'hp' -");
    EXPECT_EQ(prt_pipe_line("hp", 1), "'/lib dir/qvprint' -ol -- 'hp' -");
    // Without a printer name the output goes on to lp, and the options go to lp instead of
    // qvprint.
    EXPECT_EQ(prt_pipe_line(nullptr, 1), "'/lib dir/qvprint' | lp -ol >/dev/null 2>&1");
    EXPECT_EQ(prt_pipe_line("", 0), "'/lib dir/qvprint' | lp >/dev/null 2>&1");
    EXPECT_EQ(prt_file_line("hp", "f", 1, 1), "'/lib dir/qvprint' -ol -r -- 'hp' 'f'");
    // Names that look like options come after the end of the options.
    EXPECT_EQ(prt_file_line("-d", "-r", 0, 0), "'/lib dir/qvprint' -- '-d' '-r'");
    // With no printer the file becomes the standard input of qvfprint, and -r moves to lp.
    EXPECT_EQ(prt_file_line(nullptr, "f", 0, 1), "'/lib dir/qvfprint' < 'f' | lp -r >/dev/null 2>&1");
}

// The names reach the programs as single arguments, and nothing of them is
// read by the shell.
TEST(PrintPipes, FilesAndPipesReachThePrograms) {
    // The body is skipped where this returns true. The rest changes the environment, the working
    // directory and the current printer, which belong to the whole process.
    if (testsupport::rerun_in_fresh_process())
        return;
    TempDir lib, bin, work;
    add_recorder(lib, "qvprint");
    add_recorder(lib, "qvfprint");
    add_recorder(bin, "lp");
    setenv("QVLIB", lib.path().c_str(), 1);
    // The recording lp must come first to be found before a real one; the old path stays because
    // the scripts need tee.
    std::string path = bin.path() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
    setenv("PATH", path.c_str(), 1);
    ASSERT_EQ(chdir(work.path().c_str()), 0);
    std::string file = work.write(tricky_file, "page text\n");

    prt_set_chosen(1);
    // The setter hands back the previous name for the caller to free; freeing null is harmless.
    free(prt_set_current(tricky_printer.c_str()));
    EXPECT_EQ(prt_file(file.c_str(), 1, 1), 0);
    // The first "--" is an argument that ends the options, the second is the recorder's own mark
    // before its input, which is empty here.
    const std::string file_run = "-ol\n-r\n--\n" + tricky_printer + "\n" + file + "\n--\n";
    EXPECT_EQ(lib.read("qvprint.log"), file_run);

    FILE *p = prt_open_default_pipe(0);
    ASSERT_NE(p, nullptr);
    std::fputs("piped text\n", p);
    // The pipe is closed before the log is read, since the text may still sit in the stream's
    // buffer until then.
    EXPECT_EQ(prt_close_pipe(p), 0);
    EXPECT_EQ(lib.read("qvprint.log"), file_run + "--\n" + tricky_printer + "\n-\n--\npiped text\n");

    // The current name stays set, but with the chosen flag at 0 it is not used: the file runs
    // through qvfprint into lp, so its text appears in both logs.
    prt_set_chosen(0);
    EXPECT_EQ(prt_file(file.c_str(), 1, 0), 0);
    EXPECT_EQ(lib.read("qvfprint.log"), "--\npage text\n");
    EXPECT_EQ(bin.read("lp.log"), "-ol\n--\npage text\n");

    p = prt_open_pipe(nullptr, 1);
    ASSERT_NE(p, nullptr);
    std::fputs("to lp\n", p);
    EXPECT_EQ(prt_close_pipe(p), 0);
    EXPECT_EQ(bin.read("lp.log"), "-ol\n--\npage text\n-ol\n--\nto lp\n");
    EXPECT_EQ(prt_close_pipe(p), -1); // already closed

    EXPECT_NE(access((work.path() + "/boom").c_str(), F_OK), 0);
    ASSERT_EQ(chdir("/"), 0);
}

TEST(PrintPipes, CurrentPrinter) {
    if (testsupport::rerun_in_fresh_process())
        return;
    EXPECT_EQ(prt_current(), nullptr);
    EXPECT_EQ(prt_set_current("first"), nullptr);
    char *old = prt_set_current("second");
    ASSERT_NE(old, nullptr);
    EXPECT_STREQ(old, "first");
    free(old);
    EXPECT_STREQ(prt_current(), "second");
    prt_set_chosen(1);
    EXPECT_EQ(prt_chosen(), 1);
    setenv("ZUBLIB", "/zub", 1);
    // The path is made of ZUBLIB, "/printers/" and the current name.
    EXPECT_EQ(prt_def_path(), "/zub/printers/second");
}

TEST(PrinterDefinitions, ValuesDescriptionsAndPageLength) {
    if (testsupport::rerun_in_fresh_process())
        return;
    TempDir zub;
    ASSERT_EQ(mkdir((zub.path() + "/printers").c_str(), 0755), 0);
    // A quoted value runs to the last quote of its own kind: the German text keeps its inner
    // quotes and loses " trailing". An unquoted value keeps its blanks.
    zub.write("printers/laser", "# laser printer\n"
                                "form_length=72\n"
                                "pdes_de_DE=\"Laser 'A' \"Drucker\"\" trailing\n"
                                "pdes='Laser \"A\" printer'\n"
                                "pdes_fr=   plain words  \n"
                                "other=no newline at the end");
    zub.write("printers/plain", "pdes=Plain\n");
    // The second form_length stands on the same line as the 100 letters, so a reader that cut long
    // lines into pieces could take 5 for the page length.
    zub.write("printers/zero", "form_length=0\n" + std::string(100, 'x') + "form_length=5\n");
    zub.write("printers/.hidden", "pdes=hidden\n");
    setenv("ZUBLIB", zub.path().c_str(), 1);

    // The count covers every entry, .hidden too: two dot directories and four files. The walk
    // below returns only the three names without a leading dot.
    EXPECT_EQ(prt_dir_open((zub.path() + "/printers").c_str()), 6); // with "." and ".."
    std::vector<std::string> names;
    while (const char *n = prt_dir_next())
        names.emplace_back(n);
    // A directory gives its entries in no set order, so they are sorted before the comparison.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"laser", "plain", "zero"}));
    EXPECT_EQ(prt_dir_next(), nullptr); // closed at the end

    // The finished walk closed the directory, and prt_def_open needs an open one, as the call
    // after prt_dir_close shows.
    ASSERT_GE(prt_dir_open((zub.path() + "/printers").c_str()), 0);
    ASSERT_EQ(prt_def_open("laser"), 0);
    EXPECT_STREQ(prt_def_value("form_length"), "72");
    EXPECT_EQ(prt_form_length(), 72);
    // The code set after the period is ignored, so this finds pdes_de_DE; a locale without its own
    // entry falls back to pdes.
    EXPECT_STREQ(prt_description_in("de_DE.UTF-8"), "Laser 'A' \"Drucker\"");
    EXPECT_STREQ(prt_description_in("C"), "Laser \"A\" printer");
    EXPECT_STREQ(prt_description_in("fr"), "   plain words  ");
    EXPECT_STREQ(prt_def_value("other"), "no newline at the end");
    EXPECT_EQ(prt_def_value("missing"), nullptr);

    ASSERT_EQ(prt_def_open("plain"), 0);
    EXPECT_EQ(prt_form_length(), 66);
    EXPECT_STREQ(prt_description_in("de_DE"), "Plain");
    ASSERT_EQ(prt_def_open("zero"), 0);
    EXPECT_EQ(prt_form_length(), 66); // 0 means the default; the long line's tail is no line
    // The file exists, but a name that leads out of the directory is refused.
    EXPECT_EQ(prt_def_open("../printers/laser"), -1);
    EXPECT_EQ(prt_def_open("nope"), -1);
    prt_dir_close();
    EXPECT_EQ(prt_def_value("pdes="), nullptr);
    EXPECT_EQ(prt_def_open("laser"), -1); // no directory open

    // prt_exists works although no directory is open.
    EXPECT_EQ(prt_exists("laser"), 1);
    EXPECT_EQ(prt_exists("nope"), 0);
    EXPECT_EQ(prt_exists("../printers/laser"), 0);
    EXPECT_EQ(prt_exists(".."), 0);
    EXPECT_EQ(prt_dir_open((zub.path() + "/none").c_str()), -1);
}

} // namespace
