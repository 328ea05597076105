// Day numbers, date and time parsing and formatting.  Formats, clock mode,
// day order and working-day letter come from section 1 of the message
// strings, month names from the locale.  Two-digit years take the century
// that puts them within 50 years of today, unless the 1970-2069 rule is set.
#include "framework/dates.h"

#include "framework/messages.h"

#include <langinfo.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int SECTION_DATES = 1;

// Message and locale values cached by strings(), which fills them on first use. The initial values
// of `am`, `pm`, the letters and `workday` stay in force when the message that would replace them
// is absent or, for the letters and `workday`, empty.
struct date_strings {
    bool loaded = false;
    std::string date_fmt[5];
    std::string time12, time24;
    int clock_mode = 1; // 0 12-hour, 1 24-hour
    std::string am = "am", pm = "pm";
    char am_letter = 'a', pm_letter = 'p';
    int day_first = 0;
    char workday = 'w';
    std::string month[12];
};

date_strings g_str;
time_t (*g_time_source)() = nullptr;
int g_year_rule = DT_YEARS_WINDOW;
// 0 means that no year is known yet. set_today() stores it as a side effect and dt_full_year()
// centres its window on it.
int g_window_year = 0; // the year of the last computation of today

char first_letter(const std::string &s, char fallback) {
    for (char c : s)
        if (std::isalpha(static_cast<unsigned char>(c)))
            return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return fallback;
}

// Loads the cache on the first call and returns the same object afterwards, so the locale and the
// messages must be set up before anything here parses or formats. The setters also go through this
// function: a value they wrote into an unloaded cache would be overwritten by the later load.
date_strings &strings() {
    date_strings &s = g_str;
    if (s.loaded)
        return s;
    s.loaded = true;
    for (int i = 0; i < 5; ++i)
        s.date_fmt[i] = msg_text(i, SECTION_DATES);
    s.time12 = msg_text(5, SECTION_DATES);
    s.time24 = msg_text(6, SECTION_DATES);
    // Only a message starting with "0" selects the 12-hour clock; any other text keeps the 24-hour
    // default.
    if (msg_text(7, SECTION_DATES)[0] == '0')
        s.clock_mode = 0;
    // Tested with msg_get so that a missing message leaves "am" in place instead of replacing it.
    if (msg_get(8, SECTION_DATES))
        s.am = msg_text(8, SECTION_DATES);
    if (msg_get(9, SECTION_DATES))
        s.pm = msg_text(9, SECTION_DATES);
    s.am_letter = first_letter(s.am, 'a');
    s.pm_letter = first_letter(s.pm, 'p');
    s.day_first = msg_text(10, SECTION_DATES)[0] == '1';
    if (msg_text(11, SECTION_DATES)[0])
        s.workday =
            static_cast<char>(std::tolower(static_cast<unsigned char>(msg_text(11, SECTION_DATES)[0])));
    // Copied into strings of our own, because a later nl_langinfo or setlocale call may overwrite
    // the text that nl_langinfo returned.
    for (int i = 0; i < 12; ++i)
        s.month[i] = dt_month_name(i + 1, 0);
    return s;
}

time_t now() {
    return g_time_source ? g_time_source() : std::time(nullptr);
}

void set_today(time_t t, int *day, int *month, int *year) {
    struct tm tm {};
    localtime_r(&t, &tm);
    *day = tm.tm_mday;
    *month = tm.tm_mon + 1;
    *year = tm.tm_year + 1900;
    g_window_year = *year;
}

bool is_space(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}
bool is_digit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}
bool is_alpha(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) != 0;
}

void skip_space(const char *&p) {
    while (is_space(*p))
        ++p;
}

bool only_space(const char *p) {
    skip_space(p);
    return *p == '\0';
}

// Reads a run of digits (at most 9, so the value cannot overflow); false
// when there is none or the run is longer.
bool read_number(const char *&p, int &value, int *digits = nullptr) {
    if (!is_digit(*p))
        return false;
    int v = 0, n = 0;
    while (is_digit(*p)) {
        // On a tenth digit `p` has already moved past nine of them while `value` is untouched. A
        // caller that wants to try another form after a failure must therefore pass a copy of its
        // pointer.
        if (++n > 9)
            return false;
        v = v * 10 + (*p - '0');
        ++p;
    }
    value = v;
    if (digits)
        *digits = n;
    return true;
}

// A month name typed at p: a prefix (any case) of exactly one of the
// locale's full month names.  Returns the month, or 0.
int read_month(const char *&p) {
    std::string word;
    while (is_alpha(*p) && word.size() < 19)
        word.push_back(*p++);
    if (word.empty())
        return 0;
    int found = 0;
    for (int i = 0; i < 12; ++i) {
        const std::string &name = strings().month[i];
        if (name.size() >= word.size() && strncasecmp(name.c_str(), word.c_str(), word.size()) == 0) {
            // A second match makes the prefix ambiguous: with English names "ma" fits March and
            // May and gives 0, while "mar" gives 3.
            if (found)
                return 0;
            found = i + 1;
        }
    }
    return found;
}

// Optional ", year" after a day and month name; a year that is there
// replaces `year` (two digits through the year rule).
bool read_optional_year(const char *&p, int &year) {
    skip_space(p);
    if (*p == ',') {
        ++p;
        skip_space(p);
    }
    // The comma is not required, so "5 mar 24" and "5 mar, 24" read alike; with no digits here the
    // caller's year stays.
    if (is_digit(*p)) {
        int typed;
        if (!read_number(p, typed))
            return false;
        year = dt_full_year(typed);
    }
    return true;
}

// Reads "+N" or "-N", optionally followed by the working-day letter, as an offset from the date
// passed in. `p` must point at the sign. A missing number counts as 1, so "+" is the next day.
int parse_relative(const char *p, int *day, int *month, int *year) {
    int sign = *p == '-' ? -1 : 1;
    ++p;
    int count = 1;
    if (is_digit(*p) && !read_number(p, count))
        return 0;
    skip_space(p);
    bool working = false;
    if (*p && std::tolower(static_cast<unsigned char>(*p)) == strings().workday) {
        working = true;
        ++p;
    }
    if (!only_space(p))
        return 0;
    dt_day n = dt_day_number(*day, *month, *year);
    if (n < 0)
        return 0;
    if (working) {
        // Each counted step moves at least one day and goes on over Saturday (6) and Sunday (0):
        // one working day after a Friday is Monday. The range test inside the loop also ends a
        // huge count early, as soon as the day leaves the supported range.
        for (int i = 0; i < count; ++i) {
            do {
                n += sign;
                if (n < DT_FIRST_DAY || n > DT_LAST_DAY)
                    return 0;
            } while (dt_weekday(n) == 0 || dt_weekday(n) == 6);
        }
    } else {
        // The sum is range-checked as a long before it is narrowed to dt_day.
        long m = static_cast<long>(n) + static_cast<long>(sign) * count;
        if (m < DT_FIRST_DAY || m > DT_LAST_DAY)
            return 0;
        n = static_cast<dt_day>(m);
    }
    return dt_from_day_number(n, day, month, year);
}

int cumulative_days(int month, int year) {
    int n = 0;
    for (int i = 1; i < month; ++i)
        n += dt_days_in_month(i, year);
    return n;
}

// Expands %Q (day without a leading zero) and %q (hour of the 12-hour
// clock, blank-padded to two) and leaves the rest to strftime.
void format_tm(char *buf, size_t size, const std::string &fmt, const struct tm &tm) {
    std::string expanded;
    for (size_t i = 0; i < fmt.size(); ++i) {
        if (fmt[i] != '%' || i + 1 >= fmt.size()) {
            expanded.push_back(fmt[i]);
            continue;
        }
        char c = fmt[i + 1];
        char num[16];
        if (c == 'Q') {
            std::snprintf(num, sizeof num, "%d", tm.tm_mday);
            expanded += num;
        } else if (c == 'q') {
            int h = tm.tm_hour % 12;
            std::snprintf(num, sizeof num, "%2d", h == 0 ? 12 : h);
            expanded += num;
        } else {
            // The pair is copied whole and skipped together, so "%%Q" keeps its escaped percent
            // sign and comes out as a literal "%Q" instead of being expanded to the day.
            expanded.push_back('%');
            expanded.push_back(c);
        }
        ++i;
    }
    // strftime returns 0 when the text does not fit and then leaves the buffer's contents
    // undefined, so the result is made an empty string.
    if (expanded.empty() || std::strftime(buf, size, expanded.c_str(), &tm) == 0)
        buf[0] = '\0';
}

} // namespace

int dt_is_leap(int year) {
    // Counting 1900 as a leap year gives every four-year group from 1900 to 2099 the same 1461
    // days, which the arithmetic in dt_day_number() and dt_from_day_number() depends on. 29
    // February 1900 is accordingly a valid date here.
    if (year == 1900)
        return 1;
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int dt_days_in_month(int month, int year) {
    static const int len[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return -1;
    if (month == 2 && dt_is_leap(year))
        return 29;
    return len[month - 1];
}

int dt_valid(int day, int month, int year) {
    if (year < 1900 || year > 2099 || month < 1 || month > 12)
        return 0;
    return day >= 1 && day <= dt_days_in_month(month, year);
}

dt_day dt_day_number(int day, int month, int year) {
    if (!dt_valid(day, month, year))
        return -1;
    int y = year - 1900;
    // Day 1 is 1 January 1900. The final 1 adds the leap day of the group's first year for the
    // three years after it: 1 January 1901 is 1 + 0 + 0 + 365 + 1 = 367. In the leap year itself
    // cumulative_days() already counts that day.
    return day + cumulative_days(month, year) + 1461 * (y / 4) + 365 * (y % 4) + (dt_is_leap(year) ? 0 : 1);
}

int dt_from_day_number(dt_day n, int *day, int *month, int *year) {
    if (n < DT_FIRST_DAY || n > DT_LAST_DAY)
        return 0;
    // Works on a zero-based count, the inverse of dt_day_number(). For day 367, r is 366, which is
    // past the group's 366-day first year; r becomes 0 and the year 1901, giving 1 January 1901.
    int r = n - 1;
    int y = 1900 + 4 * (r / 1461);
    r %= 1461;
    // The first year of each group of four is the leap year.
    if (r >= 366) {
        r -= 366;
        y += 1 + r / 365;
        r %= 365;
    }
    int m = 1;
    while (r >= dt_days_in_month(m, y)) {
        r -= dt_days_in_month(m, y);
        ++m;
    }
    *day = r + 1;
    *month = m;
    *year = y;
    return 1;
}

int dt_weekday(dt_day n) {
    // 0 is Sunday and 6 Saturday. 1 March 1900 is day 61, and 60 % 7 = 4, a Thursday. The second
    // modulo keeps the result in 0 to 6 for numbers below 1 as well.
    return ((n - 1) % 7 + 7) % 7;
}

void dt_set_time_source(time_t (*source)()) {
    g_time_source = source;
    // Forgets the year taken from the previous clock, so the next two-digit year is placed around
    // the new source's date.
    g_window_year = 0;
}

void dt_today(int *day, int *month, int *year) {
    time_t t = now();
    struct tm tm {};
    localtime_r(&t, &tm);
    // Moves on to the start of the next minute before taking the date, so from 23:59:00 on this
    // already gives tomorrow. dt_today_now() takes the date without that shift.
    set_today(t + (60 - tm.tm_sec), day, month, year);
}

void dt_today_now(int *day, int *month, int *year) {
    set_today(now(), day, month, year);
}

int dt_set_year_rule(int rule) {
    int old = g_year_rule;
    // An unknown rule changes nothing, so passing one simply returns the current rule.
    if (rule == DT_YEARS_WINDOW || rule == DT_YEARS_1970)
        g_year_rule = rule;
    return old;
}

int dt_full_year(int year) {
    if (year < 0 || year > 99)
        return year;
    if (g_year_rule == DT_YEARS_1970)
        return year < 70 ? 2000 + year : 1900 + year;
    if (g_window_year == 0) {
        int d, m, y;
        dt_today_now(&d, &m, &y);
    }
    // Places the year in the current century, then moves it into the range from 50 years back to
    // 49 ahead. With 2024 as the window year, 73 stays 2073, while 74 gives 2074, beyond 2073, and
    // becomes 1974.
    int full = g_window_year / 100 * 100 + year;
    if (full > g_window_year + 49)
        full -= 100;
    else if (full < g_window_year - 50)
        full += 100;
    return full;
}

int dt_set_day_first(int day_first) {
    date_strings &s = strings();
    int old = s.day_first;
    s.day_first = day_first != 0;
    return old;
}

// Reads the fixed ctime layout, "Thu Mar  5 10:00:00 2020": month at offset 4, day at 8, year at
// 20. Month names are the English abbreviations whatever the locale. The time is ignored, and the
// weekday needs only to be three letters, without having to match the date.
int dt_parse_ctime(const char *text, int *day, int *month, int *year) {
    static const char *const abbrev[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    if (!text || std::strlen(text) < 24)
        return 0;
    for (int i = 0; i < 3; ++i)
        if (!is_alpha(text[i]))
            return 0;
    if (text[3] != ' ' || text[7] != ' ')
        return 0;
    int m = 0;
    for (int i = 0; i < 12; ++i)
        if (std::strncmp(text + 4, abbrev[i], 3) == 0)
            m = i + 1;
    if (m == 0)
        return 0;
    const char *p = text + 8;
    skip_space(p);
    int d, y;
    if (!read_number(p, d))
        return 0;
    p = text + 20;
    if (!read_number(p, y))
        return 0;
    if (!dt_valid(d, m, y))
        return 0;
    *day = d;
    *month = m;
    *year = y;
    return 1;
}

// The three pointers carry the base date in and the result out: parts missing from the text are
// taken from the base, and on failure the base is left unchanged.
int dt_parse_date(const char *text, int *day, int *month, int *year) {
    if (!text)
        return 0;
    const char *p = text;
    skip_space(p);
    if (*p == '+' || *p == '-')
        return parse_relative(p, day, month, year);

    int d = *day, m = *month, y = *year;
    {
        int cd, cm, cy;
        // Tried before the other forms because a ctime text also starts with a letter and would
        // otherwise be taken for a month name. White space after the 24 characters, such as
        // ctime's newline, is accepted.
        if (dt_parse_ctime(p, &cd, &cm, &cy) && only_space(p + 24)) {
            *day = cd;
            *month = cm;
            *year = cy;
            return 1;
        }
    }
    date_strings &s = strings();
    const char *q = p;
    int value, digits;
    if (*p == '\0') {
        // The base date as it is.
    } else if (read_number(q, value, &digits) && digits == 6 && only_space(q)) {
        // The digit count includes leading zeros, so "050324" qualifies: a = 5, b = 3 and year 24,
        // meaning 5 March when the day comes first and May 3 otherwise.
        int a = value / 10000, b = value / 100 % 100;
        y = dt_full_year(value % 100);
        if (s.day_first) {
            d = a;
            m = b;
        } else {
            m = a;
            d = b;
        }
        p = q;
    } else if (is_digit(*p)) {
        int first;
        if (!read_number(p, first))
            return 0;
        char sep = *p;
        if (sep == '/' || sep == '-' || sep == '.') {
            ++p;
            int second;
            if (!read_number(p, second))
                return 0;
            if (s.day_first) {
                d = first;
                m = second;
            } else {
                m = first;
                d = second;
            }
            // The second separator must equal the first: in "5/3-24" the rest stays unread and the
            // trailing check refuses it. Without a second separator the base year is kept.
            if (*p == sep) {
                ++p;
                if (!read_number(p, y))
                    return 0;
                y = dt_full_year(y);
            }
        } else {
            // A number alone is a day in the base month and year; a month name may follow it, with
            // or without a space.
            d = first;
            const char *r = p;
            skip_space(r);
            if (is_alpha(*r)) {
                p = r;
                m = read_month(p);
                if (m == 0)
                    return 0;
                if (!read_optional_year(p, y))
                    return 0;
            }
        }
    } else if (is_alpha(*p)) {
        m = read_month(p);
        if (m == 0)
            return 0;
        skip_space(p);
        if (!read_number(p, d))
            return 0;
        if (!read_optional_year(p, y))
            return 0;
    } else {
        return 0;
    }
    if (!only_space(p) || !dt_valid(d, m, y))
        return 0;
    *day = d;
    *month = m;
    *year = y;
    return 1;
}

char *dt_format_date(char *buf, int format, int day, int month, int year) {
    const date_strings &s = strings();
    if (format < 0 || format > 4)
        format = 1;
    struct tm tm {};
    tm.tm_mday = day;
    tm.tm_mon = month - 1;
    tm.tm_year = year - 1900;
    dt_day n = dt_day_number(day, month, year);
    // For an invalid date the weekday and day of the year stay 0; the other fields are formatted
    // as given.
    if (n > 0) {
        tm.tm_wday = dt_weekday(n);
        tm.tm_yday = n - dt_day_number(1, 1, year);
    }
    format_tm(buf, DT_DATE_MAX + 1, s.date_fmt[format], tm);
    return buf;
}

int dt_now_minutes() {
    time_t t = now();
    struct tm tm {};
    localtime_r(&t, &tm);
    int m = tm.tm_hour * 60 + tm.tm_min + (tm.tm_sec >= 30 ? 1 : 0);
    // Rounding to the nearest minute turns 23:59:30 into 1440, which wraps to midnight.
    return m >= 1440 ? 0 : m;
}

int dt_set_clock_mode(int mode) {
    date_strings &s = strings();
    if (mode == 0 || mode == 1)
        s.clock_mode = mode;
    // Returns the argument, even when it was refused, and not the previous mode as
    // dt_set_day_first() does.
    return mode;
}

char *dt_format_time(char *buf, int suffix, int minutes) {
    const date_strings &s = strings();
    const std::string &fmt = s.clock_mode == 0 ? s.time12 : s.time24;
    struct tm tm {};
    int m = minutes < 0 ? 0 : minutes % 1440;
    tm.tm_hour = m / 60;
    tm.tm_min = m % 60;
    format_tm(buf, DT_TIME_MAX + 1, fmt, tm);
    if (s.clock_mode == 0 && suffix) {
        std::string text = buf;
        text += ' ';
        text += tm.tm_hour < 12 ? s.am : s.pm;
        std::snprintf(buf, DT_TIME_MAX + 1, "%s", text.c_str());
    }
    // A negative time is formatted as midnight first and then blanked, so it takes up the same
    // width as a real one and columns stay aligned.
    if (minutes < 0)
        std::memset(buf, ' ', std::strlen(buf));
    return buf;
}

const char *dt_format_range(int start, int length) {
    // The result lives in a static buffer that the next call overwrites, so a caller must use or
    // copy it before asking for another range.
    static char range[2 * (DT_TIME_MAX + 1) + 2];
    char a[DT_TIME_MAX + 1], b[DT_TIME_MAX + 1];
    dt_format_time(a, 0, start);
    dt_format_time(b, 0, length < 0 ? -1 : start + length);
    std::snprintf(range, sizeof range, "%s-%s", a, b);
    return range;
}

int dt_parse_time(const char *text) {
    if (!text)
        return -1;
    const date_strings &s = strings();
    const char *p = text;
    skip_space(p);
    int h, m = 0;
    const char *q = p;
    int value, digits;
    if (read_number(q, value, &digits) && only_space(q)) {
        // Exactly four digits are taken as a full clock time and skip the afternoon guess below:
        // on the 12-hour clock "0130" is 90 minutes, but "130" is 13:30, or 810.
        bool four = digits == 4;
        if (four) {
            h = value / 100;
            m = value % 100;
        } else if (value < 100) {
            h = value;
        } else {
            h = value / 100;
            m = value % 100;
        }
        if (!four && s.clock_mode == 0 && h >= 1 && h <= 7)
            h += 12;
        // 24:00 is accepted in this digits-only form, giving 1440; the forms below stop at 23:59.
        if ((h <= 23 && m <= 59) || (h == 24 && m == 0))
            return h * 60 + m;
        return -1;
    }
    if (!read_number(p, h))
        return -1;
    // What follows the separator is minutes, not a fraction: "9.5" is 9:05, or 545, whereas
    // dt_parse_hours() reads it as nine and a half hours.
    if (*p == ',' || *p == '.' || *p == ':') {
        ++p;
        if (!read_number(p, m))
            return -1;
    }
    if (h > 23 || m > 59)
        return -1;
    skip_space(p);
    if (is_alpha(*p)) {
        if (h == 0 || h > 12)
            return -1;
        // Only the first letter is compared, so "9p" and "9pm" both give 21 * 60 = 1260. Twelve is
        // the special case: 12 am becomes hour 0 and 12 pm stays 12.
        char c = static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
        if (c == s.am_letter) {
            if (h == 12)
                h = 0;
        } else if (c == s.pm_letter) {
            if (h != 12)
                h += 12;
        } else {
            return -1;
        }
        return h * 60 + m;
    }
    if (*p)
        return -1;
    if (s.clock_mode == 0 && h >= 1 && h <= 7)
        h += 12;
    return h * 60 + m;
}

// Reads a duration and returns minutes, or -1. "1.5" and "1:30" both give 90; a leading digit is
// required, so ".5" is refused.
int dt_parse_hours(const char *text) {
    if (!text)
        return -1;
    const char *p = text;
    skip_space(p);
    int h;
    if (!read_number(p, h))
        return -1;
    skip_space(p);
    if (*p == ',' || *p == '.') {
        ++p;
        float value = static_cast<float>(h), scale = 0.1f;
        while (is_digit(*p)) {
            value += static_cast<float>(*p - '0') * scale;
            scale /= 10.0f;
            ++p;
        }
        return static_cast<int>(value * 60.0f);
    }
    if (*p == ':') {
        ++p;
        int m;
        if (!read_number(p, m) || m > 59 || !only_space(p))
            return -1;
        return h * 60 + m;
    }
    if (*p)
        return -1;
    // A bare number up to 9 is hours and a larger one minutes: "9" gives 540, "10" gives 10.
    return h > 9 ? h : h * 60;
}

// Writes text that dt_parse_hours() reads back to the same value. Whole hours are shortened only
// up to 9: 180 becomes "3", but 600 becomes "10:00", since "10" would be read as ten minutes. Zero
// or less gives an empty string.
char *dt_format_duration(char *buf, int minutes) {
    if (minutes <= 0)
        buf[0] = '\0';
    else if (minutes % 60 == 0 && minutes / 60 <= 9)
        std::snprintf(buf, DT_TIME_MAX + 1, "%d", minutes / 60);
    else
        std::snprintf(buf, DT_TIME_MAX + 1, "%d:%02d", minutes / 60, minutes % 60);
    return buf;
}

const char *dt_month_name(int month, int abbreviated) {
    static const nl_item full[12] = {MON_1, MON_2, MON_3, MON_4,  MON_5,  MON_6,
                                     MON_7, MON_8, MON_9, MON_10, MON_11, MON_12};
    static const nl_item abbr[12] = {ABMON_1, ABMON_2, ABMON_3, ABMON_4,  ABMON_5,  ABMON_6,
                                     ABMON_7, ABMON_8, ABMON_9, ABMON_10, ABMON_11, ABMON_12};
    if (month < 1 || month > 12)
        return "";
    const char *name = nl_langinfo(abbreviated ? abbr[month - 1] : full[month - 1]);
    return name ? name : "";
}

// Trims in place and returns the same pointer, or null for null. All white space at the ends goes,
// including the newline that getline leaves for shell_allowed(); a blank text becomes empty.
char *trim_blanks(char *text) {
    if (!text)
        return text;
    char *start = text;
    while (is_space(*start))
        ++start;
    size_t len = std::strlen(start);
    while (len > 0 && is_space(start[len - 1]))
        --len;
    // Source and destination overlap when there are leading blanks, hence memmove and not memcpy.
    std::memmove(text, start, len);
    text[len] = '\0';
    return text;
}
