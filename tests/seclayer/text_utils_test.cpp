// The small text helpers: the "/dev/" prefix in place and into buffers that
// it must never overrun, path parts, word matching and number parsing.
#include "seclayer/text_utils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

// The tests call the helpers directly and pin down their conventions for results and buffers. The
// "/dev/" helpers return the buffer they filled, or null with the buffer unchanged when the result
// does not fit; given a null buffer they return a new string that the caller frees. The number
// parsers return 1 or 0 and hand the value back through a pointer.
TEST(DevicePrefix, InPlaceIntoOtherBuffersAndNewOnes) {
    // "/dev/tty01" needs 10 characters and the terminator, 11 bytes in all, so 8 are too few.
    char small[8] = "tty01";
    EXPECT_EQ(dev_add_prefix(small, small, sizeof small), nullptr);
    EXPECT_STREQ(small, "tty01");
    char roomy[16] = "tty01";
    EXPECT_EQ(dev_add_prefix(roomy, roomy, sizeof roomy), roomy);
    EXPECT_STREQ(roomy, "/dev/tty01");
    EXPECT_EQ(dev_add_prefix(roomy, roomy, sizeof roomy), roomy); // already absolute
    EXPECT_STREQ(roomy, "/dev/tty01");

    EXPECT_EQ(dev_strip_prefix(roomy, roomy, sizeof roomy), roomy);
    EXPECT_STREQ(roomy, "tty01");
    // The prefix includes its second slash, so a name that merely begins with "/dev" is left
    // whole.
    char devices[] = "/devices";
    EXPECT_EQ(dev_strip_prefix(devices, devices, sizeof devices), devices);
    EXPECT_STREQ(devices, "/devices");

    // Another buffer gets the copy only when it fits.
    char name[] = "lp0";
    // "/dev/lp0" fills exactly 9 bytes with its terminator: size 8 is refused and 9 is enough.
    char out[9] = "unused";
    EXPECT_EQ(dev_add_prefix(name, out, 8), nullptr);
    EXPECT_STREQ(out, "unused");
    EXPECT_EQ(dev_add_prefix(name, out, sizeof out), out);
    EXPECT_STREQ(out, "/dev/lp0");
    char *fresh = dev_strip_prefix(out, nullptr, 0);
    EXPECT_STREQ(fresh, "lp0");
    std::free(fresh);
    fresh = dev_add_prefix(name, nullptr, 40);
    EXPECT_STREQ(fresh, "/dev/lp0");
    std::free(fresh);
}

TEST(PathParts, TailAndDirectory) {
    // A trailing slash counts as a separator, so the tail is empty and the directory is what comes
    // before it.
    struct {
        const char *path, *tail, *dir;
    } cases[] = {
        {"/usr/lib/mkuser", "mkuser", "/usr/lib"},
        {"/etc", "etc", "/"},
        {"plain", "plain", "."},
        {"/tmp/", "", "/tmp"},
    };
    for (auto &c : cases) {
        EXPECT_STREQ(path_tail(c.path), c.tail) << c.path;
        char *dir = dir_name(c.path, nullptr, 0);
        EXPECT_STREQ(dir, c.dir) << c.path;
        std::free(dir);
    }
    char cut[5];
    // Unlike the prefix helpers, dir_name cuts its result to fit: 5 bytes hold the first 4
    // characters of "/usr/lib".
    EXPECT_STREQ(dir_name("/usr/lib/x", cut, sizeof cut), "/usr");
}

TEST(WordsAndNumbers, MatchingBlanksAndRanges) {
    // 2 means the whole word and 1 an abbreviation, both regardless of case; a word longer than
    // the keyword gives 0.
    EXPECT_EQ(prefix_match("ROOT", "root"), 2);
    EXPECT_EQ(prefix_match("ro", "Root"), 1);
    EXPECT_EQ(prefix_match("rooty", "root"), 0);
    EXPECT_EQ(prefix_match("rx", "root"), 0);
    EXPECT_EQ(str_is_blank(" \t\n"), 1);
    EXPECT_EQ(str_is_blank(nullptr), 1);
    EXPECT_EQ(str_is_blank(" a "), 0);

    struct {
        const char *text;
        // Blanks may stand around the number and after its sign, but not between digits. A value
        // one above the largest int is refused, not wrapped.
        int min, max, ok, value;
    } ints[] = {
        {" - 12 ", -20, 0, 1, -12},
        {"+7", 0, 10, 1, 7},
        {"12x", 0, 20, 0, 0},
        {"12", -20, 0, 0, 0},
        {"  ", 0, 10, 0, 0},
        {"-", -10, 10, 0, 0},
        {"2147483647", 0, 2147483647, 1, 2147483647},
        {"2147483648", 0, 2147483647, 0, 0},
        {"1 2", 0, 20, 0, 0},
    };
    for (auto &c : ints) {
        // The 99 must survive a refused text, which shows that the result is written only on
        // success.
        int v = 99;
        EXPECT_EQ(str_to_int_range(c.text, c.min, c.max, &v), c.ok) << c.text;
        EXPECT_EQ(v, c.ok ? c.value : 99) << c.text;
    }

    uint32_t u = 0;
    // The limits are plain numbers and only the text is octal: 0755 is 493, within 511, while
    // "1000" is 512 and just too large. "0758" fails because 8 is no octal digit.
    EXPECT_EQ(str_to_oct_range(" 0755 ", 0, 511, &u), 1);
    EXPECT_EQ(u, 0755u);
    EXPECT_EQ(str_to_oct_range("0758", 0, 511, &u), 0);
    EXPECT_EQ(str_to_oct_range("1000", 0, 511, &u), 0);
    EXPECT_EQ(str_to_dec_range("4294967295", 0, UINT32_MAX, &u), 1);
    EXPECT_EQ(u, 4294967295u);
    EXPECT_EQ(str_to_dec_range("4294967296", 0, UINT32_MAX, &u), 0);
    EXPECT_EQ(str_to_dec_range("-1", 0, 10, &u), 0);
    // The digit is valid in base 16 as well, so it is the base that is refused.
    EXPECT_EQ(str_to_uint_base(16, "1", 0, 10, &u), 0);
}

TEST(DateText, LocalTimeInTheLocaleFormat) {
    setenv("TZ", "UTC", 1);
    // tzset makes the C library take up the new TZ; the expected text is midnight in UTC.
    tzset();
    EXPECT_STREQ(date_text(0), "Thu Jan  1 00:00:00 1970");
}
