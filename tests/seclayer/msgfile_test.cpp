// The keyed message reader: every damaged file is refused with its own text
// (checked against an image built here, independently of the compiler),
// lazily read texts come from the file at each first use, and the chain and
// the reference counts behave as the screens rely on.
#include "seclayer/msgfile.h"
#include "seclayer/msgfile_format.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/seclayer/message_text.h"
#include "tests/support/compile_def.h"
#include "tests/support/temp_dir.h"

using testsupport::TempDir;

namespace {

// The reference check-sum, written out the long way.
uint32_t reference_sum(const std::string &bytes) {
    // Each step rotates the sum right by one, adds the byte as a signed value and clears bit 0.
    // For "AB": 0 + 65 = 65, cleared to 64; rotated to 32, + 66 = 98.
    uint32_t v = 0;
    for (unsigned char c : bytes) {
        v = (v >> 1) | ((v & 1u) << 31);
        // Spelled out instead of cast to char, whose signedness depends on the platform: 0xe9 is
        // 233 and becomes -23.
        int32_t add = c < 128 ? c : static_cast<int32_t>(c) - 256;
        // The addition is done in 64 bits and then cut to 32, so a negative byte wraps modulo 2^32
        // without signed overflow: 0 - 128 gives 0xffffff80.
        v = static_cast<uint32_t>(static_cast<int64_t>(v) + add);
        v &= 0xfffffffeu;
    }
    return v;
}

// Least significant byte first, whatever the host's own order: 258 becomes 02 01 00 00.
std::string word(uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i)
        s[i] = static_cast<char>((v >> (8 * i)) & 0xff);
    return s;
}

// A message file image, field by field, so a test can damage any one field.
struct image {
    uint32_t magic = mffmt::magic;
    std::vector<std::string> names = {"a,x,kvf", "b,x,kvf"};
    std::vector<std::string> texts = {"first", "second"};
    // One entry for each name, counted from 1: the value v picks texts[v - 1]. Both 0 and M + 1
    // are therefore out of range.
    std::vector<uint32_t> index = {1, 2};
    std::vector<uint32_t> name_lens, text_lens, offsets; // empty: computed
    std::string strings;                                 // empty: the texts with their NULs
    // These change only the counts written in the header. The tables keep their real sizes, so the
    // header can be made to contradict what follows it.
    long n = -1, m = -1;                                 // -1: the counts
    bool bad_index_sum = false, bad_string_sum = false;

    // Writes magic, N, M, the name lengths, the names, the index, the text lengths, the offsets
    // and the index sum, then the texts and their own sum. Tables that a test has set are written
    // as they are, even when they contradict the names or texts, and the others are computed.
    std::string bytes() const {
        // Working on copies leaves the image unchanged, so a table computed here does not become a
        // fixed one for a later call.
        auto nl = name_lens, tl = text_lens, off = offsets;
        if (nl.empty())
            for (auto &s : names)
                nl.push_back(static_cast<uint32_t>(s.size() + 1));
        if (tl.empty())
            for (auto &s : texts)
                tl.push_back(static_cast<uint32_t>(s.size() + 1));
        size_t name_bytes = 0;
        for (auto &s : names)
            name_bytes += s.size() + 1;
        if (off.empty()) {
            // The 16 bytes are the three header words and the index sum. Each name adds a length
            // and an index entry, each text a length and an offset. The default image gives 16 +
            // 16 + 16 + 16 = 64, so its texts start at 64 and 70.
            uint32_t at = static_cast<uint32_t>(16 + 8 * names.size() + name_bytes + 8 * texts.size());
            for (auto &s : texts) {
                off.push_back(at);
                at += static_cast<uint32_t>(s.size() + 1);
            }
        }
        std::string out = word(magic) + word(n < 0 ? names.size() : n) + word(m < 0 ? texts.size() : m);
        for (auto v : nl)
            out += word(v);
        for (auto &s : names)
            out += s + '\0';
        for (auto v : index)
            out += word(v);
        for (auto v : tl)
            out += word(v);
        for (auto v : off)
            out += word(v);
        // The sum covers everything from the magic up to here, with any damaged field included. A
        // bad field thus still carries a matching sum, and its own check has to refuse it. Bit 0
        // of a sum is always clear, so the deliberate damage flips bit 1.
        out += word(reference_sum(out) ^ (bad_index_sum ? 2 : 0));
        std::string block = strings;
        if (block.empty())
            for (auto &s : texts)
                block += s + '\0';
        // The second sum starts again from 0 and covers the texts alone, so either sum can be
        // broken without touching the other.
        return out + block + word(reference_sum(block) ^ (bad_string_sum ? 2 : 0));
    }
};

// MF_UNCHAINED is always added, so an image that does load stays out of the chain that other tests
// search. The result is a std::string, which keeps its own copy of the error text for the caller
// to compare.
std::string load_error(const std::string &bytes, int flags) {
    TempDir d;
    msgfile *f = mf_load(d.write("m", bytes).c_str(), flags | MF_UNCHAINED);
    return f ? "loaded" : mf_error();
}

} // namespace

// The texts stay in source order while the names are sorted, and the index joins the two: a,x,kvf
// is the first name and points to message 2, "first". The comparison is byte for byte, so any
// change in the compiler's layout must be matched in image::bytes().
TEST(MessageReader, CompilerWritesTheReferenceLayout) {
    TempDir d;
    std::string src = d.write("m.src", "b,x,kvf\tsecond\na,x,kvf\tfirst\n");
    std::string out = d.file("m"), err;
    ASSERT_EQ(testsupport::compile_def("msgc", src, out, &err), 0) << err;
    image ref;
    ref.texts = {"second", "first"};
    ref.index = {2, 1};
    EXPECT_EQ(d.read("m"), ref.bytes());
}

TEST(MessageReader, ChecksumCountsHighBytesAsNegative) {
    // The samples take in the empty string, which must leave the start value 0, mixed plain and
    // high bytes, and a long run of high bytes whose negative additions keep wrapping.
    const std::string samples[] = {"", "A", "abc", "\x80", "caf\xe9 \xff\x7f", std::string(1000, '\xc3')};
    for (auto &s : samples)
        EXPECT_EQ(mf_checksum(0, s.data(), s.size()), reference_sum(s)) << s.size();
    // One byte of 0x80 adds -128: below what 0x00 gives.
    EXPECT_EQ(mf_checksum(0, "\x80", 1), 0xffffff80u);
}

// One name and one text is the lower limit, because an N or M of 0 is refused as inconsistent.
TEST(MessageReader, SmallestFileLoadsInBothModes) {
    image one;
    one.names = {"k,r,m"};
    one.texts = {"t"};
    one.index = {1};
    for (int flags : {0, MF_PRELOAD}) {
        TempDir d;
        msgfile *f = mf_load(d.write("m", one.bytes()).c_str(), flags | MF_UNCHAINED);
        ASSERT_NE(f, nullptr) << mf_error();
        EXPECT_EQ(message_text(f, "k,r,m"), "t");
    }
}

TEST(MessageReader, DamagedFilesAreRefusedWithTheirReason) {
    const std::string good = image().bytes();
    // Offsets in the default image: names lengths at 12, names at 20 (16
    // bytes), index at 36, lengths at 44, offsets at 52, sum at 60, texts at 64.
    struct damage {
        const char *what;
        std::function<std::string()> bytes;
        // A null preload means that both modes give the same answer. Only a fault that shows when
        // the texts themselves are looked at differs between them.
        const char *lazy, *preload;
    };
    // The inner lambda must capture by value: n is a parameter that is gone by the time the case
    // is run.
    auto cut = [&](size_t n) { return [=] { return good.substr(0, n); }; };
    // Every call starts from a fresh default image, so the damage of one case cannot reach
    // another.
    auto with = [](std::function<void(image &)> f) {
        return [=] {
            image i;
            f(i);
            return i.bytes();
        };
    };
    // Most cuts end inside a field rather than at its edge, so a partly read value is tested too:
    // cut(6) leaves two of the four bytes of N. The whole image is 81 bytes: 64 up to the texts,
    // 13 of texts and 4 of sum.
    const damage cases[] = {
        {"empty", cut(0), "Invalid or missing magic number", nullptr},
        {"magic", with([](image &i) { i.magic = 0x0D130774; }), "Invalid or missing magic number", nullptr},
        {"no N", cut(6), "File corrupted - missing number of names", nullptr},
        {"no M", cut(10), "File corrupted - missing number of messages", nullptr},
        {"N 0", with([](image &i) { i.n = 0; }), "File corrupted - inconsistent number of messages", nullptr},
        {"M 0", with([](image &i) { i.m = 0; }), "File corrupted - inconsistent number of messages", nullptr},
        {"M > N", with([](image &i) { i.m = 3; }), "File corrupted - inconsistent number of messages",
         nullptr},
        {"huge N", with([](image &i) {
             // With M at 1 the counts agree with each other, so the refusal has to come from the
             // name length table, which is far too short for N.
             i.n = 0x7fffffff;
             i.m = 1;
         }),
         "File corrupted - missing name length table", nullptr},
        {"name lengths cut", cut(14), "File corrupted - missing name length table", nullptr},
        {"zero name", with([](image &i) {
             i.name_lens = {0, 8};
         }),
         "File corrupted - zero length name", nullptr},
        {"names cut", cut(30), "File corrupted - missing name list", nullptr},
        {"name NUL", with([](image &i) {
             // The lengths still add up to the real 16 bytes, so the name list is read whole and
             // only the place of the first NUL is wrong.
             i.name_lens = {7, 9};
         }),
         "File corrupted - bad name length", nullptr},
        {"index cut", cut(40), "File corrupted - missing index table", nullptr},
        {"index 0", with([](image &i) {
             i.index = {0, 1};
         }),
         "File corrupted - invalid message index", nullptr},
        {"index M+1", with([](image &i) {
             i.index = {1, 3};
         }),
         "File corrupted - invalid message index", nullptr},
        {"lengths cut", cut(46), "File corrupted - missing message length", nullptr},
        {"zero text", with([](image &i) {
             i.text_lens = {0, 7};
         }),
         "File corrupted - zero length string", nullptr},
        {"offsets cut", cut(56), "File corrupted - missing message seek position", nullptr},
        {"index sum", with([](image &i) { i.bad_index_sum = true; }), "Invalid or missing index check-sum",
         nullptr},
        {"index sum cut", cut(62), "Invalid or missing index check-sum", nullptr},
        {"offset before texts", with([](image &i) {
             // Offset 20 lies inside the file but among the names, before the first text at 64.
             i.offsets = {20, 70};
         }),
         "File corrupted - bad string length", nullptr},
        {"offset past texts", with([](image &i) {
             // The second text is 7 bytes long, so from 71 it would end at 78, one byte past the
             // end of the texts at 77.
             i.offsets = {64, 71};
         }),
         "File corrupted - bad string length", nullptr},
        {"texts cut", cut(66), "File corrupted - missing some messages", nullptr},
        {"text NUL", with([](image &i) { i.strings = std::string("firstXsecond\0", 13); }), "loaded",
         "File corrupted - bad string length"},
        {"string sum", with([](image &i) { i.bad_string_sum = true; }), "Invalid or missing string check-sum",
         nullptr},
        {"string sum cut", cut(good.size() - 2), "Invalid or missing string check-sum", nullptr},
    };
    // The bytes are built once and loaded in both modes, so the two answers are about the same
    // file.
    for (auto &c : cases) {
        std::string bytes = c.bytes();
        EXPECT_EQ(load_error(bytes, 0), c.lazy) << c.what;
        EXPECT_EQ(load_error(bytes, MF_PRELOAD), c.preload ? c.preload : c.lazy) << c.what;
    }
    // The undamaged image must load, or the refusals above would prove nothing about the damage.
    EXPECT_EQ(load_error(good, 0), "loaded");
    TempDir d;
    EXPECT_EQ(mf_load(d.file("absent").c_str(), 0), nullptr);
    EXPECT_STREQ(mf_error(), "Cannot open file");
}

TEST(MessageReader, LazyTextsAreReadAtEachFirstUseAndChecked) {
    image i;
    i.strings = std::string("firstXsecond\0", 13); // the sums pass, the first text has no NUL
    TempDir d;
    std::string path = d.write("m", i.bytes());
    msgfile *f = mf_load(path.c_str(), MF_UNCHAINED);
    ASSERT_NE(f, nullptr) << mf_error();
    // Loading succeeded because both sums match. The missing NUL is found when this one text is
    // read, and the failure does not spoil the other message.
    EXPECT_EQ(mf_get(f, "a,x,kvf"), nullptr);
    EXPECT_STREQ(mf_error(), "File corrupted - bad string length");

    mf_msg *m = mf_get(f, "b,x,kvf");
    ASSERT_NE(m, nullptr);
    EXPECT_STREQ(m->text, "second");
    // mf_hold adds a reference to the record it is given and hands the record back. With the one
    // from mf_get that makes 2, so two releases follow.
    EXPECT_EQ(mf_hold(m)->refcount, 2);
    EXPECT_EQ(mf_release(m), 1);
    EXPECT_EQ(mf_release(m), 0);
    // The last release drops the text but not the record, which belongs to the file, so m may
    // still be looked at here.
    EXPECT_EQ(m->text, nullptr);
    // The released text comes from the file again, at its offset.
    std::string bytes = d.read("m");
    // The replacement has the same length, so the offsets and lengths stay right. The stored sum
    // is not updated, and the lookup still succeeds: the sums are checked at load, not at each
    // read.
    bytes.replace(bytes.find("second"), 6, "SECOND");
    d.write("m", bytes);
    EXPECT_EQ(message_text(f, "b,x,kvf"), "SECOND");
    EXPECT_EQ(mf_release(nullptr), 0);
}

// Both chained files define a,x,kvf, and each has one key the other lacks. That tells apart the
// three cases: the newer file wins, the older is reached for what the newer lacks, and a named
// file does not fall back to the chain.
TEST(MessageReader, ChainSearchesNewestFirstAndNamedFilesAlone) {
    TempDir d;
    image older, newer, unsorted;
    older.texts = {"old a", "old b"};
    newer.names = {"a,x,kvf", "c,x,kvf"};
    newer.texts = {"new a", "new c"};
    unsorted.names = {"z,x,kvf", "y,x,kvf"};
    msgfile *o = mf_load(d.write("o", older.bytes()).c_str(), 0);
    msgfile *n = mf_load(d.write("n", newer.bytes()).c_str(), MF_PRELOAD);
    msgfile *u = mf_load(d.write("u", unsorted.bytes()).c_str(), MF_UNCHAINED);
    ASSERT_TRUE(o && n && u);
    EXPECT_EQ(message_text(nullptr, "a,x,kvf"), "new a");
    EXPECT_EQ(message_text(nullptr, "b,x,kvf"), "old b");
    EXPECT_EQ(message_text(o, "a,x,kvf"), "old a");
    EXPECT_EQ(message_text(o, "c,x,kvf"), "<Message not found>");
    // An unchained file is reached only by name; a name out of order there
    // is missed by the binary search.
    EXPECT_EQ(message_text(nullptr, "z,x,kvf"), "<Message not found>");
    EXPECT_EQ(message_text(u, "z,x,kvf"), "<Message not found>");
    // A preloaded text stays through every release.
    mf_msg *m = mf_get(n, "c,x,kvf");
    // Compare the lazy file, where the same release to 0 takes the text away.
    EXPECT_EQ(mf_release(m), 0);
    EXPECT_STREQ(m->text, "new c");
}

TEST(MessageReader, MissingKeysGiveRecordsThatFreeThemselves) {
    TempDir d;
    msgfile *f = mf_load(d.write("m", image().bytes()).c_str(), MF_UNCHAINED);
    ASSERT_NE(f, nullptr);
    // mf_fetch does not return null for a missing key but makes a record whose text names the key.
    // Both flags are set, so the last release frees text and record, and m must not be used after
    // it.
    mf_msg *m = mf_fetch(f, "gone,x,kvf");
    ASSERT_NE(m, nullptr);
    EXPECT_STREQ(m->text, "Message not found: gone,x,kvf");
    EXPECT_EQ(m->flags, MF_TEXT_OWNED | MF_RECORD_OWNED);
    EXPECT_EQ(mf_release(m), 0); // the sanitizer sees a leak or a double free
    mf_msg *def = mf_get_default(f, "gone,x,kvf", "fallback");
    EXPECT_STREQ(def->text, "fallback");
    EXPECT_EQ(def->flags, MF_RECORD_OWNED);
    mf_release(def);

    mftab rows[] = {{"a,x,kvf", f}, {"gone,x,kvf", f}};
    // The result is the number of rows whose message was not found. Such a row still gets a
    // record, so its text can be shown like the others.
    EXPECT_EQ(mftab_load(rows, 2), 1);
    EXPECT_STREQ(mftab_text(rows[0]), "first");
    EXPECT_STREQ(mftab_text(rows[1]), "Message not found: gone,x,kvf");
    mf_msg *cached = rows[0].msg;
    EXPECT_EQ(mftab_load(rows, 2), 0); // again: one more reference each, nothing looked up
    EXPECT_EQ(rows[0].msg, cached);
    EXPECT_EQ(cached->refcount, 2);
    // Two loads took two references for each row, so two releases are needed. After the second the
    // row pointers are null.
    EXPECT_EQ(mftab_release(rows, 2), 1);
    EXPECT_EQ(mftab_release(rows, 2), 0);
    EXPECT_EQ(rows[0].msg, nullptr);
    EXPECT_EQ(rows[1].msg, nullptr);
}

TEST(MessageReaderDeathTest, VersionAndStandardMessagesEndTheRun) {
    TempDir d;
    image v;
    // The names are in byte order, capitals before small letters, because the binary search would
    // miss them otherwise.
    v.names = {"NONE,*,kvf", "version,*,kvf"};
    v.texts = {"(none)", "@(#) 2"};
    std::string path = d.write("v", v.bytes());
    msgfile *f = mf_load(path.c_str(), MF_UNCHAINED);
    ASSERT_NE(f, nullptr);
    mf_check_version(f, path.c_str(), "KVF", "version,*,kvf", "@(#) 2"); // matches: returns
    // EXPECT_EXIT runs the call in a child process, so the exit with status 3 does not end the
    // tests. The pattern is a regular expression matched against standard error, hence the escaped
    // parentheses.
    EXPECT_EXIT(mf_check_version(f, "the/path", "KVF", "version,*,kvf", "@(#) 1"), testing::ExitedWithCode(3),
                "^Wrong KVF message file loaded: the/path\nWanted version: @\\(#\\) 1\nLoaded version: "
                "@\\(#\\) 2\n$");
    // The file has no message under this key, so the loaded version is reported as unknown and the
    // run ends just as for a wrong one.
    EXPECT_EXIT(mf_check_version(f, "p", "KVF", "version,*,wem", "@(#) 1"), testing::ExitedWithCode(3),
                "Loaded version: \\(unknown\\)\n$");

    const char *none = nullptr, *warning = nullptr, *error = nullptr;
    const stdmsg present[] = {{"NONE,*,kvf", &none}};
    // Each row gives a key and the address of the pointer to fill in. With every row found the
    // call returns normally.
    mf_load_standard(f, "p", "KVF", present, 1);
    EXPECT_STREQ(none, "(none)");
    // NONE is present and must not be reported. The other two must both be listed before the exit,
    // so one run shows everything that is missing.
    const stdmsg rows[] = {{"NONE,*,kvf", &none}, {"WARNING,*,kvf", &warning}, {"ERROR,*,kvf", &error}};
    EXPECT_EXIT(
        mf_load_standard(f, "the/path", "KVF", rows, 3), testing::ExitedWithCode(3),
        "^Missing standard KVF message: WARNING,\\*,kvf\nMissing standard KVF message: ERROR,\\*,kvf\n"
        "2 standard KVF message\\(s\\) missing: the/path\n$");
}
