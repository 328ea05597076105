// Composing the information line and timing the minute alarm.
#include <gtest/gtest.h>

#include <string>

#include "framework/info_line.h"

namespace {

// The row is the title padded to its room, three blanks, the 8-character date and one blank. With
// the 5 columns left for the time that takes 17, so a width of 80 gives the title 63.
TEST(InfoLine, ComposeFitsTheScreenWidth) {
    const std::string date = "21/12/26"; // 8 characters
    struct row {
        const char *what;
        std::string title;
        int width;
        std::string want;
    };
    const std::string t63 = std::string(63, 'x');
    const row rows[] = {
        {"short title", "Accounts", 80, "Accounts" + std::string(58, ' ') + "21/12/26 "},
        {"70 characters show their last 63", "abcdefg" + t63, 80, t63 + "   21/12/26 "},
        {"title of exactly the room", t63, 80, t63 + "   21/12/26 "},
        {"no title", "", 80, std::string(66, ' ') + "21/12/26 "},
        {"screen narrower than the date", "Accounts", 12, "   21/12/26 "},
        {"no room at all", "Accounts", 17, "   21/12/26 "},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        std::string got = info_compose(r.title, date, r.width);
        EXPECT_EQ(got, r.want);
        // Below 17 columns the fixed 12 characters still come out whole, so the sum with the time
        // no longer equals the width.
        if (r.width >= 17) {
            EXPECT_EQ(static_cast<int>(got.size()) + 5, r.width) << "the time fills the last 5 columns";
        }
    }
}

// The accepted ranges, ends included, are 1 to 1500 for the idle limit and 0 to 30 for the jitter.
// Text that is no number and null also give the default.
TEST(InfoLine, SettingsOutsideTheirRangeTakeTheDefault) {
    EXPECT_EQ(info_idle_limit("0"), 10);
    EXPECT_EQ(info_idle_limit("1"), 1);
    EXPECT_EQ(info_idle_limit("1500"), 1500);
    EXPECT_EQ(info_idle_limit("1501"), 10);
    EXPECT_EQ(info_idle_limit("ten"), 10);
    EXPECT_EQ(info_idle_limit(nullptr), 10);
    EXPECT_EQ(info_jitter("45"), 2);
    EXPECT_EQ(info_jitter("0"), 0);
    EXPECT_EQ(info_jitter("30"), 30);
    EXPECT_EQ(info_jitter("-1"), 2);
    EXPECT_EQ(info_jitter(nullptr), 2);
}

TEST(InfoLine, MinuteAlarmFallsOnABoundaryAtLeastHalfAMinuteAhead) {
    EXPECT_EQ(info_minute_delay(10, 0), 50); // 12:00:10 fires at 12:01:00
    EXPECT_EQ(info_minute_delay(40, 0), 80); // 12:00:40 fires at 12:02:00
    EXPECT_EQ(info_minute_delay(0, 0), 60);
    EXPECT_EQ(info_minute_delay(29, 0), 31);
    // Exactly 30 seconds ahead is already too near: 30 + 60 = 90, while second 29 keeps its 31.
    EXPECT_EQ(info_minute_delay(30, 0), 90);
    EXPECT_EQ(info_minute_delay(59, 0), 61);
    // The second argument shifts the finished delay: 50 + 2.
    EXPECT_EQ(info_minute_delay(10, 2), 52);
    EXPECT_EQ(info_minute_delay(10, -2), 48);
}

TEST(InfoLine, EachTickIsTimedToTheNextBoundaryNotOneJustTicked) {
    struct timing {
        int second, jitter, shift, delay;
    };
    // A boundary no further off than the jitter counts as ticked. At second 45 with jitter 30 the
    // minute is 15 away, so the delay is 15 + 60 - 30 = 45; without the extra minute it would be
    // negative.
    for (const timing &t : {timing{0, 2, 0, 60},     // on the boundary: the next one
                            timing{2, 2, 2, 60},     // late by the shift
                            timing{58, 2, -1, 61},   // early: 12:00 has ticked, 12:01 is next
                            timing{50, 2, 0, 10},    // restarted mid-minute: the coming one
                            timing{45, 30, -30, 45}, // within the widest shift of it
                            timing{59, 0, 0, 1}, timing{30, 30, -30, 60}})
        EXPECT_EQ(info_next_tick_delay(t.second, t.jitter, t.shift), t.delay)
            << "second " << t.second << " jitter " << t.jitter << " shift " << t.shift;
}

} // namespace
