// The multi-line editor driven through a real terminal: tables of key
// scripts with the file each leaves behind (typing and wrapping, motions
// across lines, deleting, joining and filling, the format menu), then
// scrolling a text longer than the window, the search, and reading back an
// untouched file byte for byte.
#include "tests/support/key_script.h"
#include "tests/support/sandbox.h"
#include "tests/support/terminal.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

using namespace testsupport;

namespace {

const std::string demo = std::string(TESVAN_TEST_PROGRAMS) + "/mledit_demo";

// One editor on a file in a sandbox of its own. The terminal is declared last so that it is
// destroyed first, before the sandbox that holds the file being edited.
struct editor_run {
    Sandbox sb;
    std::string file;
    std::unique_ptr<Terminal> term;

    editor_run(const std::string &content, const std::vector<std::string> &args = {},
               const std::string &lang = "C") {
        file = sb.write_file("text", content);
        launch_options o;
        o.argv = {demo};
        o.argv.insert(o.argv.end(), args.begin(), args.end());
        o.argv.push_back(file);
        o.env = sb.env({{"LANG", lang}});
        term = std::make_unique<Terminal>(o);
        // Waiting for the title keeps the tests from sending keys before the editor is up.
        term->wait_for_text("mledit demo");
    }

    // Ends the editor with `key` and returns its report.
    std::string finish(const std::string &key = "F10") {
        term->send_key(key);
        EXPECT_EQ(term->wait_exit_code(), 0);
        std::string err = term->stderr_text();
        expect_no_sanitizer_report(err);
        return err;
    }
};

// keys is a script for send_script(): names in angle brackets such as <Down> are keys, other
// strings are typed as they stand, control bytes included. content is the file before the run,
// want the file after the editor has ended with F10.
struct script_case {
    const char *what;
    std::string content;
    std::vector<std::string> args;
    std::vector<std::string> keys;
    std::string want;
};

// Each case gets a new editor and sandbox, so no margin, deleted line or cursor position carries
// over. The file is read after finish(), since the text is written back when the editor ends.
void run_cases(const std::vector<script_case> &cases, const std::string &lang = "C") {
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        editor_run run(c.content, c.args, lang);
        send_script(*run.term, c.keys);
        EXPECT_EQ(run.finish(), "key=272\nwrite=0\n");
        EXPECT_EQ(run.sb.read_file(run.file), c.want);
    }
}

const std::string sample = "one two\nthree\n\nfour five\n";

} // namespace

TEST(MultiLineEditor, TypingAndWrapping) {
    // Sixteen words of 4 characters and 15 blanks make 79, exactly the margin of an 80-column
    // window, so the x typed next goes to a new line.
    std::string words16;
    for (int i = 0; i < 16; ++i)
        words16 += i ? " abcd" : "abcd";
    // A wrap drops the blank it breaks at; Return keeps it, hence "one " with its trailing blank
    // after \x0e has moved one word right. With -c 12 the margin is 11: "aaaa bbbb" takes 9 and
    // "cccc" would make it 14. End stops before a carriage return, so the X lands between "dos"
    // and \r. In the format menu two Downs reach "Set margin", and at 10 "abc def ghi" with its 11
    // characters no longer fits.
    run_cases({
        {"words move to the next line at the margin",
         "",
         {"-m", "20"},
         {"the quick brown fox jumps over the lazy dog"},
         "the quick brown fox\njumps over the lazy\ndog\n"},
        {"a word longer than the margin breaks at the margin",
         "",
         {"-m", "10"},
         {"abcdefghijklmno"},
         "abcdefghij\nklmno\n"},
        {"the margin starts at the window width minus one",
         "",
         {"-c", "12"},
         {"aaaa bbbb cccc"},
         "aaaa bbbb\ncccc\n"},
        {"a window as wide as the screen wraps before its last column",
         "",
         {"-c", "80", "-y", "1"},
         {words16 + " x"},
         words16.substr(0, 79) + "\nx\n"},
        {"typing into the middle of a line", "abc\n", {}, {"<Right>", "X"}, "aXbc\n"},
        {"an edited line keeps its carriage return", "dos\r\nunix\n", {}, {"<End>", "X"}, "dosX\r\nunix\n"},
        {"return splits the line at the cursor",
         sample,
         {},
         {"\x0e", "<Return>"},
         "one \ntwo\nthree\n\nfour five\n"},
        {"the margin set from the format menu",
         "",
         {},
         {"<F9>", "<Down>", "<Down>", "<Return>", "10", "<Return>", "abc def ghi jkl"},
         "abc def\nghi jkl\n"},
    });
}

TEST(MultiLineEditor, MotionsAcrossLines) {
    // \x0e moves a word right, \x10 a word left, and \x07 is the prefix that changes what the next
    // key does. The typed X marks where the cursor ended. Three words right from "one" pass "two"
    // and "three", skip the blank line and stop at "four". Prefix and Down goes to the last line,
    // here the start of the second paragraph, from where prefix and Backspace must go on to the
    // paragraph before rather than stay.
    run_cases({
        {"down keeps the column", sample, {}, {"<Right>", "<Down>", "X"}, "one two\ntXhree\n\nfour five\n"},
        {"right at a line's end goes to the next line",
         sample,
         {},
         {"<End>", "<Right>", "X"},
         "one two\nXthree\n\nfour five\n"},
        {"left at a line's start goes to the end of the one before",
         sample,
         {},
         {"<Down>", "<Left>", "X"},
         "one twoX\nthree\n\nfour five\n"},
        {"word right across line ends and a blank line",
         sample,
         {},
         {"\x0e", "\x0e", "\x0e", "X"},
         "one two\nthree\n\nXfour five\n"},
        {"word left across a blank line",
         sample,
         {},
         {"\x07", "<Down>", "\x10", "X"},
         "one two\nXthree\n\nfour five\n"},
        {"prefix and return: the next paragraph",
         sample,
         {},
         {"\x07", "<Return>", "X"},
         "one two\nthree\n\nXfour five\n"},
        {"prefix and backspace: the paragraph's start",
         sample,
         {},
         {"<Down>", "\x07", "<Backspace>", "X"},
         "Xone two\nthree\n\nfour five\n"},
        {"prefix and backspace at a paragraph's start: the one before",
         sample,
         {},
         {"\x07", "<Down>", "\x07", "<Backspace>", "X"},
         "Xone two\nthree\n\nfour five\n"},
        {"down at the last line stays", "a\nb\n", {}, {"<Down>", "<Down>", "<Down>", "X"}, "a\nXb\n"},
    });
}

TEST(MultiLineEditor, DeletingJoiningAndFilling) {
    run_cases({
        {"delete a line", sample, {}, {"\x19"}, "three\n\nfour five\n"},
        {"undelete puts the newest deleted line back above",
         sample,
         {},
         {"\x19", "\x19", "<F8>"},
         "three\n\nfour five\n"},
        {"the ring keeps the last ten",
         "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n",
         {},
         {"\x19\x19\x19\x19\x19\x19\x19\x19\x19\x19\x19\x19", "<F8>", "<F8>", "<F8>", "<F8>", "<F8>", "<F8>",
          "<F8>", "<F8>", "<F8>", "<F8>", "<F8>", "<F8>"},
         "3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n\n"},
        {"insert an empty line above",
         sample,
         {},
         {"<Down>", "\x0f", "X"},
         "one two\nX\nthree\n\nfour five\n"},
        {"join with the next line from the format menu",
         sample,
         {},
         {"<F9>", "<Down>", "<Return>"},
         "one two three\n\nfour five\n"},
        {"delete a line from the format menu",
         sample,
         {},
         {"<F9>", "<Down>", "<Down>", "<Down>", "<Return>"},
         "three\n\nfour five\n"},
        {"a joined line longer than the margin is split again",
         "aaaa\nbbbbbb cc\n",
         {"-m", "10"},
         {"<F9>", "<Down>", "<Return>"},
         "aaaa\nbbbbbb cc\n"},
        {"fill a paragraph at the margin",
         "aa bb cc dd ee ff\ngg\n\nrest\n",
         {"-m", "10"},
         {"<Down>", "<F9>", "<Return>"},
         "aa bb cc\ndd ee ff\ngg\n\nrest\n"},
        {"fill joins short lines", "a\nb\nc\n", {"-m", "10"}, {"<F9>", "<Return>"}, "a b c\n"},
    });
}

TEST(MultiLineEditor, EditingAPieceOfALongLineKeepsTheLineWhole) {
    // 300 characters are more than one editor line holds, so Down goes to the line's second piece
    // and not to "next". Both pieces must be written back as one line, now of 299.
    std::string x(300, 'x');
    run_cases({{"a deletion in the second piece",
                x + "\nnext\n",
                {},
                {"<Down>", "<Delete>"},
                std::string(299, 'x') + "\nnext\n"}});
}

// "\xc3\xa9" is one character of two bytes under a UTF-8 locale.
TEST(MultiLineEditor, Utf8CharactersAreNeverSplit) {
    const std::string e = "\xc3\xa9";
    // 254 bytes come before the two-byte character, so it takes bytes 255 and 256. The first piece
    // must end before it, and Delete at the start of the second piece must remove both bytes.
    std::string long_line = std::string(254, 'y') + e + "z";
    // At the end of two accented characters the cursor is 4 bytes but 2 columns in, so Down must
    // land after "ab"; a byte count of 4 would run past the end of "abc".
    run_cases(
        {
            {"backspace takes the whole character", "a" + e + "\n", {}, {"<End>", "<Backspace>"}, "a\n"},
            {"left steps over it", "a" + e + "b\n", {}, {"<End>", "<Left>", "<Left>", "X"}, "aX" + e + "b\n"},
            {"up and down keep the column it is drawn in",
             e + e + "\nabc\n",
             {},
             {"<End>", "<Down>", "X"},
             e + e + "\nabXc\n"},
            {"word left over a word that holds it",
             "caf" + e + " bar\n",
             {},
             {"<End>", "\x10", "\x10", "X"},
             "Xcaf" + e + " bar\n"},
            {"a long line is cut into pieces before it",
             long_line + "\n",
             {},
             {"<Down>", "<Delete>"},
             std::string(254, 'y') + "z\n"},
        },
        "C.UTF-8");
}

TEST(MultiLineEditor, Utf8CursorStandsWhereItsCharacterIsDrawn) {
    const std::string e = "\xc3\xa9";
    // The first text line is on screen row 2, and columns count from 0. Three characters put the
    // cursor at column 3, though the line has 5 bytes.
    editor_run run(e + e + "b\n", {}, "C.UTF-8");
    Terminal &t = *run.term;
    ASSERT_TRUE(t.wait_for_row(2, e + e + "b"));
    t.send_key("End");
    ASSERT_TRUE(
        t.wait_until([&] { return t.cursor_row() == 2 && t.cursor_col() == 3; }, "the cursor after b"));
    t.send_key("Left");
    ASSERT_TRUE(t.wait_until([&] { return t.cursor_col() == 2; }, "the cursor on b"));
    EXPECT_EQ(run.finish(), "key=272\nwrite=0\n");
}

TEST(MultiLineEditor, FormatMenuShowsItsItems) {
    editor_run run(sample);
    Terminal &t = *run.term;
    t.send_key("F9");
    ASSERT_TRUE(t.wait_for_text("Undelete line"));
    for (const char *item :
         {"Format", "Fill paragraph", "Join with next line", "Set margin", "Delete line", "Undelete line"})
        EXPECT_NE(t.screen_text().find(item), std::string::npos) << item;
    t.send_key("Escape");
    ASSERT_TRUE(t.wait_for_gone("Fill paragraph"));
    // Cancelling the menu changed nothing and the text is drawn again.
    ASSERT_TRUE(t.wait_for_row(2, "one two"));
    // Escape closed the menu and not the editor, which still takes F10 and writes the text back
    // unchanged.
    EXPECT_EQ(run.finish(), "key=272\nwrite=0\n");
    EXPECT_EQ(run.sb.read_file(run.file), sample);
}

TEST(MultiLineEditor, ScrollsATextLongerThanTheWindow) {
    std::string content;
    for (int i = 1; i <= 30; ++i)
        content += "line " + std::to_string(i) + "\n";
    editor_run run(content, {"-r", "10"});
    Terminal &t = *run.term;
    ASSERT_TRUE(t.wait_for_row(11, "line 10"));
    t.send_key("PgDn");
    ASSERT_TRUE(t.wait_until([&] { return t.row_text(2) == "line 11" && t.row_text(11) == "line 20"; },
                             "the second page"));
    t.send("\x07");
    t.send_key("Down");
    ASSERT_TRUE(t.wait_until(
        [&] { return t.row_text(2) == "line 21" && t.row_text(11) == "line 30" && t.cursor_row() == 11; },
        "the last page, the cursor on its last line"));
    // Up from the window's first row scrolls by one line.
    for (int i = 0; i < 10; ++i)
        t.send_key("Up");
    ASSERT_TRUE(t.wait_until(
        [&] { return t.row_text(2) == "line 20" && t.row_text(11) == "line 29" && t.cursor_row() == 2; },
        "scrolled back by one line"));
    t.send("X");
    EXPECT_EQ(run.finish(), "key=272\nwrite=0\n");
    EXPECT_NE(run.sb.read_file(run.file).find("\nXline 20\nline 21\n"), std::string::npos);
}

TEST(MultiLineEditor, SearchFindsForwardAndWrapsAround) {
    editor_run run("alpha\nbeta gamma\ndelta\n");
    Terminal &t = *run.term;
    t.send_key("Down");
    t.send_key("F5");
    ASSERT_TRUE(t.wait_for_text("Search"));
    t.send("alp");
    t.send_key("Return");
    ASSERT_TRUE(t.wait_for_gone("Search"));
    t.send("X");
    // Forward from the second line, round past the end to the first.
    ASSERT_TRUE(t.wait_for_row(2, "Xalpha"));
    t.send_key("F5");
    ASSERT_TRUE(t.wait_for_text("Search"));
    // Three Backspaces clear the "alp" of the first search, which the prompt still holds. The new
    // pattern is not found, so the cursor stays behind the X and the Y typed later follows it.
    t.send_key("Backspace");
    t.send_key("Backspace");
    t.send_key("Backspace");
    t.send("nomatch");
    t.send_key("Return");
    ASSERT_TRUE(t.wait_for_gone("Search"));
    t.send("Y");
    EXPECT_EQ(run.finish(), "key=272\nwrite=0\n");
    EXPECT_EQ(run.sb.read_file(run.file), "XYalpha\nbeta gamma\ndelta\n");
}

TEST(MultiLineEditor, ReadingBackKeepsAnUntouchedFileWhole) {
    // A line longer than an editor line, control characters and a tab come
    // back byte for byte; an edit elsewhere does not disturb them.
    std::string long_line(300, 'x');
    // The literal is split after \x01 because the c would otherwise be read as another hex digit.
    // On screen the tab reaches column 8 and the control character shows as a question mark, but
    // the file must keep the bytes themselves.
    std::string content = "a\tb\x01"
                          "c\r\n" +
                          long_line + "\nlast";
    editor_run run(content);
    Terminal &t = *run.term;
    ASSERT_TRUE(t.wait_for_row(2, "a       b?c"));
    t.send("\x07");
    t.send_key("Down");
    t.send("Z");
    EXPECT_EQ(run.finish(), "key=272\nwrite=0\n");
    EXPECT_EQ(run.sb.read_file(run.file), "a\tb\x01"
                                          "c\r\n" +
                                              long_line + "\nZlast\n");
}

TEST(MultiLineEditor, CancelLeavesTheFileAlone) {
    editor_run run(sample);
    run.term->send("typed");
    // Escape ends the editor with another key code than F10, and write=0 here does not mean that
    // the text was saved.
    EXPECT_EQ(run.finish("Escape"), "key=354\nwrite=0\n");
    EXPECT_EQ(run.sb.read_file(run.file), sample);
}

TEST(MultiLineEditor, MissingFileGivesOneEmptyLine) {
    // editor_run writes its file first, so this run is set up by hand to start without one.
    Sandbox sb;
    std::string file = sb.base() + "/new.txt";
    launch_options o;
    o.argv = {demo, file};
    o.env = sb.env();
    Terminal t(o);
    ASSERT_TRUE(t.wait_for_text("mledit demo"));
    t.send("hello");
    t.send_key("F10");
    EXPECT_EQ(t.wait_exit_code(), 0);
    expect_no_sanitizer_report(t.stderr_text());
    EXPECT_EQ(sb.read_file(file), "hello\n");
}

TEST(MultiLineEditor, DebugTraceIsPrivateAndNeverFollowsALink) {
    // The trace goes to a file named debug in the current directory, hence the cwd below. In the
    // second round that name is a link whose target does not exist, so a target appearing would
    // show that the trace went through the link.
    for (bool link : {false, true}) {
        SCOPED_TRACE(link ? "a link named debug" : "no debug file yet");
        Sandbox sb;
        std::string file = sb.write_file("text", "abc\n");
        std::string target = sb.base() + "/elsewhere";
        if (link) {
            ASSERT_EQ(symlink(target.c_str(), (sb.base() + "/debug").c_str()), 0);
        }
        launch_options o;
        o.argv = {demo, file};
        o.env = sb.env({{"ED_DEBUG", "5"}});
        o.cwd = sb.base();
        Terminal t(o);
        ASSERT_TRUE(t.wait_for_text("mledit demo"));
        t.send("x");
        t.send_key("F10");
        EXPECT_EQ(t.wait_exit_code(), 0);
        expect_no_sanitizer_report(t.stderr_text());
        struct stat sb_target;
        if (link) {
            EXPECT_NE(stat(target.c_str(), &sb_target), 0) << "the link was followed";
        } else {
            ASSERT_EQ(stat((sb.base() + "/debug").c_str(), &sb_target), 0);
            EXPECT_EQ(sb_target.st_mode & 0777, 0600u);
            std::string trace = sb.read_file("debug");
            EXPECT_NE(trace.find("ed_mopen(" + file), std::string::npos);
            EXPECT_NE(trace.find("is_edlinecmd(cmd=78/x) returns TRUE"), std::string::npos);
            EXPECT_NE(trace.find("MULTIPLE\n"), std::string::npos);
        }
        EXPECT_EQ(sb.read_file(file), "xabc\n");
    }
}

TEST(MultiLineEditor, WholeTextSpellingCheckReplacesTheFirstUnknownWord) {
    Sandbox sb;
    const std::string fake = std::string(TESVAN_TEST_PROGRAMS) + "/spell_ruvidar_fake";
    sb.write_file(sb.home() + "/ruvidar", "#!/bin/sh\nexec '" + fake + "' \"$@\"\n", 0755);
    // Plain lines are known words; the line with colons is a misspelling followed by its
    // suggestions, so "quikc" is the one unknown word in the text.
    sb.write_file(sb.home() + "/ruvidar.dict", "fox\nthe\nquikc:quick:quack\n");
    std::string file = sb.write_file("text", "the fox\nthe quikc fox\n");
    launch_options o;
    o.argv = {demo, "-S", file};
    o.env = sb.env();
    Terminal t(o);
    ASSERT_TRUE(t.wait_for_text("mledit demo"));
    t.send_key("F10"); // the check runs from the cursor on
    // "quack" is among the suggestions but not in the text, so seeing it means the list is open.
    // Return then takes the first suggestion, "quick".
    ASSERT_TRUE(t.wait_for_text("quack"));
    // The unknown word is shown in standout where it stands.
    EXPECT_TRUE(t.attrs_at(3, 4).reverse);
    t.send_key("Return");
    ASSERT_TRUE(t.wait_for_row(3, "the quick fox"));
    t.send("!"); // the cursor was left after the replacement
    t.send_key("F10");
    EXPECT_EQ(t.wait_exit_code(), 0);
    std::string err = t.stderr_text();
    expect_no_sanitizer_report(err);
    // With -S the first F10 runs the check and the editor goes on; the second ends it, so check=0
    // comes before the usual report.
    EXPECT_EQ(err, "check=0\nkey=272\nwrite=0\n");
    EXPECT_EQ(sb.read_file(file), "the fox\nthe quick! fox\n");
}

TEST(MultiLineEditor, WriteBackThroughALinkAndAFailedOne) {
    Sandbox sb;
    std::string real = sb.write_file("real", "abc\n", 0640);
    std::string link = sb.base() + "/link";
    ASSERT_EQ(symlink(real.c_str(), link.c_str()), 0);
    // The directories on this path do not exist, so the editor starts with an empty text and the
    // write fails. That shows as write=-1 while the program still exits with 0.
    std::string missing_dir = sb.base() + "/no/such/dir/file";
    struct {
        std::string path;
        std::string report;
    } cases[] = {{link, "key=272\nwrite=0\n"}, {missing_dir, "key=272\nwrite=-1\n"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        launch_options o;
        o.argv = {demo, c.path};
        o.env = sb.env();
        Terminal t(o);
        ASSERT_TRUE(t.wait_for_text("mledit demo"));
        t.send("x");
        t.send_key("F10");
        EXPECT_EQ(t.wait_exit_code(), 0);
        std::string err = t.stderr_text();
        expect_no_sanitizer_report(err);
        EXPECT_EQ(err, c.report);
    }
    // The link is still a link, the file it names got the text and kept its mode.
    struct stat st;
    // lstat() looks at the link itself, where stat() would follow it and hide that a plain file
    // had taken its place.
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(stat(real.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(sb.read_file("real"), "xabc\n");
}
