// The sample host's print service as the printer program and the choosers
// see it: what lpadmin changes, lpstat shows in the form the choosers parse.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "tests/platform/sample_run.h"
#include "tests/support/sandbox.h"
#include "tests/support/slurp.h"

namespace {

using testsupport::Sandbox;

// The printer chooser's rule: each line not beginning with a tab, cut at its
// last ':', gives the word after the last blank before it.
std::set<std::string> chooser_names(const std::string &output) {
    std::set<std::string> names;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
        size_t colon = line.rfind(':');
        if (line.empty() || line[0] == '\t' || colon == std::string::npos)
            continue;
        std::string head = line.substr(0, colon);
        // For "members of class office:" the head is "members of class office" and the name is
        // "office". Without a blank, rfind gives npos, and npos + 1 wraps to 0, so the whole head
        // is the name.
        names.insert(head.substr(head.rfind(' ') + 1));
    }
    return names;
}

// GoogleTest builds a new fixture object for each test, so each starts with its own sandbox and
// sees none of another test's changes.
class SamplePrinters : public ::testing::Test {
  protected:
    run_result run(const std::string &command, const std::string &input = "") {
        // The command is joined directly to the root, so it must begin with a slash. The quotes
        // keep a root with blanks in one piece, while the rest is split by the shell as usual.
        return run_script(sb, "\"$PLATFORM_ROOT\"" + command, input);
    }
    std::set<std::string> destinations() {
        // One call lists the classes and the other the printers; the set merges them into one list
        // of names.
        return chooser_names(run("/usr/bin/lpstat -c").output + run("/usr/bin/lpstat -v").output);
    }
    std::string admins(const std::string &file) {
        return testsupport::slurp(sb.host("/usr/spool/lp/admins/lp/" + file));
    }
    Sandbox sb;
};

using names = std::set<std::string>;

TEST_F(SamplePrinters, LpadminChangesWhatLpstatShows) {
    // The extra parentheses keep the macro from taking the commas inside the braces as its own.
    EXPECT_EQ(destinations(), (names{"laser", "lp0", "office"}));
    auto r = run("/usr/lib/lpadmin -p desk -D 'Desk printer: room 2' -c office -m standard -o nobanner -v "
                 "/dev/lp0 -h");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(destinations(), (names{"desk", "laser", "lp0", "office"}));
    // The new printer joins at the end of the class. The member lines begin with a tab, so
    // chooser_names skips them and takes only the class name from this output.
    EXPECT_EQ(run("/usr/bin/lpstat -c").output, "members of class office:\n\tlp0\n\tlaser\n\tdesk\n");
    EXPECT_EQ(admins("printers/desk/comment"), "Desk printer: room 2\n");
    EXPECT_EQ(admins("printers/desk/configuration"),
              "Interface: /usr/spool/lp/model/standard\nDevice: /dev/lp0\nBanner: Optional\n");
    ASSERT_EQ(run("/usr/lib/lpadmin -p desk -U 555-0100 -l -o banner").status, 0);
    // The dial number takes the place of the device line, and the banner setting is replaced. The
    // interface stays, although this command does not name a model.
    EXPECT_EQ(admins("printers/desk/configuration"),
              "Interface: /usr/spool/lp/model/standard\nDial: 555-0100\nLogin: login\nBanner: Always\n");

    // All three members are taken out one by one, so the last round empties the class.
    for (const char *p : {"desk", "lp0", "laser"})
        EXPECT_EQ(run(std::string("/usr/lib/lpadmin -p ") + p + " -r office").status, 0) << p;
    EXPECT_EQ(run("/usr/bin/lpstat -c").output, "") << "a class left empty is removed";

    struct {
        const char *command, *shown;
    } defaults[] = {
        {"/usr/lib/lpadmin -d desk", "system default destination: desk\n"},
        {"/usr/lib/lpadmin -d", "no system default destination\n"},
    };
    // The order of the rows matters: the first makes desk the default, and the second, with no
    // name after -d, clears it again.
    for (const auto &d : defaults) {
        EXPECT_EQ(run(d.command).status, 0) << d.command;
        EXPECT_EQ(run("/usr/bin/lpstat -d").output, d.shown) << d.command;
    }
    EXPECT_EQ(run("/usr/lib/lpadmin -x desk").status, 0);
    EXPECT_EQ(destinations(), (names{"laser", "lp0"}));
}

// The main menu's print task picks a destination from "lpstat -v -c"
// through its awk filter: one line each, the name before the first ':'.
TEST_F(SamplePrinters, TheMenusPrinterFilterPutsEachDestinationsNameFirst) {
    // The PATH setting applies to lpstat alone; awk is looked up in the PATH the script already
    // had.
    auto r = run_script(sb, "PATH=\"$PLATFORM_ROOT/usr/bin:$PATH\" lpstat -v -c | awk -f "
                            "\"$PLATFORM_ROOT\"/usr/lib/tesvan/lp.awk");
    ASSERT_EQ(r.status, 0) << r.output;
    std::set<std::string> firsts;
    std::istringstream in(r.output);
    for (std::string line; std::getline(in, line);) {
        // Without this check a line with no colon would go into the set whole, because substr
        // accepts npos as a length.
        ASSERT_NE(line.find(':'), std::string::npos) << line;
        firsts.insert(line.substr(0, line.find(':')));
    }
    EXPECT_EQ(firsts, (names{"laser", "lp0", "office"})) << r.output;
}

TEST_F(SamplePrinters, RefusedAndReportedCommandsChangeNothing) {
    // Kept from before the commands run, to compare with the same file after them.
    const std::string before = admins("printers/lp0/configuration");
    struct {
        const char *command;
        int status;
        const char *output_start;
    } cases[] = {
        {"/usr/lib/lpadmin -p lp0 -T vt100 -o length=66", 0, "lpadmin: would run: "},
        {"/usr/lib/lpadmin -p -bad -v /dev/lp0", 1, "lpadmin: not a printer or class name: '-bad'"},
        {"/usr/lib/lpadmin -p lp0 -m nosuchmodel", 1,
         "lpadmin: /usr/spool/lp/model/nosuchmodel: no such model"},
        {"/usr/lib/lpadmin -d nowhere", 1, "lpadmin: nowhere: no such printer or class"},
        {"/usr/bin/enable lp0", 0, "enable: would run: enable lp0"},
    };
    // A command that is only reported ends with status 0, while one that is refused ends with 1.
    // Both must leave the files alone.
    for (const auto &c : cases) {
        auto r = run(c.command);
        EXPECT_EQ(r.status, c.status) << c.command;
        // rfind with position 0 can match only at the start of the output, so this is a test for a
        // prefix.
        EXPECT_EQ(r.output.rfind(c.output_start, 0), 0u) << c.command << ": " << r.output;
    }
    EXPECT_EQ(admins("printers/lp0/configuration"), before);
    // The refused "-d nowhere" has not disturbed the default either.
    EXPECT_EQ(run("/usr/bin/lpstat -d").output, "system default destination: lp0\n");

    auto r = run("/usr/bin/lp -c -dlaser", "a page\n");
    EXPECT_EQ(r.status, 0);
    // The 7 bytes are the six characters of "a page" and the newline.
    EXPECT_EQ(r.output,
              "lp: would print 7 bytes on laser (sample host: nothing was done)\nrequest id is laser-3\n");
    ASSERT_EQ(run("/usr/lib/lpforms -f memo -F /etc/motd").status, 0);
    // The stored description is the text of the file followed by one more newline.
    EXPECT_EQ(admins("forms/memo/describe"), testsupport::slurp(sb.host("/etc/motd")) + "\n");
    EXPECT_EQ(run("/usr/lib/lpforms -f memo -x").status, 0);
    EXPECT_EQ(testsupport::slurp(sb.host("/usr/spool/lp/admins/lp/forms/memo/describe")), "");
}

} // namespace
