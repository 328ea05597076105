// The information line and the timing of the minute alarm.
//
// The line is composed to the screen's width, never less than nothing for the
// title on a narrow screen.  Nothing here runs in a signal handler: the key
// reader calls info_refresh between keys when a tick is pending.
#include "framework/info_line.h"

#include <curses.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <unistd.h>

#include "framework/alarm.h"
#include "framework/colour.h"
#include "framework/dates.h"
#include "framework/fatal.h"
#include "framework/messages.h"

namespace {

// Draws a one-row curses window with a title, the date and a time, and works out how long the
// minute alarm should wait. info_refresh and info_idle both go through draw, which creates the
// window on its first call and pushes each redraw to the screen. The title, the window, the last
// day drawn and the day hook are shared state. alarm_minute combines the clock with a random shift
// to get its delay.
std::string title;
WINDOW *info_win = nullptr;
int last_day = -1;
void (*day_hook)() = nullptr;

// A whole decimal number, or -1.
long setting_number(const char *s) {
    if (!s)
        return -1;
    while (*s == ' ' || *s == '\t')
        ++s;
    char *end = nullptr;
    // Parsing stops at the first character that is not a digit, so "10 min" gives 10. A negative
    // result fails the callers' range checks and so selects their defaults.
    long v = std::strtol(s, &end, 10);
    if (end == s)
        return -1;
    return v;
}

void draw(const char *time_text) {
    int y = 0, x = 0;
    // The screen cursor is saved here and put back before doupdate, so a redraw between keys
    // leaves it where the user is typing.
    getsyx(y, x);
    if (!info_win) {
        set_idle_handler(info_idle, info_idle_limit(msg_get(38, 5)));
        info_win = newwin(1, COLS, 3, 0);
        if (!info_win)
            fw_fatal("newwin failed");
        leaveok(info_win, TRUE);
        set_window_colour(info_win, date_window);
        wattron(info_win, highlight_attr());
    }
    int d = 0, m = 0, yr = 0;
    dt_today(&d, &m, &yr);
    char date[DT_DATE_MAX + 1];
    dt_format_date(date, 4, d, m, yr);
    int today = dt_day_number(d, m, yr);
    // The first draw has no earlier day to compare with, so it never calls the hook.
    if (time_text == nullptr && today != last_day && last_day != -1 && day_hook)
        day_hook();
    last_day = today;

    std::string line = info_compose(title, date, getmaxx(info_win));
    char clock[DT_TIME_MAX + 1];
    if (!time_text)
        time_text = dt_format_time(clock, 0, dt_now_minutes());
    line += time_text;
    wmove(info_win, 0, 0);
    waddnstr(info_win, line.c_str(), getmaxx(info_win));
    wclrtoeol(info_win);
    wnoutrefresh(info_win);
    setsyx(y, x);
    doupdate();
}

} // namespace

std::string info_compose(const std::string &t, const std::string &date, int width) {
    const int n = static_cast<int>(t.size()), d = static_cast<int>(date.size());
    // The 9 columns are three blanks, one blank after the date and five for the time. With width
    // 80 and a 10-character date, room is 61 and the line ends at column 75.
    int room = width - d - 9;
    if (room < 0)
        room = 0;
    std::string line;
    if (n <= room)
        line = t + std::string(static_cast<size_t>(room - n + 3), ' ');
    else
        line = t.substr(static_cast<size_t>(n - room)) + "   ";
    return line + date + " ";
}

int info_idle_limit(const char *setting) {
    long v = setting_number(setting);
    return v >= 1 && v <= 1500 ? static_cast<int>(v) : 10;
}

int info_jitter(const char *setting) {
    long v = setting_number(setting);
    return v >= 0 && v <= 30 ? static_cast<int>(v) : 2;
}

int info_minute_delay(int second, int shift) {
    // Second 29 gives 31 and second 30 gives 90, before the shift.
    return (second < 30 ? 60 : 120) + shift - second;
}

void info_set_title(const char *text, int redraw) {
    title = text ? std::string(text).substr(0, INFO_TITLE_MAX) : "";
    if (redraw)
        info_refresh();
}

void info_refresh() {
    draw(nullptr);
}

void info_idle() {
    draw("--:--");
}

void info_set_day_hook(void (*hook)()) {
    day_hook = hook;
}

int info_next_tick_delay(int second, int jitter, int shift) {
    int ahead = 60 - second;
    // With jitter 2, second 58 is 2 seconds ahead and becomes 62.
    if (ahead <= jitter)
        ahead += 60;
    int delay = ahead + shift;
    return delay > 0 ? delay : 1;
}

int info_minute_jitter() {
    static int jitter = -1;
    if (jitter < 0) {
        jitter = info_jitter(msg_get(39, 5));
        std::srand(static_cast<unsigned>(std::time(nullptr)));
    }
    return jitter;
}

int info_random_shift() {
    int jitter = info_minute_jitter();
    // Jitter 2 gives rand() % 5 - 2, that is -2 to 2.
    return jitter ? std::rand() % (2 * jitter + 1) - jitter : 0;
}

void alarm_minute(int seconds) {
    if (seconds != 60) {
        // Zero or less becomes alarm(0), which cancels a pending alarm.
        alarm(static_cast<unsigned>(seconds > 0 ? seconds : 0));
        return;
    }
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    alarm(static_cast<unsigned>(info_minute_delay(tm.tm_sec % 60, info_random_shift())));
}
