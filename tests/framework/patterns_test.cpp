// Search patterns fold case unless they use regular-expression characters;
// escapes decode in place.
#include "framework/patterns.h"

#include <gtest/gtest.h>

#include <string>

TEST(Patterns, CaseFoldingAndTheSpecialCharacters) {
    struct {
        const char *pattern, *text;
        bool matches;
        // Both count characters from the beginning of text. In rows with matches false they are
        // fillers and are not compared.
        int start, length;
    } cases[] = {
        {"abc", "xxABCxx", true, 2, 3},
        {"abc", "aBc", true, 0, 3},
        {"a.c", "abc", true, 0, 3},
        {"a.c", "ABC", false, 0, 0}, // a period: matched exactly
        {"^ab", "abab", true, 0, 2},
        {"ab$", "abAB", false, 0, 0}, // "$": no folding
        {"b+", "abbbc", true, 1, 3},
        {"[xy]z", "YZ yz", true, 3, 2},
        {"(q)", "Q q", true, 2, 1},
        {"x{2}", "xxx", true, 0, 2},
        {"a?b", "A?B", true, 0, 3},   // "?" is a plain character
        {"a|b", "xA|Bx", true, 1, 3}, // and so is "|"
        {"nothing", "something else", false, 0, 0},
    };
    for (auto &c : cases) {
        pat_pattern *re = pat_compile(c.pattern);
        ASSERT_NE(re, nullptr) << c.pattern;
        const char *end = pat_match(re, c.text);
        EXPECT_EQ(end != nullptr, c.matches) << c.pattern << " on " << c.text;
        if (end && c.matches) {
            // These two calls take no pattern, so they tell of the latest pat_match and have to be
            // read before the next one.
            EXPECT_EQ(pat_match_start(), c.start) << c.pattern;
            EXPECT_EQ(pat_match_length(), c.length) << c.pattern;
            // The end is one past the match: "abc" on "xxABCxx" gives text + 5. The pointers
            // themselves are compared, so a result pointing into a folded copy would fail.
            EXPECT_EQ(end, c.text + c.start + c.length) << "points into the caller's text";
        }
        pat_free(re);
    }
}

TEST(Patterns, BadPatternsAndLongTexts) {
    // An unclosed bracket, an unclosed group and a null pattern all give nullptr, so there is
    // nothing to free.
    EXPECT_EQ(pat_compile("a[b"), nullptr);
    EXPECT_EQ(pat_compile("(x"), nullptr);
    EXPECT_EQ(pat_compile(nullptr), nullptr);
    // Folding works beyond 399 characters, where copies used to be cut.
    std::string text(1000, 'x');
    text += "NEEDLE";
    pat_pattern *re = pat_compile("needle");
    EXPECT_NE(pat_match(re, text.c_str()), nullptr);
    EXPECT_EQ(pat_match_start(), 1000);
    pat_free(re);
}

// An unknown escape vanishes with its letter and a lone backslash at the end is dropped: x\zy\nz
// becomes x, y, a newline, z.
TEST(Escapes, DecodeInPlace) {
    struct {
        const char *in, *out;
    } cases[] = {
        {"plain", "plain"},     {"a\\tb", "a\tb"},        {"\\q gone", " gone"},
        {"end\\", "end"},       {"\\\"\\'\\\\", "\"'\\"}, {"\\b\\f\\n\\r", "\b\f\n\r"},
        {"x\\zy\\nz", "xy\nz"},
    };
    for (auto &c : cases) {
        std::string buf = c.in;
        char *p = buf.data();
        EXPECT_EQ(unescape(p), p);
        // The string object keeps its old size after decoding, so the result is compared only up
        // to its terminating null.
        EXPECT_STREQ(p, c.out) << c.in;
    }
    EXPECT_EQ(unescape(nullptr), nullptr);
}
