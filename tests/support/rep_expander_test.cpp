// The repetition control is written out as its characters, whole or split
// anywhere between reads, and everything else passes through unchanged.
#include "tests/support/rep_expander.h"

#include <gtest/gtest.h>

using testsupport::rep_expander;

// Feeds each input twice, to a fresh expander each time, and expects the same output both ways. In
// the border run, one q and a count of 5 give six. The huge count is cut to its first five digits,
// 99999, and then to 4096, which with the z already printed makes 4097.
TEST(RepExpander, ExpandsRepetitionsAndPassesEverythingElse) {
    struct {
        const char *name;
        std::string in, out;
    } cases[] = {
        {"border run", "\x1b(0lq\x1b[5bk", "\x1b(0lqqqqqqk"},
        {"count omitted", "ab\x1b[b", "abb"},
        {"multi-byte character", "\xe2\x94\x80\x1b[2b|", "\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80|"},
        {"other controls untouched", "x\x1b[2;5H\x1b[?7l\x1b[K", "x\x1b[2;5H\x1b[?7l\x1b[K"},
        {"private or odd parameters untouched", "x\x1b[?3b\x1b[1;2b", "x\x1b[?3b\x1b[1;2b"},
        {"nothing to repeat", "\x1b[3b", "\x1b[3b"},
        {"huge count is cut", "z\x1b[99999999b", std::string(4097, 'z')},
        {"title text is not read as controls", "q\x1b]0;[9b\x07\x1b[1b", "q\x1b]0;[9b\x07q"},
        {"string ended by ESC backslash", "q\x1b]2;t\x1b\\\x1b[1b", "q\x1b]2;t\x1b\\q"},
    };
    for (const auto &c : cases) {
        rep_expander whole;
        EXPECT_EQ(whole.feed(c.in.data(), c.in.size()), c.out) << c.name;
        rep_expander bytes;
        std::string got;
        // Single bytes split every sequence at every point, so this fails if any state is lost
        // between calls.
        for (char ch : c.in)
            got += bytes.feed(&ch, 1);
        EXPECT_EQ(got, c.out) << c.name << " fed a byte at a time";
    }
}
