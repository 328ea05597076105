// The help compiler: a source compiled by tools/helpc and read back through
// the framework's help reader, and every authoring mistake that the reader
// would trip over refused with its line and no output written.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "framework/help.h"
#include "tests/support/compile_def.h"
#include "tests/support/temp_dir.h"

namespace {

using testsupport::TempDir;

// Runs the help compiler on fixture and inline sources and judges it from outside, by its exit
// status, its error text and its output file. For sources that should compile, the output is
// opened and handed to hp_attach_file, after which topics and text lines are read back from that
// attached file, so attaching must come before the other hp_ calls. For sources that should be
// refused, a table of cases pairs each source with part of the expected error line, and the output
// file must not exist afterwards.
struct run_result {
    int status;
    std::string err;
};

// Runs helpc SOURCE OUTPUT and collects its standard error.
run_result run_helpc(const std::string &src, const std::string &out) {
    run_result r;
    r.status = testsupport::compile_def("helpc", src, out, &r.err);
    return r;
}

bool exists(const std::string &p) {
    return access(p.c_str(), F_OK) == 0;
}

// Reads from whichever file was attached last, so the caller must have attached one. The offsets
// come from a topic record; a failed read marks the test failed but still returns the lines
// collected.
std::vector<std::string> text_of(uint32_t from, uint32_t to) {
    std::vector<std::string> lines;
    EXPECT_TRUE(hp_read_lines(from, to, &lines));
    return lines;
}

TEST(Helpc, FixtureRoundTripsThroughTheReader) {
    TempDir d;
    std::string out = d.path() + "/demo";
    auto r = run_helpc(std::string(TESVAN_FIXTURES) + "/help/demo.help", out);
    ASSERT_EQ(r.status, 0) << r.err;

    // The count is big-endian: N = 9 is the bytes 0, 9 after the magic.
    std::ifstream raw(out, std::ios::binary);
    // Zeroed so that a missing or short file fails the comparisons below instead of comparing
    // indeterminate bytes.
    unsigned char hdr[3] = {};
    raw.read(reinterpret_cast<char *>(hdr), 3);
    EXPECT_EQ(hdr[0], 31);
    EXPECT_EQ(hdr[1], 0);
    EXPECT_EQ(hdr[2], 9);

    std::FILE *fp = std::fopen(out.c_str(), "rb");
    ASSERT_NE(fp, nullptr);
    ASSERT_EQ(hp_attach_file(fp, 2), 1);
    // The count is the number of the last topic, not how many there are: topics 0 to 9 give 9, and
    // reading topic 10 fails below.
    EXPECT_EQ(hp_topic_count(), 9);

    hp_topic t{};
    ASSERT_EQ(hp_read_topic(2, &t), 1);
    EXPECT_STREQ(t.title, "Demo main menu");
    EXPECT_EQ(t.kind, 0);
    EXPECT_EQ(t.height, 2); // measured from the short text
    // The longest short-text line, "Choose an item with its letter.", has 31 characters.
    EXPECT_EQ(t.width, 31);
    EXPECT_EQ(hp_related_count(t), 2);
    EXPECT_EQ(t.related[0], 3);
    EXPECT_EQ(t.related[1], 5);
    // The short text ends where the full text begins, so full_off closes the first range and opens
    // the second.
    EXPECT_EQ(text_of(t.short_off, t.full_off),
              (std::vector<std::string>{"The demo main menu.", "Choose an item with its letter."}));
    EXPECT_EQ(text_of(t.full_off, t.end_off),
              (std::vector<std::string>{"The demo main menu lists the demo items.",
                                        "Each item runs one small task."}));

    // A topic without a full text: the full offset is the end.
    ASSERT_EQ(hp_read_topic(3, &t), 1);
    EXPECT_EQ(t.full_off, t.end_off);
    EXPECT_LT(t.short_off, t.full_off);

    // No related topics: -1 first.
    ASSERT_EQ(hp_read_topic(6, &t), 1);
    EXPECT_EQ(t.related[0], -1);
    EXPECT_EQ(hp_related_count(t), 0);

    // Kinds, and the links they follow.
    int shown = 0;
    ASSERT_EQ(hp_load_topic(4, 0, &t, &shown), 1); // an alias always shows its link
    // The last argument receives the number of the topic really shown, so asking for 4 reports 3
    // and fills t with topic 3's title.
    EXPECT_EQ(shown, 3);
    EXPECT_STREQ(t.title, "Getting started");
    ASSERT_EQ(hp_load_topic(8, 0, &t, &shown), 1); // kind 2 only in the full screen
    EXPECT_EQ(shown, 8);
    EXPECT_EQ(t.kind, 2);
    ASSERT_EQ(hp_load_topic(8, 1, &t, &shown), 1);
    EXPECT_EQ(shown, 9);
    ASSERT_EQ(hp_read_topic(7, &t), 1);
    EXPECT_EQ(t.kind, 3);

    // The index text.
    ASSERT_EQ(hp_read_topic(0, &t), 1);
    // Reading from short_off to end_off takes the short and full texts together, since they lie
    // next to each other in the file.
    auto index = text_of(t.short_off, t.end_off);
    ASSERT_EQ(index.size(), 7u);
    EXPECT_EQ(index[1], "1 2 Menus");

    EXPECT_EQ(hp_read_topic(10, &t), 0);
    EXPECT_EQ(hp_read_topic(-1, &t), 0);
    std::fclose(fp);
}

TEST(Helpc, TextLinesKeepAtSignsAndSizeCanBeGiven) {
    TempDir d;
    std::string src =
        d.write("t.help", "@topic 0 Index\n@short\n1 -1 Help\n"
                          "@topic 1 Help\n@size 5 50\n@short\n@@ at the start\nbold@@\nBBBB\n\n\n");
    std::string out = d.path() + "/t";
    auto r = run_helpc(src, out);
    ASSERT_EQ(r.status, 0) << r.err;
    std::FILE *fp = std::fopen(out.c_str(), "rb");
    ASSERT_EQ(hp_attach_file(fp, 1), 1);
    hp_topic t{};
    ASSERT_EQ(hp_read_topic(1, &t), 1);
    // The given size wins over measuring. Measured, this text would be 2 rows by 14 columns,
    // because "BBBB" only holds the attributes of "bold@@" and takes no row.
    EXPECT_EQ(t.height, 5);
    EXPECT_EQ(t.width, 50);
    // Trailing blank lines are dropped; "@@" at the start stands for "@".
    EXPECT_EQ(text_of(t.short_off, t.end_off),
              (std::vector<std::string>{"@ at the start", "bold@@", "BBBB"}));
    std::fclose(fp);
}

struct refusal {
    std::string what;
    std::string source;
    std::string message; // part of the error line expected
};

const std::string good_index = "@topic 0 Index\n@short\n1 -1 Help\n@topic 1 Help\n@short\nx\n";

TEST(Helpc, RefusesWhatTheReaderWouldTripOver) {
    // One more than the 22 allowed, each naming topic 1, which exists, so only the count is wrong.
    std::string related23 = "@related";
    for (int i = 0; i < 23; ++i)
        related23 += " 1";
    // In index lines the sign of the second number decides the check: -7 must name an existing
    // topic 7, while 3 must name an existing group 3.
    const refusal cases[] = {
        {"long title", "@topic 0 Index\n@short\n1 -1 Help\n@topic 1 A title of thirty-one characters\n",
         "t.help:4: title longer than 30 characters"},
        {"23 related", std::string("@topic 0 Index\n@short\n1 -1 Help\n@topic 1 Help\n") + related23 + "\n",
         "t.help:5: more than 22 related topics"},
        {"related missing", good_index + "@topic 2 Two\n@related 9\n",
         "t.help:8: related topic 9 does not exist"},
        {"related zero", good_index + "@topic 2 Two\n@related 0\n", "related topics are numbered from 1"},
        {"below minimum", "@minimum 5\n" + good_index, "fewer than the minimum 5"},
        {"gap", good_index + "@topic 3 Three\n", "topic 2 is missing"},
        {"twice", good_index + "@topic 1 Again\n", "topic 1 written twice"},
        {"no help on help", "@topic 0 Index\n@short\n1 0 Heading\n", "topics 0 (the index) and 1"},
        {"alias without link", good_index + "@topic 2 Alias\n@kind 4\n", "needs a linked topic"},
        {"bad index line", "@topic 0 Index\n@short\n1 Help\n@topic 1 Help\n", "t.help:3: index line is not"},
        {"index names no topic", "@topic 0 Index\n@short\n1 -7 Help\n@topic 1 Help\n", "names topic 7"},
        {"index opens no group", "@topic 0 Index\n@short\n1 3 More\n@topic 1 Help\n", "opens group 3"},
        {"index groups descend", "@topic 0 Index\n@short\n2 -1 Help\n1 -1 Help\n@topic 1 Help\n",
         "ascending order"},
        {"text outside", "@topic 0 Index\nstray\n", "t.help:2: text outside @short or @full"},
        {"unknown directive", good_index + "@colour red\n", "unknown directive @colour"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TempDir d;
        std::string out = d.path() + "/out";
        auto r = run_helpc(d.write("t.help", c.source), out);
        EXPECT_EQ(r.status, 1);
        // A substring search, because the message follows the temporary path and one source may
        // earn several errors: an index without topic 1 also falls below the default minimum.
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_FALSE(exists(out));
    }
}

} // namespace
