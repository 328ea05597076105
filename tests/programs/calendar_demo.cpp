// Runs the three-month calendar for the screen tests in a framed pop-up of
// 10 rows and 70 columns, with a prompt line below it for typed dates.
// "Today" is fixed by -T; the calendar starts on -d.  The chosen day goes to
// standard error as "day=N date=D.M.Y" (N -1 when nothing was chosen).
//
//   calendar_demo -T YYYY-MM-DD [-d D/M/YYYY] [-W inner-width] [-P]
//   (-P: no prompt window)
#include "framework/app_start.h"
#include "framework/calendar.h"
#include "framework/dates.h"
#include "framework/windows.h"

#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <ctime>

void app_cleanup() {}

namespace {

time_t g_today = 0;
time_t fixed_today() {
    return g_today;
}

} // namespace

int main(int argc, char **argv) {
    setlocale(LC_ALL, "");
    int ty = 2025, tm_ = 6, td = 13;
    int d = 0, m = 0, y = 0;
    int width = 68;
    bool prompt = true;
    int opt;
    while ((opt = getopt(argc, argv, "T:d:W:P")) != -1) {
        switch (opt) {
        case 'T':
            std::sscanf(optarg, "%d-%d-%d", &ty, &tm_, &td);
            break;
        case 'd':
            std::sscanf(optarg, "%d/%d/%d", &d, &m, &y);
            break;
        case 'W':
            width = std::atoi(optarg);
            break;
        case 'P':
            prompt = false;
            break;
        default:
            return 2;
        }
    }
    struct tm t {};
    t.tm_year = ty - 1900;
    t.tm_mon = tm_ - 1;
    t.tm_mday = td;
    t.tm_hour = 12;
    t.tm_isdst = -1;
    g_today = mktime(&t);
    dt_set_time_source(fixed_today);
    if (d == 0) {
        d = td;
        m = tm_;
        y = ty;
    }

    ap_start();
    mvaddstr(1, 2, "calendar demo");
    refresh();
    WINDOW *win = pp_new(10, width + 2, 10, 5);
    WINDOW *pwin = prompt ? newwin(1, 60, 21, 5) : nullptr;
    char text[DT_CAL_TEXT];
    dt_day day = win ? dt_calendar(dt_day_number(d, m, y), win, pwin, "Date: ", text) : -1;
    if (pwin)
        delwin(pwin);
    if (win)
        pp_free(win);
    ap_end_clear();
    int cd = 0, cm = 0, cy = 0;
    dt_from_day_number(day, &cd, &cm, &cy);
    std::fprintf(stderr, "day=%d date=%d.%d.%d\n", day, cd, cm, cy);
    return 0;
}
