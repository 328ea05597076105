// What the media tasks hand to tar, dd, the format commands and tapedump.
#include "menu/media_tasks.h"

#include <gtest/gtest.h>

using words = std::vector<std::string>;

namespace {

// The key word starts as "cvf" and grows by "b" for a blocking factor and "k" for a size, and the
// values follow the device in that same order, since tar pairs letters with arguments by position.
// The "e" of keep_whole comes only with a size: the first row asks for it, gives no size and still
// gets plain "cvf".
TEST(MediaBuilders, ArchiveKeyWordFollowsTheGivenValues) {
    struct row {
        std::optional<std::string> blocking, size;
        bool keep_whole;
        words argv;
    };
    const row rows[] = {
        {{}, {}, true, {"tar", "cvf", "/dev/rmt0", "a"}},
        {{}, {"250"}, true, {"tar", "cvfke", "/dev/rmt0", "250", "a"}},
        {{"18"}, {"1440"}, true, {"tar", "cvfbke", "/dev/rmt0", "18", "1440", "a"}},
        {{"18"}, {"1440"}, false, {"tar", "cvfbk", "/dev/rmt0", "18", "1440", "a"}},
        {{"20"}, {}, true, {"tar", "cvfb", "/dev/rmt0", "20", "a"}},
    };
    for (const row &r : rows)
        EXPECT_EQ(archive_argv("/dev/rmt0", r.blocking, r.size, r.keep_whole, {"a"}), r.argv);
}

// A lone "all" adds no names, which makes tar take the whole archive. Beside other names it is an
// ordinary member name, and extra blanks between names make no empty words.
TEST(MediaBuilders, ReadingAnArchiveTakesAllAsTheWholeArchive) {
    EXPECT_EQ(read_archive_argv("xvf", "/dev/rct0", "all"), (words{"tar", "xvf", "/dev/rct0"}));
    EXPECT_EQ(read_archive_argv("tvf", "/dev/rct0", " etc/motd  all "),
              (words{"tar", "tvf", "/dev/rct0", "etc/motd", "all"}));
}

// A blank factor counts as none. The "b" after the number is dd's 512-byte unit, so 20 gives
// blocks of 10240 bytes.
TEST(MediaBuilders, VolumeCopyGivesTheBlockSizeOnlyWhenAFactorIsGiven) {
    EXPECT_EQ(copy_volume_argv("/dev/rct0", "/tmp/t", " "), (words{"dd", "if=/dev/rct0", "of=/tmp/t"}));
    EXPECT_EQ(copy_volume_argv("/tmp/t", "/dev/rct0", "20"),
              (words{"dd", "if=/tmp/t", "of=/dev/rct0", "bs=20b"}));
}

// Both flags are set here and the DOS rule still wins: one step, on the last argument rather than
// the first.
TEST(MediaBuilders, FormatTakesTheFirstRuleThatApplies) {
    std::vector<format_step> dos = format_steps("/dev/rfd0", true, true, "/dev/fd0");
    ASSERT_EQ(dos.size(), 1u);
    EXPECT_EQ(dos[0].argv, (words{"dosformat", "/dev/fd0"}));

    // The servo pass has to come before the format pass, so the order of the steps is checked as
    // well as their words.
    std::vector<format_step> minicart = format_steps("/dev/xctmini", false, true, "/dev/xctmini");
    ASSERT_EQ(minicart.size(), 2u);
    EXPECT_EQ(minicart[0].argv, (words{"tape", "servo", "/dev/xctmini"}));
    EXPECT_TRUE(minicart[0].quiet);
    EXPECT_EQ(minicart[1].argv, (words{"tape", "format", "/dev/xctmini"}));
    EXPECT_FALSE(minicart[1].quiet);

    std::vector<format_step> plain = format_steps("/dev/rfd0", false, false, "/dev/fd0");
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(plain[0].path, "/bin/format");
    EXPECT_EQ(plain[0].argv, (words{"format", "/dev/rfd0"}));
}

TEST(MediaBuilders, TapeDumpOptionsInTheirOrder) {
    tape_dump_options reset;
    EXPECT_EQ(tape_dump_argv(reset, "", "/dev/rct0", "out"),
              (words{"tapedump", "-b", "1", "-t", "0", "-s", "0", "/dev/rct0", "out"}));
    // The third value comes out after -s and the fourth after -t, so the members are not in
    // command-line order. The last one, "0", adds no word until the count is set to 100 below.
    tape_dump_options chosen{"-a", "-h", "12", "3", "0"};
    EXPECT_EQ(tape_dump_argv(chosen, "20", "/dev/rct0", "out"),
              (words{"tapedump", "-a", "-h", "-b", "20", "-t", "3", "-s", "12", "/dev/rct0", "out"}));
    chosen.count = "100";
    chosen.characters.clear();
    EXPECT_EQ(tape_dump_argv(chosen, "20", "/dev/rct0", "out"),
              (words{"tapedump", "-h", "-b", "20", "-t", "3", "-s", "12", "-n", "100", "/dev/rct0", "out"}));
}

} // namespace
