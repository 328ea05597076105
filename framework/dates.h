// Dates and times of day: the least form the information line needs.
// stand-in until dates lands
#pragma once

// Today's date, taken at the next full minute.
void dt_today(int *day, int *month, int *year);
// The day number of a date (1 is 1 January 1900), or -1 when it is not valid.
int dt_day_number(int day, int month, int year);
// The date written with date format 0 to 4 (others mean 1) into `buf`, which
// holds at least 101 characters; returns buf.
char *dt_format_date(char *buf, int format, int day, int month, int year);
// The time of day in minutes, rounded to the nearest minute.
int dt_now_minutes();
// The time in the clock's format into `buf` (at least 21 characters); a
// negative time gives blanks.  Returns buf.
char *dt_format_time(char *buf, int suffix, int minutes);
