// The language path for each kind of locale, and the search along a path.
#include "framework/lib_path.h"
#include "tests/support/fresh_process.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

// An entry is listed just once. For english_us the locale's own entries are already L/english/us
// and L/english, so the usual english tail adds nothing. The encoding after the dot is dropped,
// while a modifier such as @euro stays in the territory.
TEST(LangPath, FollowsLanguageAndTerritoryOfTheLocale) {
    struct Case {
        const char *locale, *want;
    } cases[] = {
        {"de_DE.ISO8859-1", "/home/u:L/de/DE:L/de:L/english:L/english/us"},
        {"english_us", "/home/u:L/english/us:L/english"},
        {"english_gb", "/home/u:L/english/gb:L/english:L/english/us"},
        {"", "/home/u:L/english:L/english/us"},
        {"C", "/home/u:L/english:L/english/us"},
        {"C.UTF-8", "/home/u:L/english:L/english/us"},
        {"POSIX", "/home/u:L/english:L/english/us"},
        {"en_US.UTF-8", "/home/u:L/en/US:L/en:L/english:L/english/us"},
        {"fr_FR@euro", "/home/u:L/fr/FR@euro:L/fr:L/english:L/english/us"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(lang_path_build("/home/u", "L", c.locale), c.want) << "locale " << c.locale;
}

TEST(LangPath, StaysWithin511CharactersByWholeEntries) {
    // This entry is 503 characters long. ":/lib/de/DE" would make 514, over the limit. ":/lib/de"
    // alone would land on exactly 511, yet it is expected to be absent too, so nothing shorter is
    // added after the first misfit.
    std::string users = "/a:" + std::string(500, 'u');
    std::string path = lang_path_build(users, "/lib", "de_DE");
    EXPECT_LE(path.size(), 511u);
    EXPECT_EQ(path, users) << "the library entries that no longer fit are left off";
    EXPECT_EQ(lang_path_build(std::string(600, 'x'), "/lib", "de_DE"), "");
}

// The first call fixes the path for the rest of the process, so an earlier caller in the same test
// program would spoil the "/one" check. When the helper returns true, this process leaves the
// checks out.
TEST(LangPath, IsBuiltOnceAndKept) {
    if (testsupport::rerun_in_fresh_process())
        return;
    std::string first = lang_path("/one", "/lib1");
    EXPECT_EQ(first.rfind("/one:", 0), 0u);
    EXPECT_EQ(std::string(lang_path("/two", "/lib2")), first);
}

class PathSearch : public testing::Test {
  protected:
    // Must stay declared before dir, whose initializer reads its path.
    testsupport::TempDir tmp{"pathtest"};
    std::string dir = tmp.path();
    // Directory a stays empty, and the two files named f differ in content, so a test can tell
    // which directory answered.
    void SetUp() override {
        for (const char *d : {"a", "b", "fb"})
            fs::create_directories(dir + "/" + d);
        std::ofstream(dir + "/b/f") << "in b\n";
        std::ofstream(dir + "/fb/f") << "fallback\n";
        std::ofstream(dir + "/fb/only") << "fallback only\n";
    }
};

TEST_F(PathSearch, FindsTheFirstEntryThenTheFallback) {
    std::string long_entry = dir + "/" + std::string(250, 'z');
    struct Case {
        std::string path, name, want;
    } cases[] = {
        {dir + "/a:" + dir + "/b", "f", dir + "/b/f"},
        {"::" + dir + "/a::" + dir + "/b:", "f", dir + "/b/f"},
        {dir + "/a", "f", dir + "/fb/f"},
        {dir + "/b", "only", dir + "/fb/only"},
        {long_entry + ":" + dir + "/a", "f", dir + "/fb/f"},
        {dir + "/a", "none", ""},
    };
    for (const Case &c : cases) {
        // The old value proves that a failed search empties the result.
        std::string found = "stale";
        int r = path_find(c.path.c_str(), (dir + "/fb").c_str(), c.name.c_str(), found);
        EXPECT_EQ(r, c.want.empty() ? 0 : 1) << c.path;
        EXPECT_EQ(found, c.want) << c.path;
    }
}

TEST_F(PathSearch, OpensAlongThePathAndTheUserDirectories) {
    std::string path = dir + "/a:" + dir + "/b";
    FILE *fp = path_open(path.c_str(), (dir + "/fb").c_str(), "f", "r");
    ASSERT_NE(fp, nullptr);
    char buf[32] = {};
    ASSERT_NE(std::fgets(buf, sizeof buf, fp), nullptr);
    EXPECT_STREQ(buf, "in b\n");
    std::fclose(fp);
    EXPECT_EQ(path_open(path.c_str(), nullptr, "only", "r"), nullptr);

    // With a empty, lib_open can only get this text from the QVLIB directory.
    setenv("QVPATH", (dir + "/a").c_str(), 1);
    setenv("QVLIB", (dir + "/fb").c_str(), 1);
    fp = lib_open("f");
    ASSERT_NE(fp, nullptr);
    ASSERT_NE(std::fgets(buf, sizeof buf, fp), nullptr);
    EXPECT_STREQ(buf, "fallback\n");
    std::fclose(fp);
}
