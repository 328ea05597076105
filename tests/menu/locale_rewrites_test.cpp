// What the locale and channel-map tasks write: fixture files before and
// after, and the names they refuse to put into a path or a line.
#include "menu/locale_tasks.h"

#include <gtest/gtest.h>

namespace {

// Without a replacement the matching line is removed. With one, the new text takes its place and
// has to bring its own newline.
TEST(LocaleRewrites, LangFileMatchesWholeValuesAndOnlyTheFirstLine) {
    const std::string file = "# locales\n"
                             "LANG=en_US.88591\n"
                             "LANG=en_US\n"
                             "LANG=de_DE.88591\n"
                             "LANG=en_US\n";
    // LANG=en_US.88591 merely begins with the value and stays. Of the two equal lines the first
    // goes and the last is kept.
    EXPECT_EQ(rewrite_lang_file(file, "en_US", std::nullopt),
              "# locales\nLANG=en_US.88591\nLANG=de_DE.88591\nLANG=en_US\n");
    EXPECT_EQ(rewrite_lang_file(file, "de_DE.88591", std::string("LANG=fr_FR.88591\n")),
              "# locales\nLANG=en_US.88591\nLANG=en_US\nLANG=fr_FR.88591\nLANG=en_US\n");
    // No match gives nullopt, which is different from the empty string below, where the only line
    // was removed and an empty file remains. That line also matches without a final newline.
    EXPECT_EQ(rewrite_lang_file(file, "en", std::nullopt), std::nullopt);
    EXPECT_EQ(rewrite_lang_file("LANG=en_US.88591", "en_US.88591", std::nullopt), "");
}

TEST(LocaleRewrites, EntrySplitsIntoLanguageTerritoryAndCodeset) {
    struct row {
        const char *entry, *language, *territory, *codeset;
    };
    // The underscore ends the language, the dot ends the territory, and a blank ends the codeset,
    // so " extra" is dropped. Parts that are missing come back empty.
    const row rows[] = {
        {"english_us.ascii", "english", "us", "ascii"},
        {"english_us.ascii extra", "english", "us", "ascii"},
        {"english_us", "english", "us", ""},
        {"english", "english", "", ""},
    };
    for (const row &r : rows) {
        locale_parts parts = split_locale(r.entry);
        EXPECT_EQ(parts.language, r.language) << r.entry;
        EXPECT_EQ(parts.territory, r.territory) << r.entry;
        EXPECT_EQ(parts.codeset, r.codeset) << r.entry;
    }
}

TEST(LocaleRewrites, NamesThatCouldLeaveTheirDirectoryOrLineAreRefused) {
    for (const char *ok : {"english", "en-GB", "iso8859-1", "de@euro", "a+b", "x.y_z"})
        EXPECT_TRUE(locale_part_ok(ok)) << ok;
    // A dot is accepted inside a name, as in "x.y_z", but "." and ".." alone name directories and
    // are refused.
    for (const char *bad : {"", ".", "..", "a/b", "a b", "a;b", "a\nb", "$(x)"})
        EXPECT_FALSE(locale_part_ok(bad)) << bad;
    EXPECT_TRUE(line_name_ok("tty1A"));
    // Line names are held to a narrower set than locale parts: a hyphen is accepted in "en-GB" but
    // not in "tty-1".
    for (const char *bad : {"", "tty1a/..", "../tty", "tty 1", "tty-1"})
        EXPECT_FALSE(line_name_ok(bad)) << bad;
    EXPECT_FALSE(one_component(".."));
    EXPECT_FALSE(one_component("a/b"));
    EXPECT_TRUE(one_component("us"));
}

TEST(LocaleRewrites, StartupFileGetsTheAssignmentWhereItBelongs) {
    struct row {
        const char *what;
        // A reference, so the row copies no style and relies on sh_style and csh_style outliving
        // it.
        const startup_style &style;
        std::string before, after;
    };
    // An existing assignment changes only its value, up to the semicolon. An export counts only
    // when it follows the assignment; otherwise one is added. The setting has to come before
    // startx, so that whatever startx starts inherits it, and without a startx it goes at the end.
    const row rows[] = {
        {"no assignment: both appended", sh_style, "PATH=/bin\n",
         "PATH=/bin\nLANG=english_us.ascii\nexport LANG\n"},
        {"no final newline", sh_style, "PATH=/bin", "PATH=/bin\nLANG=english_us.ascii\nexport LANG\n"},
        {"an assignment and its export kept in place", sh_style, "LANG=C; export LANG\numask 022\n",
         "LANG=english_us.ascii; export LANG\numask 022\n"},
        {"an export before the assignment does not count", sh_style, "export LANG\nLANG=C\n",
         "export LANG\nLANG=english_us.ascii\nexport LANG\n"},
        {"startx before any assignment", sh_style, "umask 022\nstartx -- :0\n",
         "umask 022\nLANG=english_us.ascii\nexport LANG\nstartx -- :0\n"},
        {"assignment and startx on one line", sh_style, "LANG=C; startx\n",
         "LANG=english_us.ascii; export LANG; startx\n"},
        {"a longer name is not LANG", sh_style, "XLANG=C\nLANGUAGE=en\n",
         "XLANG=C\nLANGUAGE=en\nLANG=english_us.ascii\nexport LANG\n"},
        {"csh has no export line", csh_style, "setenv LANG C\nset path=(/bin)\n",
         "setenv LANG english_us.ascii\nset path=(/bin)\n"},
        {"csh without an assignment", csh_style, "set path=(/bin)\n",
         "set path=(/bin)\nsetenv LANG english_us.ascii\n"},
    };
    for (const row &r : rows)
        EXPECT_EQ(rewrite_startup(r.before, r.style, "english_us.ascii"), r.after) << r.what;
}

TEST(LocaleRewrites, ChannelMapReplacesItsOwnLineOnly) {
    const std::string file = "# serial line\tmapping table\n"
                             "tty1a\tibm\n"
                             "tty1A\tibm\n";
    // The table "null" is written as a tab and a single blank. Names are compared with case, so
    // tty1a keeps its table.
    EXPECT_EQ(rewrite_mapchan(file, "tty1A", "null"), "# serial line\tmapping table\ntty1a\tibm\ntty1A\t \n");
    // tty1 is the beginning of both names in the file but equal to neither, so a new line is
    // appended.
    EXPECT_EQ(rewrite_mapchan(file, "tty1", "ibm"), file + "tty1\tibm\n");
    // The last line gets its missing newline first, or the new entry would run on from it.
    EXPECT_EQ(rewrite_mapchan("tty01\tibm", "tty02", "ibm"), "tty01\tibm\ntty02\tibm\n");
}

} // namespace
