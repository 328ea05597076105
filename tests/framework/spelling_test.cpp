// The spelling checker without a screen: the record protocol against the
// stand-in program (known and unknown words, suggestions, the user's word
// list), a program that is missing, not executable or dies, and the parsing
// of answers, words and the printed list.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "framework/messages.h"
#include "framework/print_pipes.h"
#include "framework/spelling.h"
#include "framework/strv.h"
#include "tests/support/fresh_process.h"
#include "tests/support/temp_dir.h"

namespace {

struct speller_dir : testsupport::TempDir {
    explicit speller_dir(bool install = true) : TempDir("spelling_test") {
        if (install) {
            EXPECT_EQ(symlink(TESVAN_TEST_PROGRAMS "/spell_ruvidar_fake", file("ruvidar").c_str()), 0);
        }
        write("dict", "the\nfox\nquikc:quick:quack\nmany:a1:a2:a3:a4:a5:a6:a7:a8:a9:a10\n");
        setenv("QVLIB", path().c_str(), 1);
        setenv("QVPATH", path().c_str(), 1);
        setenv("RUVIDAR_DICT", file("dict").c_str(), 1);
        setenv("RUVIDAR_WORDS", file("words").c_str(), 1);
    }
};

std::vector<std::string> list_of(char **words) {
    std::vector<std::string> out;
    for (char **p = words; p && *p; ++p)
        out.emplace_back(*p);
    return out;
}

TEST(SpellingProtocol, ChecksWordsAndKeepsTheUsersList) {
    if (testsupport::rerun_in_fresh_process())
        return;
    speller_dir dir;
    ASSERT_GT(spell_start(), 0);
    EXPECT_EQ(spell_start(), spell_state()); // started once per process

    spell_record rec;
    EXPECT_EQ(spell_check(&rec, "fox"), 1);
    EXPECT_EQ(rec.count, 0);

    EXPECT_EQ(spell_check(&rec, "quikc"), 0);
    EXPECT_EQ(rec.words, (std::vector<std::string>{"quick", "quack"}));
    EXPECT_EQ(rec.count, 2);
    EXPECT_EQ(rec.longest, 5);
    ASSERT_EQ(rec.items.size(), 3u);
    EXPECT_EQ(rec.items[2], nullptr);

    EXPECT_EQ(spell_check(&rec, "zebra"), 0); // unknown, nothing to offer
    EXPECT_EQ(rec.count, 0);

    EXPECT_EQ(spell_check(&rec, "many"), 0); // the ninth and tenth are dropped
    EXPECT_EQ(rec.count, 8);
    EXPECT_EQ(rec.words.back(), "a8");

    EXPECT_EQ(spell_add_word("zebra"), 0);
    EXPECT_EQ(spell_add_word("aardvark"), 0);
    EXPECT_EQ(spell_add_word("mongoose-long-word"), 0);
    EXPECT_EQ(spell_check(&rec, "zebra"), 1);

    int longest = -1;
    char **words = spell_word_list(&longest);
    ASSERT_NE(words, nullptr);
    EXPECT_EQ(list_of(words), (std::vector<std::string>{"aardvark", "mongoose-long-word", "zebra"}));
    EXPECT_EQ(longest, 18);
    strv_free(words);

    char zebra[] = "zebra", aardvark[] = "aardvark";
    char *gone[] = {zebra, aardvark, nullptr};
    EXPECT_EQ(spell_delete_words(gone), 0);
    EXPECT_EQ(spell_check(&rec, "zebra"), 0);
    words = spell_word_list(nullptr);
    EXPECT_EQ(list_of(words), (std::vector<std::string>{"mongoose-long-word"}));
    strv_free(words);
}

TEST(SpellingProtocol, LongWordListComesInManyRecords) {
    if (testsupport::rerun_in_fresh_process())
        return;
    speller_dir dir;
    std::ofstream out(dir.path() + "/words");
    std::vector<std::string> expect;
    for (int i = 0; i < 60; ++i) {
        char w[16];
        std::snprintf(w, sizeof w, "word%03d", 59 - i);
        out << w << "\n";
        expect.insert(expect.begin(), w);
    }
    out.close();
    char **words = spell_word_list(nullptr);
    EXPECT_EQ(list_of(words), expect);
    strv_free(words);
}

// The coprocess state is process-wide: each case is a test of its own.
void expect_unavailable() {
    EXPECT_EQ(spell_start(), -1);
    EXPECT_EQ(spell_state(), -1);
    spell_record rec;
    EXPECT_EQ(spell_check(&rec, "anything"), 1);
    EXPECT_EQ(spell_add_word("x"), -1);
    EXPECT_EQ(spell_word_list(nullptr), nullptr);
}

TEST(SpellingProtocol, MissingProgramIsUnavailable) {
    if (testsupport::rerun_in_fresh_process())
        return;
    speller_dir dir(false);
    expect_unavailable();
}

TEST(SpellingProtocol, NotExecutableProgramIsUnavailable) {
    if (testsupport::rerun_in_fresh_process())
        return;
    speller_dir dir(false);
    std::ofstream(dir.path() + "/ruvidar") << "#!/bin/sh\n";
    chmod((dir.path() + "/ruvidar").c_str(), 0644);
    expect_unavailable();
}

// A checker that ends without an answer: the word counts as known, and the
// checker is not asked again.
TEST(SpellingProtocol, DeadProgramBecomesUnavailable) {
    if (testsupport::rerun_in_fresh_process())
        return;
    speller_dir dir;
    spell_record rec;
    EXPECT_EQ(spell_check(&rec, "die"), 1);
    EXPECT_EQ(spell_state(), -1);
    EXPECT_EQ(spell_check(&rec, "quikc"), 1);
    EXPECT_EQ(spell_add_word("x"), -1);
}

// A checker that ends after an answer: the next request meets a closed pipe,
// which must not end the program.
TEST(SpellingProtocol, ClosedPipeDoesNotEndTheProgram) {
    if (testsupport::rerun_in_fresh_process())
        return;
    speller_dir dir;
    spell_record rec;
    EXPECT_EQ(spell_check(&rec, "quit"), 1); // answered, then gone
    EXPECT_GT(spell_state(), 0);
    EXPECT_EQ(spell_check(&rec, "quikc"), 1); // written to a closed pipe
    EXPECT_EQ(spell_state(), -1);
}

// The printout goes to the current printer in pages of its form length less
// two lines, each headed by the numbered page header.
TEST(SpellingProtocol, WordListPrintout) {
    if (testsupport::rerun_in_fresh_process())
        return;
    ASSERT_EQ(msg_load(TESVAN_FW_DIR "/libstrs"), 1);
    speller_dir dir;
    std::ofstream(dir.path() + "/words") << "h\ng\nf\ne\nd\nc\nb\na\n";
    std::ofstream(dir.path() + "/qvprint") << "#!/bin/sh\nprintf '%s\\n' \"$@\" >'" << dir.path()
                                           << "/args'\ncat >'" << dir.path() << "/printed'\n";
    chmod((dir.path() + "/qvprint").c_str(), 0755);
    ASSERT_EQ(mkdir((dir.path() + "/printers").c_str(), 0755), 0);
    std::ofstream(dir.path() + "/printers/laser") << "form_length=5\n";
    setenv("ZUBLIB", dir.path().c_str(), 1);
    prt_set_current("laser");
    prt_set_chosen(1);

    ASSERT_EQ(spell_print_list(), 0);
    EXPECT_EQ(dir.read("args"), "--\nlaser\n-\n");
    auto pair = [](const char *a, const char *b) { return std::string(a) + std::string(38, ' ') + b + "\n"; };
    EXPECT_EQ(dir.read("printed"), "Spelling word list\t\t\t\tPage 1\n\n" + pair("a", "b") + pair("c", "d") +
                                       pair("e", "f") + "Spelling word list\t\t\t\tPage 2\n\n" +
                                       pair("g", "h"));
}

TEST(SpellingParse, Answers) {
    struct {
        std::string record;
        bool unknown;
        std::vector<std::string> suggestions;
    } cases[] = {
        {"ok", false, {}},
        {"", false, {}},
        {"X", true, {}},
        {"X\n", true, {}},
        {"Xone:two\nthree", true, {"one", "two", "three"}},
        {"X::a\n\nb:", true, {"a", "b"}},
        {"X1:2:3:4:5:6:7:8:9:10\n", true, {"1", "2", "3", "4", "5", "6", "7", "8"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.record);
        std::vector<char> rec(spell_record_size, '\0');
        std::copy(c.record.begin(), c.record.end(), rec.begin());
        std::vector<std::string> got{"stale"};
        EXPECT_EQ(spell_parse_answer(rec.data(), rec.size(), got), c.unknown);
        EXPECT_EQ(got, c.suggestions);
    }
    // A record without an end of string stops at its size.
    std::string full(spell_record_size, 'a');
    full[0] = 'X';
    std::vector<std::string> got;
    EXPECT_TRUE(spell_parse_answer(full.data(), full.size(), got));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].size(), static_cast<size_t>(spell_record_size - 1));
}

TEST(SpellingParse, WordAtCursor) {
    std::string long_word(200, 'w');
    struct {
        std::string text;
        int cursor, start, length;
    } cases[] = {
        {"the quikc fox", 6, 4, 5},   // inside a word
        {"the quikc fox", 9, 4, 5},   // just after it
        {"the quikc fox", 4, 4, 5},   // on its first character
        {"the  fox", 4, -1, 0},       // on blanks
        {"don't_stop now", 2, 0, 10}, // quotes and underscores are word characters
        {"", 0, -1, 0},
        {"abc", 3, 0, 3},        // at the end of the text
        {long_word, 50, 0, 127}, // longest word taken
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.substr(0, 20) + " @" + std::to_string(c.cursor));
        int length = -1;
        EXPECT_EQ(spell_find_word(c.text.c_str(), c.cursor, &length), c.start);
        EXPECT_EQ(length, c.length);
    }
}

TEST(SpellingParse, PrintedListInTwoColumnsAndPages) {
    char a[] = "apple", b[] = "banana", c[] = "cherry", d[] = "date", e[] = "elder";
    char *words[] = {a, b, c, d, e, nullptr};
    std::vector<std::string> lines = spell_list_lines(words, 2, "Words page %d\n");
    std::vector<std::string> expect = {
        "Words page 1\n",
        std::string("apple") + std::string(34, ' ') + "banana\n",
        std::string("cherry") + std::string(33, ' ') + "date\n",
        "Words page 2\n",
        "elder\n",
    };
    EXPECT_EQ(lines, expect);
    // A header that does not take one number is printed as it is.
    lines = spell_list_lines(words, 10, "Bad %s header");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Bad %s header");
}

} // namespace
