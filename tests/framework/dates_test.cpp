// Day numbers over the whole range, the date parser for a fixed "today"
// (formats, relative dates, both two-digit-year rules at their edges), time
// and duration parsing, and the formatters over the message-file formats.
#include "framework/dates.h"
#include "framework/messages.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A plain function pointer cannot carry a value with it, so the clock reading travels from set_now
// to fixed_time through this global.
time_t g_fixed = 0;
time_t fixed_time() {
    return g_fixed;
}

// Takes ordinary calendar values and shifts them for struct tm: 2025, 6, 13 becomes year 125,
// month 5, day 13. mktime reads them as local time, so the expected dates hold in whatever time
// zone the tests run.
time_t local_time(int y, int mo, int d, int h = 12, int mi = 0, int s = 0) {
    struct tm tm {};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    // Minus one lets mktime work out whether summer time applies; the zero left by the braces
    // would claim standard time and could move a June reading by an hour.
    tm.tm_isdst = -1;
    return mktime(&tm);
}

// Fixes the clock for one test and puts everything back afterwards.
class Dates : public ::testing::Test {
  protected:
    void SetUp() override {
        msg_load(TESVAN_FW_DIR "/libstrs");
        set_now(2025, 6, 13);
    }
    // These settings outlive the fixture object, so a test that changes the year rule, the day
    // order or the clock mode would otherwise pass its choice on to the next test.
    void TearDown() override {
        dt_set_time_source(nullptr);
        dt_set_year_rule(DT_YEARS_WINDOW);
        dt_set_day_first(0);
        dt_set_clock_mode(1);
    }
    // A test may call this again to move "today"; the parameters run year, month, day, the reverse
    // of ymd.
    void set_now(int y, int mo, int d, int h = 12, int mi = 0, int s = 0) {
        g_fixed = local_time(y, mo, d, h, mi, s);
        dt_set_time_source(fixed_time);
    }
};

// Initialisers read day, month, year: {4, 7, 2025} is 4 July 2025.
struct ymd {
    int d, m, y;
    bool operator==(const ymd &o) const { return d == o.d && m == o.m && y == o.y; }
};
// Lets a failed comparison print a readable date such as 4.7.2025.
std::ostream &operator<<(std::ostream &os, const ymd &v) {
    return os << v.d << "." << v.m << "." << v.y;
}

// Parses `text` against the base date; returns the result, or the base
// itself (the parser must leave it untouched) with ok false.
ymd parse(const char *text, ymd base, bool &ok) {
    // The parser reads its base from the same variables it writes to. They must hold the base
    // first: "4mar" takes its year from there, and "+3" counts from there.
    ymd r = base;
    ok = dt_parse_date(text, &r.d, &r.m, &r.y) == 1;
    return r;
}

} // namespace

// A round trip alone would also pass for a numbering that is consistent but out of order, so each
// day is compared with the one before it as well.
TEST_F(Dates, DayNumbersRoundTripOverTheWholeRange) {
    int pd = 0, pm = 0, py = 0;
    for (dt_day n = DT_FIRST_DAY; n <= DT_LAST_DAY; ++n) {
        int d = 0, m = 0, y = 0;
        ASSERT_EQ(dt_from_day_number(n, &d, &m, &y), 1) << n;
        ASSERT_EQ(dt_day_number(d, m, y), n) << d << "." << m << "." << y;
        // Day 1 has no predecessor, and the previous date still holds zeros there.
        if (n > 1) {
            // Each day number is the calendar day after the one before it.
            bool next = (d == pd + 1 && m == pm && y == py) || (d == 1 && m == pm + 1 && y == py) ||
                        (d == 1 && m == 1 && pm == 12 && y == py + 1);
            ASSERT_TRUE(next) << n;
        }
        pd = d, pm = m, py = y;
    }
    // The loop leaves the last converted day in these variables, so they show where the range
    // ends.
    EXPECT_EQ(pd, 31);
    EXPECT_EQ(pm, 12);
    EXPECT_EQ(py, 2099);
}

TEST_F(Dates, FixedPointsAndTheLeapDayOf1900) {
    EXPECT_EQ(dt_day_number(1, 1, 1900), 1);
    // February 1900 is given 29 days here: 31 + 29 = 60, which makes 1 March day 61.
    EXPECT_EQ(dt_day_number(29, 2, 1900), 60);
    EXPECT_EQ(dt_day_number(1, 3, 1900), 61);
    EXPECT_EQ(dt_weekday(61), 4) << "1 March 1900 is a Thursday";
    EXPECT_EQ(dt_weekday(dt_day_number(21, 12, 2026)), 1) << "a Monday";
    // 200 years of 365 days are 73000, and the leap years 1900, 1904 and so on to 2096 add 50.
    EXPECT_EQ(dt_day_number(31, 12, 2099), 73050);
    EXPECT_EQ(dt_day_number(30, 2, 1900), -1);
    EXPECT_EQ(dt_day_number(1, 1, 2100), -1);
    EXPECT_EQ(dt_day_number(31, 12, 1899), -1);
    EXPECT_EQ(dt_days_in_month(2, 2024), 29);
    EXPECT_EQ(dt_days_in_month(2, 2025), 28);
    EXPECT_EQ(dt_days_in_month(13, 2025), -1);
    EXPECT_EQ(dt_is_leap(1900), 1);
    EXPECT_EQ(dt_is_leap(2000), 1);
    EXPECT_EQ(dt_is_leap(2100), 0);
    // The sevens are markers. Both numbers tried next lie one step outside 1 to 73050, and a sum
    // still at 21 shows that nothing was written.
    int d = 7, m = 7, y = 7;
    EXPECT_EQ(dt_from_day_number(0, &d, &m, &y), 0);
    EXPECT_EQ(dt_from_day_number(73051, &d, &m, &y), 0);
    EXPECT_EQ(d + m + y, 21) << "outputs untouched";
}

TEST_F(Dates, ParseTableForAFixedToday) {
    // 13 June 2025 is a Friday, so "+3w" skips the weekend and counts Monday 16, Tuesday 17,
    // Wednesday 18, while plain "+3" counts 14, 15, 16. A sign alone means one day. "Ma 4" is
    // refused because it fits both March and May.
    const ymd fri{13, 6, 2025}, mon{16, 6, 2025};
    struct {
        const char *text;
        ymd base;
        bool ok;
        ymd want;
    } cases[] = {
        // relative dates: calendar and working days
        {"+3w", fri, true, {18, 6, 2025}},
        {"-1w", mon, true, {13, 6, 2025}},
        {"+3", fri, true, {16, 6, 2025}},
        {"-1", mon, true, {15, 6, 2025}},
        {"+", fri, true, {14, 6, 2025}},
        {" +2 W ", fri, true, {17, 6, 2025}},
        {"+2x", fri, false, {}},
        {"-1", {1, 1, 1900}, false, {}},
        // empty text, a day alone, numbers with separators (month first)
        {"", fri, true, fri},
        {"   ", fri, true, fri},
        {"12", fri, true, {12, 6, 2025}},
        {"7/4", fri, true, {4, 7, 2025}},
        {"7-4-2030", fri, true, {4, 7, 2030}},
        {"7.4.30", fri, true, {4, 7, 2030}},
        {"7/4-97", fri, false, {}},
        {"13/1/2025", fri, false, {}},
        {"1/1/123", fri, false, {}},
        {"12/25/2025 x", fri, false, {}},
        // two-digit years around the edges of the window of 2025 (1975-2074)
        {"7/4/97", fri, true, {4, 7, 1997}},
        {"7/4/74", fri, true, {4, 7, 2074}},
        {"7/4/75", fri, true, {4, 7, 1975}},
        {"7/4/00", fri, true, {4, 7, 2000}},
        {"070497", fri, true, {4, 7, 1997}},
        // month names: prefixes of exactly one month
        {"4 March, 2030", fri, true, {4, 3, 2030}},
        {"4mar", fri, true, {4, 3, 2025}},
        {"Mar 4", fri, true, {4, 3, 2025}},
        {"mar 4, 97", fri, true, {4, 3, 1997}},
        {"Ma 4", fri, false, {}},
        {"Xyz 4", fri, false, {}},
        // validity, the leap day of 1900 included
        {"2/29/1900", fri, true, {29, 2, 1900}},
        {"2/29/2025", fri, false, {}},
        {"2/29/2100", fri, false, {}},
        {"123", fri, false, {}},
        // the system's time-stamp form
        {"Thu Mar  1 12:00:00 1900", fri, true, {1, 3, 1900}},
        {"Thu Mar  1 12:00:00 1900 junk", fri, false, {}},
    };
    for (const auto &c : cases) {
        bool ok;
        ymd got = parse(c.text, c.base, ok);
        EXPECT_EQ(ok, c.ok) << '"' << c.text << '"';
        // A refused text must leave the base untouched, so the empty want of those rows is not
        // looked at.
        EXPECT_EQ(got, c.ok ? c.want : c.base) << '"' << c.text << '"';
    }
}

TEST_F(Dates, TwoDigitYearRules) {
    // The base year does not steer the window, today's year does: in 2026 "75" gives 2075,
    // although a window around 1995 would give 1975. The window runs from 50 years back to 49
    // ahead, so 1995 covers 1945 to 2044. The 1970 rule splits at a fixed point instead: 69 is
    // 2069 and 70 is 1970.
    const ymd base{1, 1, 1995};
    struct {
        int y, mo, d; // today
        int rule;
        const char *text;
        int want_year;
    } cases[] = {
        {1995, 6, 1, DT_YEARS_WINDOW, "1/1/45", 1945}, {1995, 6, 1, DT_YEARS_WINDOW, "1/1/44", 2044},
        {1995, 6, 1, DT_YEARS_WINDOW, "010197", 1997}, {1995, 6, 1, DT_YEARS_1970, "1/1/45", 2045},
        {1995, 6, 1, DT_YEARS_1970, "1/1/44", 2044},   {2025, 6, 1, DT_YEARS_1970, "1/1/69", 2069},
        {2025, 6, 1, DT_YEARS_1970, "1/1/70", 1970},   {2050, 6, 1, DT_YEARS_WINDOW, "1/1/99", 2099},
        {2050, 6, 1, DT_YEARS_WINDOW, "1/1/00", 2000}, {2026, 1, 1, DT_YEARS_WINDOW, "1/1/75", 2075},
        {2026, 1, 1, DT_YEARS_WINDOW, "1/1/76", 1976},
    };
    for (const auto &c : cases) {
        set_now(c.y, c.mo, c.d);
        dt_set_year_rule(c.rule);
        bool ok;
        ymd got = parse(c.text, base, ok);
        EXPECT_TRUE(ok) << c.text << " in " << c.y;
        EXPECT_EQ(got.y, c.want_year) << c.text << " in " << c.y << " rule " << c.rule;
    }
}

TEST_F(Dates, DayFirstOrder) {
    dt_set_day_first(1);
    bool ok;
    EXPECT_EQ(parse("4/7/2025", {1, 1, 2025}, ok), (ymd{4, 7, 2025}));
    EXPECT_TRUE(ok);
    EXPECT_EQ(parse("040797", {1, 1, 2025}, ok), (ymd{4, 7, 1997}));
    EXPECT_TRUE(ok);
    // Month 13 is refused; the parser does not try the other order to rescue the date.
    parse("7/13/2025", {1, 1, 2025}, ok);
    EXPECT_FALSE(ok);
}

TEST_F(Dates, TodayAtTheNextMinuteAndNow) {
    // Half a minute before the new year, dt_today already gives 1 January while dt_today_now stays
    // on 31 December.
    set_now(2025, 12, 31, 23, 59, 30);
    int d, m, y;
    dt_today(&d, &m, &y);
    EXPECT_EQ((ymd{d, m, y}), (ymd{1, 1, 2026})) << "the information line's today";
    dt_today_now(&d, &m, &y);
    EXPECT_EQ((ymd{d, m, y}), (ymd{31, 12, 2025}));
    EXPECT_EQ(dt_now_minutes(), 0) << "23:59:30 rounds to midnight";
    set_now(2025, 6, 13, 10, 29, 29);
    // 29 seconds round down: 10 * 60 + 29 = 629.
    EXPECT_EQ(dt_now_minutes(), 629);
}

TEST_F(Dates, TimesInBothClockModes) {
    // In mode 0 a bare "7" means the evening, 19 * 60 = 1140, but the leading zero of "0700" keeps
    // it in the morning at 420. "9,15" stays in the morning too, and "24" is the end of the day,
    // 1440.
    dt_set_clock_mode(0);
    struct {
        const char *text;
        int want;
    } twelve[] = {
        {"7", 1140},  {"0700", 420}, {"730", 1170}, {"12a", 0},       {"12 am", 0}, {"12p", 720}, {"1P", 780},
        {"24", 1440}, {"9:75", -1},  {"9,15", 555}, {"13:00", 780},   {"13p", -1},  {"0a", -1},   {"9:", -1},
        {"25", -1},   {"x", -1},     {"7:30x", -1}, {" 11.05 ", 665}, {"5 q", -1},
    };
    for (const auto &c : twelve)
        EXPECT_EQ(dt_parse_time(c.text), c.want) << '"' << c.text << '"';
    dt_set_clock_mode(1);
    EXPECT_EQ(dt_parse_time("7"), 420);
    EXPECT_EQ(dt_parse_time("7:30"), 450);
    // The unknown mode is handed back as the result, yet the 24-hour reading stays in force.
    EXPECT_EQ(dt_set_clock_mode(5), 5);
    EXPECT_EQ(dt_parse_time("7"), 420) << "an unknown mode changes nothing";
}

TEST_F(Dates, Durations) {
    // A bare number can be hours or minutes: "2" is two hours, 120, but "90" is 90 minutes. After
    // a point or comma comes a fraction of an hour, so "1,25" is 75, while after a colon come
    // minutes, which must stay below 60.
    struct {
        const char *text;
        int want;
    } cases[] = {{"1.5", 90},  {"1,25", 75}, {"1:30", 90}, {"90", 90},    {"2", 120},
                 {"1:75", -1}, {"x", -1},    {"2 h", -1},  {"1:30 x", -1}};
    for (const auto &c : cases)
        EXPECT_EQ(dt_parse_hours(c.text), c.want) << '"' << c.text << '"';
    char buf[DT_TIME_MAX + 1];
    EXPECT_STREQ(dt_format_duration(buf, 90), "1:30");
    // Two full hours drop their minutes, but ten hours keep them, and zero gives an empty text.
    EXPECT_STREQ(dt_format_duration(buf, 120), "2");
    EXPECT_STREQ(dt_format_duration(buf, 45), "0:45");
    EXPECT_STREQ(dt_format_duration(buf, 600), "10:00");
    EXPECT_STREQ(dt_format_duration(buf, 0), "");
}

TEST_F(Dates, FormatsFromTheMessageFile) {
    char buf[DT_DATE_MAX + 1];
    EXPECT_STREQ(dt_format_date(buf, 2, 4, 7, 2025), "07/04/2025");
    EXPECT_STREQ(dt_format_date(buf, 1, 4, 7, 2025), "Fri Jul 4, 2025");
    EXPECT_STREQ(dt_format_date(buf, 9, 4, 7, 2025), "Fri Jul 4, 2025") << "unknown formats mean 1";
    EXPECT_STREQ(dt_format_date(buf, 3, 1, 3, 1900), "Thursday, March 1, 1900");

    char t[DT_TIME_MAX + 1];
    EXPECT_STREQ(dt_format_time(t, 1, 0), "00:00");
    EXPECT_STREQ(dt_format_time(t, 0, 1439), "23:59");
    // A missing time becomes five blanks, the width of "00:00", so columns still line up.
    EXPECT_STREQ(dt_format_time(t, 0, -1), "     ");
    // The second argument is a length, not an end time: 600 + 90 = 690, which is 11:30.
    EXPECT_STREQ(dt_format_range(600, 90), "10:00-11:30");
    EXPECT_STREQ(dt_format_range(600, -1), "10:00-     ");
    dt_set_clock_mode(0);
    EXPECT_STREQ(dt_format_time(t, 1, 0), "12:00 am");
    // The middle argument asks for the am/pm mark, which shows only in 12-hour mode; the hour is
    // padded to two places.
    EXPECT_STREQ(dt_format_time(t, 1, 780), " 1:00 pm");
    EXPECT_STREQ(dt_format_time(t, 0, 780), " 1:00");
}

TEST_F(Dates, FormatTwoParsesBack) {
    char buf[DT_DATE_MAX + 1];
    // A step of 37 shares no factor with 7, so the sample passes through all weekdays and still
    // spans the whole range.
    for (dt_day n = DT_FIRST_DAY; n <= DT_LAST_DAY; n += 37) {
        ymd want;
        ASSERT_EQ(dt_from_day_number(n, &want.d, &want.m, &want.y), 1);
        dt_format_date(buf, 2, want.d, want.m, want.y);
        bool ok;
        // The text holds a full date, so nothing of the base may show up in the result.
        ymd got = parse(buf, {1, 1, 2000}, ok);
        ASSERT_TRUE(ok) << buf;
        ASSERT_EQ(got, want) << buf;
    }
}

TEST(TrimBlanks, BothEnds) {
    // Arrays rather than string literals, so that the text may be changed in place; the inner
    // blank must survive.
    char a[] = "  a b \t\n";
    EXPECT_STREQ(trim_blanks(a), "a b");
    char b[] = "   ";
    EXPECT_STREQ(trim_blanks(b), "");
    char c[] = "x";
    EXPECT_STREQ(trim_blanks(c), "x");
}
