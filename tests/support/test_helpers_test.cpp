// The temporary directory and the compiler runner the unit tests share: a
// directory is the test's own and gone afterwards, and a tool gets paths with
// quotes and blanks unchanged and its complaints are handed back.
#include "tests/support/compile_def.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

using namespace testsupport;

namespace {

TEST(TempDir, WritesUnderItsOwnDirectoryAndRemovesTheTree) {
    std::string kept;
    {
        TempDir a("helpers"), b("helpers");
        ASSERT_FALSE(a.path().empty());
        EXPECT_NE(a.path(), b.path());
        EXPECT_EQ(std::filesystem::path(a.path()).filename().string().rfind("helpers.", 0), 0u) << a.path();
        std::string p = a.write("deep/er/f", "one\ntwo", 0750);
        EXPECT_EQ(p, a.path() + "/deep/er/f");
        EXPECT_EQ(a.read("deep/er/f"), "one\ntwo");
        struct stat st;
        ASSERT_EQ(stat(p.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0750u);
        a.write("deep/er/f", "x");
        EXPECT_EQ(a.read("deep/er/f"), "x") << "a second write replaces the file";
        EXPECT_EQ(a.read("missing"), "");
        kept = a.path();
    }
    EXPECT_FALSE(std::filesystem::exists(kept));
}

TEST(CompileDef, PassesQuotedPathsAndCollectsTheToolsComplaints) {
    TempDir d("it's a dir");
    std::string out = d.file("o'ut \"x\".bin");
    std::string err = "stale";
    EXPECT_EQ(compile_def("menuc", TESVAN_FIXTURES "/menus/demo.menu", out, &err), 0) << err;
    EXPECT_EQ(err, "");
    EXPECT_TRUE(std::filesystem::exists(out));

    std::string bad = d.write("b'ad.menu", "menu top\nA | 1 | 1 | - | x\n");
    EXPECT_EQ(compile_def("menuc", bad, d.file("bad.bin"), &err), 1);
    EXPECT_NE(err.find(bad + ":2:"), std::string::npos) << err;

    EXPECT_EQ(compile_def(d.file("no-such-tool"), bad, out, &err), -1);
}

} // namespace
