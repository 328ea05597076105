// The pager at a real terminal: attribute lines, a count before a key, the
// search pop-up placing the hit three lines from the top, stop-at-end, and a
// file that is not regular.
#include "tests/support/sandbox.h"
#include "tests/support/slurp.h"
#include "tests/support/terminal.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

using namespace testsupport;

namespace {

const std::string demo = std::string(TESVAN_TEST_PROGRAMS) + "/pager_demo";

std::unique_ptr<Terminal> run_pager(const Sandbox &sb, const std::string &file,
                                    std::vector<std::string> args = {}) {
    launch_options o;
    o.argv = {demo, file};
    o.argv.insert(o.argv.end(), args.begin(), args.end());
    o.env = sb.env();
    return std::make_unique<Terminal>(o);
}

std::string numbered(int n) {
    std::string s;
    for (int i = 1; i <= n; ++i)
        s += "line " + std::to_string(i) + "\n";
    return s;
}

} // namespace

TEST(PagerScreen, AttributeLinesAndTabs) {
    Sandbox sb;
    auto t = run_pager(sb, std::string(TESVAN_FIXTURES) + "/pager/attrs.txt");
    // The page may reach the terminal in several writes: wait for its last drawn cell.
    ASSERT_TRUE(t->wait_until([&] { return t->char_at(5, 11) == "\u2510"; }, "the box corner on row 5"));
    EXPECT_EQ(t->char_at(3, 1), "a");
    EXPECT_TRUE(t->attrs_at(3, 1).reverse);
    EXPECT_EQ(t->char_at(3, 2), "\u2502") << "b from the line-drawing set";
    EXPECT_FALSE(t->attrs_at(3, 2).reverse);
    EXPECT_EQ(t->char_at(4, 9), "a") << "the tab goes to column 8";
    EXPECT_EQ(t->char_at(5, 9), "\u250c");
    EXPECT_EQ(t->char_at(5, 10), "\u2500");
    EXPECT_EQ(t->char_at(5, 11), "\u2510");
    EXPECT_EQ(t->row_text(6).find("ggg"), std::string::npos) << "attribute lines are not shown";
    EXPECT_EQ(t->row_text(4).find("Ag"), std::string::npos);
}

TEST(PagerScreen, CountSearchAndHitPlacement) {
    Sandbox sb;
    std::string file = sb.write_file("long.txt", numbered(100));
    auto t = run_pager(sb, file);
    ASSERT_TRUE(t->wait_for_row(3, "line 1"));
    t->send("5");
    t->send_key("Down");
    t->send("x");
    ASSERT_TRUE(t->wait_for_row(0, "ended key 120 first 6 hit 0"));
    t->send("r");
    t->send_key("F5");
    ASSERT_TRUE(t->wait_for_text(" ? "));
    EXPECT_TRUE(t->wait_for_text("Search")) << "the pop-up's frame and title are drawn";
    t->send("LINE 50\r");
    ASSERT_TRUE(t->wait_for_row(6, "line 50"));
    EXPECT_TRUE(t->attrs_at(6, 1).reverse) << "the match in standout";
    EXPECT_TRUE(t->attrs_at(6, 7).reverse);
    EXPECT_FALSE(t->attrs_at(6, 8).reverse);
    EXPECT_FALSE(t->attrs_at(5, 1).reverse);
    t->send("x");
    ASSERT_TRUE(t->wait_for_row(0, "ended key 120 first 47 hit 50"));
    // A pattern that matches nothing clears the hit.
    t->send("r");
    t->send_key("F5");
    ASSERT_TRUE(t->wait_for_text(" ? LINE 50"));
    t->send(std::string(7, '\b') + "nothing\r");
    ASSERT_TRUE(t->wait_for_gone(" ? "));
    t->send("x");
    ASSERT_TRUE(t->wait_for_row(0, "hit 0"));
    t->send("q");
    EXPECT_EQ(t->wait_exit_code(), 0);
}

TEST(PagerScreen, StopAtEnd) {
    Sandbox sb;
    std::string file = sb.write_file("short.txt", numbered(3));
    auto t = run_pager(sb, file, {"--stop"});
    ASSERT_TRUE(t->wait_for_row(5, "line 3"));
    t->send_key("PgDn");
    ASSERT_TRUE(t->wait_for_row(0, "ended key 270 first 1"));
}

TEST(PagerScreen, RefusesWhatIsNotARegularFile) {
    Sandbox sb;
    auto t = run_pager(sb, sb.base());
    ASSERT_TRUE(t->wait_for_row(0, "cannot open"));
    t->send("q");
    EXPECT_EQ(t->wait_exit_code(), 1);
}

TEST(PagerScreen, APatternAnchoredAtTheStartMatchesOnlyWhereLinesStart) {
    Sandbox sb;
    std::string file = sb.write_file("anchored.txt", "ab ab ab\nzz\nab\n");
    auto t = run_pager(sb, file);
    ASSERT_TRUE(t->wait_for_row(3, "ab ab ab"));
    t->send_key("F5");
    ASSERT_TRUE(t->wait_for_text(" ? "));
    t->send("^ab\r");
    ASSERT_TRUE(t->wait_for_gone(" ? "));
    t->send(";x");
    ASSERT_TRUE(t->wait_for_row(0, "ended key 120 first 1 hit 3"))
        << "the later \"ab\" of line 1 are no line starts";
}

namespace {

// A file large enough that reading it through takes a while: one short line
// a row, a marked line near the top and a last line that says so.
std::string large_file(Sandbox &sb) {
    std::string text;
    text.reserve(10'000'100);
    text += "first\nsecond\nneedle\n";
    for (int i = 0; i < 5'000'000; ++i)
        text += "x\n";
    text += "THE END\n";
    return sb.write_file("large.txt", text);
}

// Bytes the program has read so far (from /proc).
long bytes_read(pid_t pid) {
    std::string io = testsupport::slurp("/proc/" + std::to_string(pid) + "/io");
    size_t at = io.find("rchar: ");
    return at == std::string::npos ? -1 : std::atol(io.c_str() + at + 7);
}

} // namespace

TEST(PagerScreen, ReadingALargeFileShowsABusySignAndGivesWay) {
    Sandbox sb;
    std::string file = large_file(sb);
    auto t = run_pager(sb, file);
    ASSERT_TRUE(t->wait_for_row(3, "first"));

    // Escape while the end is looked for: the pager ends, the view unmoved.
    t->send_key("End");
    ASSERT_TRUE(t->wait_for_text("Working..."));
    t->send_key("Escape");
    ASSERT_TRUE(t->wait_for_row(0, "ended key 354 first 1"));
    EXPECT_TRUE(t->wait_for_gone("Working...")) << "the sign goes with the work";

    // The stop key suspends the program in the middle; continued, it goes on
    // to the end.
    t->send("r");
    t->send_key("End");
    ASSERT_TRUE(t->wait_for_text("Working..."));
    t->send("\x1a");
    ASSERT_TRUE(t->wait_until([&] { return t->stopped(); }, "the program to stop"));
    t->send_signal(SIGCONT);
    ASSERT_TRUE(t->wait_for_row(12, "THE END"));
    EXPECT_TRUE(t->wait_for_gone("Working..."));
    t->send("x");
    ASSERT_TRUE(t->wait_for_row(0, "ended key 120 first 4999995"));

    // The interrupt key gives way as Escape does (in a run of its own: what
    // the key reader does after an interrupt is not the pager's business).
    t = run_pager(sb, file);
    ASSERT_TRUE(t->wait_for_row(3, "first"));
    t->send_key("End");
    ASSERT_TRUE(t->wait_for_text("Working..."));
    t->send("\x03");
    ASSERT_TRUE(t->wait_for_row(0, "ended key 354 first 1"));
}

TEST(PagerScreen, ASearchStartsAtOnceWithoutReadingTheWholeFile) {
    Sandbox sb;
    std::string file = large_file(sb);
    auto t = run_pager(sb, file);
    ASSERT_TRUE(t->wait_for_row(3, "first"));
    t->send_key("F5");
    ASSERT_TRUE(t->wait_for_text(" ? "));
    t->send("needle\r");
    ASSERT_TRUE(t->wait_for_gone(" ? "));
    t->send("x");
    ASSERT_TRUE(t->wait_for_row(0, "ended key 120 first 1 hit 3"));
    EXPECT_LT(bytes_read(t->pid()), 1'000'000) << "the file holds 10 MB; the hit is on line 3";
}
