// String vectors: splitting skips empty pieces, and appending moves the
// strings whatever the vectors' sizes, without guessing any capacity.
#include "framework/strv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<std::string> contents(char **v) {
    std::vector<std::string> out;
    for (char **p = v; p && *p; ++p)
        out.push_back(*p);
    return out;
}

using sv = std::vector<std::string>;

} // namespace

TEST(StringVectors, SplitSkipsEmptyPieces) {
    struct {
        const char *text, *delims;
        sv pieces;
    } cases[] = {
        {"x,,y", ",", {"x", "y"}},
        {",a b,c,", ", ", {"a", "b", "c"}},
        {"whole text", nullptr, {"whole text"}},
        {"whole text", "", {"whole text"}},
        {"", ",", {}},
        {",,,", ",", {}},
    };
    for (auto &c : cases) {
        char **v = strv_split(c.text, c.delims);
        EXPECT_EQ(contents(v), c.pieces) << c.text;
        EXPECT_EQ(v[c.pieces.size()], nullptr);
        strv_free(v);
    }
}

TEST(StringVectors, AppendMovesEveryStringWhateverTheSizes) {
    // 7 + 3 crosses the first growth step; 8 + 8 and 0 + 20 cross more.
    for (auto [n1, n2] : {std::pair{7, 3}, {8, 8}, {0, 20}, {1, 0}}) {
        std::string a, b;
        for (int i = 0; i < n1; ++i)
            a += "a" + std::to_string(i) + " ";
        for (int i = 0; i < n2; ++i)
            b += "b" + std::to_string(i) + " ";
        char **v = strv_split(a.c_str(), " ");
        v = strv_append(v, strv_split(b.c_str(), " "));
        sv want;
        for (int i = 0; i < n1; ++i)
            want.push_back("a" + std::to_string(i));
        for (int i = 0; i < n2; ++i)
            want.push_back("b" + std::to_string(i));
        EXPECT_EQ(contents(v), want);
        EXPECT_EQ(strv_count(v), n1 + n2);
        strv_free(v);
    }
}

TEST(StringVectors, AppendToNullAndToAForeignArray) {
    EXPECT_EQ(strv_append(nullptr, nullptr), nullptr);
    char **one = strv_split("x", ",");
    EXPECT_EQ(strv_append(nullptr, one), one);
    EXPECT_EQ(strv_append(one, nullptr), one);

    // An array the caller made itself (no spare room at all) is copied, not
    // overrun; the strings are malloc'd as vectors' strings are.
    char *own[] = {strdup("p"), strdup("q"), nullptr};
    char **v = strv_append(own, one);
    EXPECT_EQ(contents(v), (sv{"p", "q", "x"}));
    EXPECT_EQ(own[2], nullptr);
    v = strv_append_split(v, "r:s", ":");
    EXPECT_EQ(contents(v), (sv{"p", "q", "x", "r", "s"}));
    strv_free(v);
}
