// The help file reader and the topic stack: every reason hp_open gives for a
// file it refuses, records whose offsets lie outside the file, and the
// stack's push, pop, depth and forward-history rules.

#include <gtest/gtest.h>

#include <curses.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "framework/help.h"
#include "framework/menu_engine.h"
#include "framework/menu_file.h"
#include "tests/framework/offscreen.h"
#include "tests/support/compile_def.h"
#include "tests/support/temp_dir.h"

namespace {

using testsupport::TempDir;

// Writes a help file of topics 0..last, each titled "Topic n" with the short
// text "text n\n", and returns it opened for reading.  `edit` may change the
// bytes before they are written.
std::FILE *help_file(int last, void (*edit)(std::vector<unsigned char> &) = nullptr) {
    // Sized to the offset just past the last record, so it covers the header and the whole record
    // table. With last = 5 that is 3 + 92 * 6 = 555 bytes.
    std::vector<unsigned char> bytes(static_cast<size_t>(hp_record_offset(last + 1)));
    hp_encode_header(last, bytes.data());
    std::string texts;
    // Text offsets are absolute file positions, so the base is taken before any text is appended.
    // With last = 5, topic 1's short text starts at 555 + 7 = 562 and ends at 569.
    uint32_t base = static_cast<uint32_t>(bytes.size());
    for (int i = 0; i <= last; ++i) {
        hp_topic t{};
        std::snprintf(t.title, sizeof t.title, "Topic %d", i);
        t.height = 1;
        t.width = 10;
        t.short_off = base + static_cast<uint32_t>(texts.size());
        texts += "text " + std::to_string(i) + "\n";
        // Full text and end share one offset, which gives every topic an empty full text.
        t.full_off = t.end_off = base + static_cast<uint32_t>(texts.size());
        for (int &r : t.related)
            r = -1;
        hp_encode_topic(t, bytes.data() + hp_record_offset(i));
    }
    bytes.insert(bytes.end(), texts.begin(), texts.end());
    // The edit runs on the finished image of header, records and texts, so it can damage any byte
    // or cut the file short.
    if (edit)
        edit(bytes);
    // The stream is returned positioned at its end, so a caller that reads it directly must rewind
    // first. The caller closes it, and closing also removes the temporary file.
    std::FILE *fp = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), fp);
    std::fflush(fp);
    return fp;
}

TEST(HelpOpen, RefusedFilesGiveTheirReason) {
    struct row {
        const char *what;
        std::FILE *fp;
        int default_topic;
        int reason;
    };
    // All the files are opened here, before the loop, and each row's file is closed in its own
    // pass. The cut-short row keeps 3 + 92 * 3 bytes, which is records 0 to 2, while its header
    // still announces topics up to 5.
    row rows[] = {
        {"no file", nullptr, 2, HP_ERR_NO_FILE},
        {"wrong first byte", help_file(5, [](std::vector<unsigned char> &b) { b[0] = 30; }), 2, HP_ERR_MAGIC},
        {"empty file", std::tmpfile(), 2, HP_ERR_MAGIC},
        {"fewer topics than the default", help_file(5), 6, HP_ERR_TOO_FEW},
        {"count beyond the topic numbers", help_file(5, [](std::vector<unsigned char> &b) { b[1] = 0x80; }),
         0, HP_ERR_MAGIC},
        {"record table cut short", help_file(5, [](std::vector<unsigned char> &b) { b.resize(3 + 92 * 3); }),
         2, HP_ERR_MAGIC},
        // Without a screen the help windows cannot be made.
        {"no screen", help_file(5), 5, HP_ERR_WINDOW},
    };
    for (auto &r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(hp_open("/nonexistent", r.fp, "title", r.default_topic, 1), 0);
        EXPECT_EQ(hp_errno, r.reason);
        // A refused file still belongs to the caller. The first row has none, and fclose must not
        // be given a null pointer.
        if (r.fp)
            std::fclose(r.fp);
    }
}

// Returns the bytes of the framework's help menu, or an empty string if it cannot be opened, so a
// caller that needs the real menu has to check for that.
std::string staged_help_menu() {
    std::FILE *fp = std::fopen(TESVAN_FW_DIR "/help_menu", "rb");
    std::string bytes;
    if (fp) {
        int c;
        while ((c = std::fgetc(fp)) != EOF)
            bytes.push_back(static_cast<char>(c));
        std::fclose(fp);
    }
    return bytes;
}

// Returns void because ASSERT_NE needs a function without a result. A failed assertion leaves only
// this helper, not the test that called it.
void write_file(const std::string &path, const std::string &bytes) {
    std::FILE *fp = std::fopen(path.c_str(), "wb");
    ASSERT_NE(fp, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), fp);
    std::fclose(fp);
}

// The help menu from the library directory, the language path's fallback
// (the path itself is built once a process, so its user directory stays the
// first test's): found and loaded, not found (5), or a file the menu loader
// refuses (6).
TEST(HelpOpen, HelpMenuAlongThePathAndItsReasons) {
    std::string good = staged_help_menu();
    ASSERT_FALSE(good.empty());
    struct row {
        const char *what;
        // Only tested for null, to decide whether a file is written at all; its contents come from
        // bytes.
        const char *lib_menu; // null: no file there
        // The damaged row gives its length, 4 + 7 = 11, because the data holds zero bytes and a
        // plain C string would end at the first one.
        std::string bytes;
        int result, reason;
    } rows[] = {
        {"in the library directory", "", good, 1, 0},
        {"nowhere", nullptr, "", 0, HP_ERR_NO_MENU},
        {"damaged", "", std::string("\x9b\x00\x05\x00garbage", 11), 0, HP_ERR_MENU_LOAD},
        {"empty", "", "", 0, HP_ERR_MENU_LOAD},
    };
    setenv("QVPATH", "/nonexistent", 1);
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        TempDir lib;
        if (r.lib_menu)
            write_file(lib.path() + "/help_menu", r.bytes);
        // Each row gets its own screen, since hp_open reports HP_ERR_WINDOW without one. It is
        // declared inside the loop so that it outlives the hp_close below.
        offscreen scr;
        ASSERT_NE(scr.sp, nullptr);
        std::FILE *fp = help_file(5);
        EXPECT_EQ(hp_open(lib.path().c_str(), fp, "title", 2, 1), r.result);
        EXPECT_EQ(hp_errno, r.reason);
        // Called after refused opens as well as the successful one, while the screen still exists
        // and before the help file is closed.
        hp_close();
        std::fclose(fp);
    }
}

// A program that attached its own mode window before help keeps its menu
// as the menu engine's current one.
TEST(HelpOpen, LeavesTheProgramsMenuCurrent) {
    TempDir lib;
    write_file(lib.path() + "/help_menu", staged_help_menu());
    setenv("QVPATH", "/nonexistent", 1);
    offscreen scr;
    ASSERT_NE(scr.sp, nullptr);
    WINDOW *line = newwin(1, COLS, 1, 0), *desc = newwin(1, COLS, 2, 0), *mode = newwin(1, 13, 0, COLS - 13);
    std::FILE *mf = std::fopen((lib.path() + "/help_menu").c_str(), "rb");
    // The help menu file doubles as the program's own menu here, as any menu the loader accepts
    // will do.
    menu_state *prog = menu_load(mf, line, desc);
    ASSERT_NE(prog, nullptr);
    // This has to come before hp_open: the test is about a menu that is already current when help
    // sets up its own.
    ASSERT_EQ(menu_set_mode_window(prog, mode, "Program"), 1);
    std::FILE *fp = help_file(5);
    ASSERT_EQ(hp_open(lib.path().c_str(), fp, "title", 2, 1), 1);
    EXPECT_EQ(menu_line_window(), line);
    EXPECT_EQ(menu_desc_window(), desc);
    // Takes no menu argument and so acts on the current one. Finding the text in prog shows that
    // the program's menu, not the help menu, received it.
    menu_show_mode("Busy");
    EXPECT_EQ(prog->mode_text, "Busy");
    // Help closes first, then the menu goes, and the windows the menu was given are deleted last.
    hp_close();
    menu_free(prog);
    std::fclose(fp);
    delwin(line);
    delwin(desc);
    delwin(mode);
}

// Runs without a screen, unlike the successful hp_open tests: hp_check finds and checks the file
// by name.
TEST(HelpCheck, FindsTheFileAndChecksIt) {
    TempDir lib;
    setenv("QVPATH", "/nonexistent", 1);
    std::FILE *fp = help_file(5);
    std::string path = lib.path() + "/demo.help";
    std::FILE *out = std::fopen(path.c_str(), "wb");
    // help_file leaves the stream at its end, so without this the copy would be empty.
    std::rewind(fp);
    int c;
    while ((c = std::fgetc(fp)) != EOF)
        std::fputc(c, out);
    // Closing flushes the buffered bytes, which must be on disk before hp_check opens the file by
    // name.
    std::fclose(out);
    std::fclose(fp);
    // The file's last topic is 5, so 5 is the highest default topic accepted and 6 is the first
    // refused.
    EXPECT_EQ(hp_check(lib.path().c_str(), "demo.help", "t", 5), 1);
    EXPECT_EQ(hp_check(lib.path().c_str(), "demo.help", "t", 6), 0);
    EXPECT_EQ(hp_errno, HP_ERR_TOO_FEW);
    EXPECT_EQ(hp_check(lib.path().c_str(), "no-such-help", "t", 2), 0);
    EXPECT_EQ(hp_errno, HP_ERR_NOT_FOUND);
}

// Within a record the short, full and end offsets sit at bytes 36, 40 and 44. With topics 0 to 3
// the records end at 3 + 92 * 4 = 371 and the 28 bytes of text end at 399; topic 1's own text runs
// from 378 to 385.
TEST(HelpReader, RecordsPointingOutsideTheFileAreRefused) {
    struct row {
        const char *what;
        void (*edit)(std::vector<unsigned char> &);
    };
    const row rows[] = {
        {"end past the file", [](std::vector<unsigned char> &b) { b[hp_record_offset(1) + 44] = 0xff; }},
        {"short after full",
         [](std::vector<unsigned char> &b) {
             b[hp_record_offset(1) + 36] = 0xff;
             b[hp_record_offset(1) + 37] = 0x7f;
         }},
        // Topic 1's short text starts inside the record of topic 2.
        {"short inside the records",
         [](std::vector<unsigned char> &b) {
             // 3 + 92 * 2 + 10 = 197 lies in topic 2's record, below the 371 where texts begin.
             // The offsets are still in ascending order, so only a check of the lower bound can
             // refuse them.
             hp_detail::put32(&b[hp_record_offset(1) + 36], 3 + 92 * 2 + 10);
         }},
        {"all inside the records",
         [](std::vector<unsigned char> &b) {
             // Three equal offsets are in order and describe empty texts, so here too it is their
             // position inside the record table that must be refused.
             for (int at : {36, 40, 44})
                 hp_detail::put32(&b[hp_record_offset(1) + at], 3);
         }},
    };
    for (auto &r : rows) {
        SCOPED_TRACE(r.what);
        std::FILE *fp = help_file(3, r.edit);
        // Attaching succeeds although topic 1 is bad, because a record's offsets are checked when
        // that record is read. Topic 2 therefore stays readable below.
        ASSERT_EQ(hp_attach_file(fp, 1), 1);
        hp_topic t{};
        EXPECT_EQ(hp_read_topic(1, &t), 0);
        EXPECT_EQ(hp_read_topic(2, &t), 1);
        std::fclose(fp);
    }
}

// Fills all 31 title bytes, leaving no terminator in the file. The reader must give up the last
// byte for one, so 30 characters remain.
TEST(HelpReader, TitleIsAlwaysEnded) {
    std::FILE *fp = help_file(2, [](std::vector<unsigned char> &b) {
        for (int i = 0; i < 31; ++i)
            b[hp_record_offset(1) + i] = 'x';
    });
    ASSERT_EQ(hp_attach_file(fp, 1), 1);
    hp_topic t{};
    ASSERT_EQ(hp_read_topic(1, &t), 1);
    EXPECT_EQ(std::string(t.title), std::string(30, 'x'));
    std::fclose(fp);
}

// Gives each test a file of topics 0 to 9 with default topic 4. The stack functions take no handle
// and share one stack across the process, so it is cleared both before and after each test.
class HelpStack : public ::testing::Test {
  protected:
    std::FILE *fp = nullptr;
    void SetUp() override {
        fp = help_file(9);
        ASSERT_EQ(hp_attach_file(fp, 4), 1);
        hp_clear();
    }
    void TearDown() override {
        hp_clear();
        std::fclose(fp);
    }
};

// A push returns the depth before it, or -1 when refused; a pop returns the topic removed, or -1
// on an empty stack.
TEST_F(HelpStack, PushesOnlyTopicsOfTheFile) {
    EXPECT_EQ(hp_current_topic(), 4); // the default topic on an empty stack
    EXPECT_EQ(hp_push_topic(0), -1);  // the index is never pushed
    EXPECT_EQ(hp_push_topic(10), -1);
    EXPECT_EQ(hp_push_topic(-3), -1);
    EXPECT_EQ(hp_depth(), 0);
    EXPECT_EQ(hp_push_topic(9), 0); // the depth before the push
    EXPECT_EQ(hp_push_topic(1), 1);
    EXPECT_EQ(hp_current_topic(), 1);
    EXPECT_EQ(hp_pop_topic(), 1);
    EXPECT_EQ(hp_pop_topic(), 9);
    EXPECT_EQ(hp_pop_topic(), -1);
    EXPECT_EQ(hp_depth(), 0);
}

TEST_F(HelpStack, HundredAndFirstPushIsRefused) {
    // The topics cycle through 1 to 9, so the hundredth push (i = 99) leaves 1 + 99 % 9 = 1 on
    // top. The refused push offers 2, so an overwritten top entry would show.
    for (int i = 0; i < HP_STACK_MAX; ++i)
        ASSERT_EQ(hp_push_topic(1 + i % 9), i);
    EXPECT_EQ(hp_push_topic(2), -1);
    EXPECT_EQ(hp_depth(), 100);
    EXPECT_EQ(hp_current_topic(), 1 + 99 % 9);
}

TEST_F(HelpStack, SetDepthOnlyLowersAndKeepsTheForwardHistory) {
    hp_push_topic(2);
    hp_push_topic(3);
    hp_push_topic(5);
    // Negative depths and depths above the current one are ignored, not clamped.
    hp_set_depth(-1);
    EXPECT_EQ(hp_depth(), 3);
    hp_set_depth(7);
    EXPECT_EQ(hp_depth(), 3);
    hp_set_depth(1);
    EXPECT_EQ(hp_depth(), 1);
    EXPECT_EQ(hp_current_topic(), 2);
    // Forward walks the kept entries back up.
    EXPECT_EQ(hp_stack_forward(), 1);
    EXPECT_EQ(hp_current_topic(), 3);
    EXPECT_EQ(hp_stack_forward(), 1);
    EXPECT_EQ(hp_current_topic(), 5);
    EXPECT_EQ(hp_stack_forward(), 0);
}

TEST_F(HelpStack, PushBelowTheHighWaterMarkEndsTheHistoryThere) {
    hp_push_topic(2);
    hp_push_topic(3);
    hp_push_topic(5);
    hp_set_depth(1);
    // At depth 1 the push overwrites the 3 above the 2 and makes 7 the newest entry, so the stack
    // is 2, 7 and the old 5 cannot be reached.
    EXPECT_EQ(hp_push_topic(7), 1);
    EXPECT_EQ(hp_stack_forward(), 0); // 5 is no longer ahead
    EXPECT_EQ(hp_stack_back(), 1);
    EXPECT_EQ(hp_current_topic(), 2);
    EXPECT_EQ(hp_stack_forward(), 1);
    EXPECT_EQ(hp_current_topic(), 7);
}

TEST_F(HelpStack, BackAndForwardSkipTheSameTopic) {
    hp_push_topic(2);
    hp_push_topic(6);
    hp_push_topic(6);
    hp_push_topic(6);
    // From 2, 6, 6, 6 at depth 4, one step back passes every 6 and stops at the 2, at depth 1.
    EXPECT_EQ(hp_stack_back(), 1);
    EXPECT_EQ(hp_current_topic(), 2);
    EXPECT_EQ(hp_depth(), 1);
    EXPECT_EQ(hp_stack_back(), 0); // at the bottom
    EXPECT_EQ(hp_depth(), 1);
    // Forward stops at the first entry with a different topic, the lowest 6 at depth 2, and does
    // not run on to the old top.
    EXPECT_EQ(hp_stack_forward(), 1);
    EXPECT_EQ(hp_current_topic(), 6);
    EXPECT_EQ(hp_depth(), 2);
}

TEST_F(HelpStack, SavedStackComesBackWhole) {
    hp_push_topic(2);
    hp_push_topic(3);
    // Leaves 3 ahead of the current depth, so the saved state has forward history to preserve. The
    // pushes of 8 and 9 then overwrite that entry, and only a restore of the entries as well as
    // the depth brings 3 back.
    hp_set_depth(1);
    hp_stack_state saved;
    hp_stack_save(&saved);
    hp_push_topic(8);
    hp_push_topic(9);
    hp_stack_restore(&saved);
    EXPECT_EQ(hp_depth(), 1);
    EXPECT_EQ(hp_current_topic(), 2);
    EXPECT_EQ(hp_stack_forward(), 1);
    EXPECT_EQ(hp_current_topic(), 3);
}

} // namespace

namespace {

// The demo fixture compiled by helpc and attached for reading.
class DemoHelp : public ::testing::Test {
  protected:
    TempDir dir;
    std::FILE *fp = nullptr;
    void SetUp() override {
        std::string out = dir.path() + "/demo";
        ASSERT_EQ(testsupport::compile_def("helpc", TESVAN_FIXTURES "/help/demo.help", out), 0);
        fp = std::fopen(out.c_str(), "rb");
        ASSERT_NE(fp, nullptr);
        ASSERT_EQ(hp_attach_file(fp, 2), 1);
    }
    void TearDown() override {
        // Google Test runs TearDown even after a fatal failure in SetUp, so the file may never
        // have been opened.
        if (fp)
            std::fclose(fp);
    }
};

bool contains(const char *text, const char *word) {
    return std::strstr(text, word) != nullptr;
}

// An entry of 0 is a heading, a positive one opens the group of that number, and a negative one is
// a topic with its sign changed: 2 leads to group 2 and -3 is topic 3. A group that does not exist
// comes back empty.
TEST_F(DemoHelp, IndexGroupsInFileOrder) {
    auto g1 = hp_index_group(1);
    ASSERT_EQ(g1.size(), 4u);
    EXPECT_EQ(g1[0].entry, 0);
    EXPECT_EQ(g1[0].title, "Demo topics");
    EXPECT_EQ(g1[1].entry, 2);
    EXPECT_EQ(g1[1].title, "Menus");
    EXPECT_EQ(g1[2].entry, -3);
    auto g2 = hp_index_group(2);
    ASSERT_EQ(g2.size(), 3u);
    EXPECT_EQ(g2[2].title, "Leaving a menu");
    EXPECT_TRUE(hp_index_group(3).empty());
}

TEST_F(DemoHelp, SearchFindsTitlesAndTextsAndSkipsAliases) {
    using v = std::vector<int>;
    // "tart" is in the titles and texts of 3 and of its alias 4.
    auto start = [](const char *s) { return contains(s, "tart"); };
    // The match is case-sensitive, so leaving out the first letter lets one word find both
    // "started" in the title and "Start" in the text.
    EXPECT_EQ(hp_search(HP_SEARCH_TITLES, start), (v{3}));
    EXPECT_EQ(hp_search(HP_SEARCH_TEXTS, start), (v{3}));
    // A word only in the full text of topic 5.
    auto marmalade = [](const char *s) { return contains(s, "marmalade"); };
    EXPECT_EQ(hp_search(HP_SEARCH_TITLES, marmalade), v{});
    EXPECT_EQ(hp_search(HP_SEARCH_TEXTS, marmalade), (v{5}));
    // "Report" is a title word of 8 and 9; "menu" is in texts of 2 and 7.
    auto report_or_menu = [](const char *s) { return contains(s, "Report") || contains(s, "menu"); };
    // The result joins title and text matches in ascending topic order, with each topic listed
    // once however often it matches.
    EXPECT_EQ(hp_search(HP_SEARCH_BOTH, report_or_menu), (v{2, 5, 7, 8, 9}));
    // Topics 0 and 1 are never searched.
    auto help = [](const char *s) { return contains(s, "help"); };
    EXPECT_EQ(hp_search(HP_SEARCH_TITLES, help), v{});
}

} // namespace
