// Dates and times of day: the least form the information line needs, with
// the formats taken from section 1 of the message strings.
// stand-in until dates lands
#include "framework/dates.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "framework/messages.h"

namespace {

std::tm at(int day, int month, int year) {
    std::tm tm{};
    tm.tm_mday = day;
    tm.tm_mon = month - 1;
    tm.tm_year = year - 1900;
    tm.tm_hour = 12;
    tm.tm_isdst = -1;
    std::mktime(&tm); // fills in the weekday
    return tm;
}

// %Q: day of the month without a leading zero; %q: 12-hour clock hour.
std::string expand(const char *fmt, const std::tm &tm) {
    std::string out;
    for (const char *p = fmt; *p; ++p) {
        if (p[0] == '%' && p[1] == 'Q') {
            out += std::to_string(tm.tm_mday);
            ++p;
        } else if (p[0] == '%' && p[1] == 'q') {
            char b[4];
            std::snprintf(b, sizeof b, "%2d", tm.tm_hour % 12 == 0 ? 12 : tm.tm_hour % 12);
            out += b;
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

void format(char *buf, size_t size, const char *fmt, const std::tm &tm) {
    std::string f = expand(fmt, tm);
    if (std::strftime(buf, size, f.c_str(), &tm) == 0)
        buf[0] = '\0';
}

} // namespace

void dt_today(int *day, int *month, int *year) {
    std::time_t now = std::time(nullptr);
    now += 60 - now % 60;
    std::tm tm{};
    localtime_r(&now, &tm);
    *day = tm.tm_mday;
    *month = tm.tm_mon + 1;
    *year = tm.tm_year + 1900;
}

int dt_day_number(int day, int month, int year) {
    static const int len[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1900 || year > 2099 || month < 1 || month > 12 || day < 1)
        return -1;
    bool leap = year % 4 == 0;
    int mlen = month == 2 && !leap ? 28 : len[month - 1];
    if (day > mlen)
        return -1;
    int n = day;
    for (int m = 1; m < month; ++m)
        n += m == 2 && !leap ? 28 : len[m - 1];
    int years = year - 1900;
    n += 1461 * (years / 4) + 365 * (years % 4);
    if (years % 4 != 0)
        n += 1;
    return n;
}

char *dt_format_date(char *buf, int fmt, int day, int month, int year) {
    if (fmt < 0 || fmt > 4)
        fmt = 1;
    const char *f = msg_get(fmt, 1);
    format(buf, 101, f ? f : "%d/%m/%Y", at(day, month, year));
    return buf;
}

int dt_now_minutes() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    int m = tm.tm_hour * 60 + tm.tm_min + (tm.tm_sec >= 30 ? 1 : 0);
    return m == 1440 ? 0 : m;
}

char *dt_format_time(char *buf, int, int minutes) {
    const char *mode = msg_get(7, 1);
    const char *f = msg_get(mode && mode[0] == '0' ? 5 : 6, 1);
    std::tm tm{};
    tm.tm_hour = minutes >= 0 ? minutes / 60 : 0;
    tm.tm_min = minutes >= 0 ? minutes % 60 : 0;
    format(buf, 21, f ? f : "%H:%M", tm);
    if (minutes < 0)
        std::memset(buf, ' ', std::strlen(buf));
    return buf;
}
