// The information line on row 3: a title at the left, today's date and the
// clock at the right.  The key reader's minute tick redraws it; after the
// idle limit the time shows "--:--" until the next key.
#pragma once

#include <string>

inline constexpr int INFO_TITLE_MAX = 200;

// Sets the title (null for none), cut to INFO_TITLE_MAX characters; redraws
// the line when `redraw` is nonzero.
void info_set_title(const char *text, int redraw);
// Redraws the line with the current time: the minute-tick call-back.
void info_refresh();
// Redraws it with "--:--" for the time: the key reader's idle call-back.
void info_idle();
// A function called when the day changes between two redraws.
void info_set_day_hook(void (*hook)());
// Starts the alarm: 60 means the minute boundary that falls at least half a
// minute ahead, shifted by up to the jitter setting (message 39 of section
// 5); any other number is that many seconds.
void alarm_minute(int seconds);

// The line without the time for a screen `width` columns wide: the title
// (its end when it does not fit), blanks, the date and one blank.
std::string info_compose(const std::string &title, const std::string &date, int width);
// Idle limit in minutes from its setting: 1 to 1500, else 10.
int info_idle_limit(const char *setting);
// Jitter of the minute alarm in seconds from its setting: 0 to 30, else 2.
int info_jitter(const char *setting);
// Seconds from `second` (0 to 59) of a minute to the minute boundary that
// the next tick should fall on, shifted by `shift`: never within half a
// minute.
int info_minute_delay(int second, int shift);
// Seconds from `second` of a minute to the tick of the next minute boundary,
// shifted by `shift` (within +-`jitter`): a boundary no more than `jitter`
// seconds ahead has had its tick already (a tick shifted early), so the one
// after it is taken.  Always at least 1.  Safe in a signal handler.
int info_next_tick_delay(int second, int jitter, int shift);
// The jitter setting (message 39 of section 5), read once.
int info_minute_jitter();
// A random shift drawn uniformly from -jitter to +jitter.
int info_random_shift();
