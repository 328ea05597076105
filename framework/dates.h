// Dates and times: the day-number model (1 = 1 January 1900 .. 73050 =
// 31 December 2099, every year divisible by 4 a leap year, 1900 included),
// parsers for what users type, and formatters driven by the date and time
// formats of the framework message strings and the locale's month names.
#pragma once

#include <ctime>

using dt_day = int;

inline constexpr dt_day DT_FIRST_DAY = 1;
inline constexpr dt_day DT_LAST_DAY = 73050;
inline constexpr int DT_DATE_MAX = 100; // characters of a formatted date
inline constexpr int DT_TIME_MAX = 20;  // characters of a formatted time

int dt_days_in_month(int month, int year);
int dt_is_leap(int year);
int dt_valid(int day, int month, int year);
dt_day dt_day_number(int day, int month, int year);
int dt_from_day_number(dt_day n, int *day, int *month, int *year);
// 0 Sunday .. 6 Saturday.
int dt_weekday(dt_day n);

// Today taken at the next full minute (what the information line shows when
// its clock ticks).  Sets the two-digit-year window.
void dt_today(int *day, int *month, int *year);
// Today as it is now: the base of relative dates and the calendar's start.
// Sets the two-digit-year window as well.
void dt_today_now(int *day, int *month, int *year);

// Where "now" comes from: null restores the system clock.  Tests fix it.
void dt_set_time_source(time_t (*source)());

// How two-digit years are read.  DT_YEARS_WINDOW: the century that puts the
// year between this year - 50 and this year + 49.  DT_YEARS_1970: 0-69 are
// 2000-2069, 70-99 are 1970-1999 (the audit program's rule).  Returns the
// previous rule.
enum dt_year_rule { DT_YEARS_WINDOW = 0, DT_YEARS_1970 = 1 };
int dt_set_year_rule(int rule);
// A year as typed: 0 to 99 through the rule in force, others as they are.
int dt_full_year(int year);

// Parses a typed date.  The three ints hold the base date on entry and the
// result on success; returns 1, or 0 with the ints untouched.
int dt_parse_date(const char *text, int *day, int *month, int *year);
// The system's time-stamp form ("Thu Mar  1 12:00:00 1900"); 1 or 0.
int dt_parse_ctime(const char *text, int *day, int *month, int *year);
// The date in date format 0 to 4 (other numbers mean 1) into buf, which
// holds DT_DATE_MAX + 1 characters; returns buf.
char *dt_format_date(char *buf, int format, int day, int month, int year);

// Numeric dates read day before month (1) or month before day (0); the
// message strings set it, this overrides it.  Returns the previous order.
int dt_set_day_first(int day_first);

// The time of day in minutes, rounded to the nearest minute.
int dt_now_minutes();
// 0 12-hour, 1 24-hour; other values change nothing.  Returns the argument.
int dt_set_clock_mode(int mode);
// The time in the clock mode's format into buf (DT_TIME_MAX + 1 characters);
// a negative time gives blanks of the same width.
char *dt_format_time(char *buf, int suffix, int minutes);
// "start-end" in a buffer of the module's that the next call overwrites.
const char *dt_format_range(int start, int length);
// Minutes since midnight, or -1.
int dt_parse_time(const char *text);
// A duration in minutes, or -1; and its writer (buf of DT_TIME_MAX + 1).
int dt_parse_hours(const char *text);
char *dt_format_duration(char *buf, int minutes);

// The locale's name of month 1 to 12, full or abbreviated ("" for other
// numbers).  Callers keep a copy: the next locale change may overwrite it.
const char *dt_month_name(int month, int abbreviated);

// Removes white space at both ends in place; returns text.
char *trim_blanks(char *text);
