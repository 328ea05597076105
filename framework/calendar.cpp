// The three-month calendar.  The shown month starts in the middle; when the
// shown day leaves the months on view the view follows it by a month (or is
// centred again after a jump such as Home), and it never shows a month
// outside 1900-2099.
#include "framework/calendar.h"

#include "framework/app_start.h"
#include "framework/colour.h"
#include "framework/keys.h"
#include "framework/line_editor.h"
#include "framework/messages.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int SECTION_DATES = 1;
// Seven three-column day cells take 21 columns, and two more separate the months. The view is 66
// wide because the third month starts at 46 and its last two-digit day ends 20 columns later.
constexpr int MONTH_WIDTH = 23;
constexpr int VIEW_WIDTH = 66;
constexpr int LAST_MONTH = (2099 - 1900) * 12 + 11; // December 2099, counted from January 1900

struct calendar_strings {
    bool loaded = false;
    int first_wday = 0;
    std::string header;
    std::string abmon[12];
};

// Filled on the first call and kept for the whole run. The flag is set before the messages are
// read, so a missing one is not looked up again: the week then starts on day 0 and the header
// stays empty.
calendar_strings &strings() {
    static calendar_strings s;
    if (s.loaded)
        return s;
    s.loaded = true;
    const char *fw = msg_get(12, SECTION_DATES);
    if (fw && fw[0] >= '0' && fw[0] <= '6')
        s.first_wday = fw[0] - '0';
    const char *h = msg_get(13, SECTION_DATES);
    s.header = h ? h : "";
    for (int i = 0; i < 12; ++i)
        s.abmon[i] = dt_month_name(i + 1, 1);
    return s;
}

// Months since January 1900, so neighbours differ by one even across a year end: March 2024 is 124
// * 12 + 2 = 1490. draw_month turns it back with / 12 and % 12.
int month_index(dt_day n) {
    int d, m, y;
    dt_from_day_number(n, &d, &m, &y);
    return (y - 1900) * 12 + (m - 1);
}

// Writes at most what fits in the window's row.
void put(WINDOW *win, int row, int col, const std::string &text, attr_t attr = A_NORMAL) {
    int room = getmaxx(win) - col;
    if (room <= 0 || row >= getmaxy(win))
        return;
    wattron(win, attr);
    mvwaddnstr(win, row, col, text.c_str(), std::min(room, static_cast<int>(text.size())));
    wattroff(win, attr);
}

void draw_month(WINDOW *win, int col, int mi, dt_day shown) {
    const calendar_strings &s = strings();
    int year = 1900 + mi / 12, month = mi % 12 + 1;
    const std::string &name = s.abmon[month - 1];
    // Centres the title over 20 columns, 5 of them taken by the blank and the year: a three-letter
    // name gets (15 - 3) / 2 = 6 blanks.
    int pad = std::max(0, (15 - static_cast<int>(name.size())) / 2);
    put(win, 0, col, std::string(static_cast<size_t>(pad), ' ') + name + " " + std::to_string(year));
    put(win, 1, col, s.header);

    dt_day first = dt_day_number(1, month, year);
    // The + 7 keeps the remainder from going negative: weekday 0 in a week that starts on 1 gives
    // (0 - 1 + 7) % 7 = 6, the last column.
    int column = (dt_weekday(first) - s.first_wday + 7) % 7;
    int row = 2;
    int days = dt_days_in_month(month, year);
    for (int d = 1; d <= days; ++d) {
        char cell[16];
        std::snprintf(cell, sizeof cell, "%2d ", d);
        put(win, row, col + 3 * column, cell);
        // Written again over the plain cell, without the trailing blank, so that only the two
        // digit columns are highlighted.
        if (first + d - 1 == shown) {
            std::snprintf(cell, sizeof cell, "%2d", d);
            put(win, row, col + 3 * column, cell, highlight_attr());
        }
        if (++column == 7) {
            column = 0;
            ++row;
        }
    }
}

void draw(WINDOW *win, int left, dt_day shown) {
    // Months differ in their number of week rows, so old cells must go before new ones are drawn.
    werase(win);
    int edge = (getmaxx(win) - VIEW_WIDTH) / 2;
    for (int k = 0; k < 3; ++k)
        draw_month(win, edge + MONTH_WIDTH * k, left + k, shown);
    wrefresh(win);
}

// The view's first month after the shown day moved: one month along when
// the day just left the view, centred on it after a longer jump.
int follow(int left, dt_day shown) {
    // With left = 10 the view holds 10 to 12: month 13 moves left to 11, while month 20 sets it to
    // 19.
    int mi = month_index(shown);
    if (mi == left - 1 || mi == left + 3)
        left += mi < left ? -1 : 1;
    else if (mi < left || mi > left + 2)
        left = mi - 1;
    // Keeps all three months in range, so at either end the shown month may stand at the edge
    // instead of the middle.
    return std::clamp(left, 0, LAST_MONTH - 2);
}

// Corrects a single year wrap only, so delta must be 1 or -1. A step out of 1900-2099 returns the
// day unchanged.
dt_day move_month(dt_day n, int delta) {
    int d, m, y;
    dt_from_day_number(n, &d, &m, &y);
    m += delta;
    if (m > 12) {
        m = 1;
        ++y;
    } else if (m < 1) {
        m = 12;
        --y;
    }
    if (y < 1900 || y > 2099)
        return n;
    // 31 January becomes 28 or 29 February; the 31 is not remembered, so the next step lands on
    // that same day in March.
    d = std::min(d, dt_days_in_month(m, y));
    return dt_day_number(d, m, y);
}

int date_keys(el_state *, int key) {
    return key == 352 || key == 272 || key == 354;
}

// A typed date on the prompt line: the chosen day, or -1 when the user
// went back to the calendar keys.
dt_day typed_date(WINDOW *pwin, const char *prompt, char *text, dt_day shown) {
    // Empty at first, then a copy of the rejected text, so the user corrects the entry instead of
    // retyping it.
    std::string start;
    for (;;) {
        el_state ed;
        el_init(&ed, pwin, text, DT_CAL_TEXT, start.c_str(), prompt, -1, 1);
        el_set_term_test(&ed, date_keys);
        int key = el_run(&ed);
        el_release(&ed);
        if (key == 354) {
            werase(pwin);
            wrefresh(pwin);
            return -1;
        }
        int d, m, y;
        dt_from_day_number(shown, &d, &m, &y);
        if (dt_parse_date(text, &d, &m, &y)) {
            werase(pwin);
            wrefresh(pwin);
            return dt_day_number(d, m, y);
        }
        beep();
        start = text;
    }
}

} // namespace

dt_day dt_calendar(dt_day day, WINDOW *win, WINDOW *pwin, const char *prompt, char *text) {
    strings();
    if (!win || day < DT_FIRST_DAY || day > DT_LAST_DAY || getmaxy(win) < DT_CAL_MIN_ROWS ||
        getmaxx(win) < DT_CAL_MIN_COLS)
        return -1;
    char own[DT_CAL_TEXT];
    if (!text)
        text = own;
    // A day picked without typing leaves the caller an empty text.
    text[0] = '\0';

    // Read before the cursor is hidden, so that a cursor the caller had already hidden stays
    // hidden at the end.
    bool was_visible = !ap_cursor_hidden();
    ap_cursor_off();
    dt_day shown = day;
    int left = std::clamp(month_index(day) - 1, 0, LAST_MONTH - 2);
    draw(win, left, shown);

    dt_day result = -1;
    for (;;) {
        int key = get_key();
        dt_day next = shown;
        if (key == 257)
            next = shown + 7;
        else if (key == 258)
            next = shown - 7;
        else if (key == 260)
            next = shown + 1;
        else if (key == 259)
            next = shown - 1;
        else if (key == 261) {
            int d, m, y;
            dt_today_now(&d, &m, &y);
            next = dt_day_number(d, m, y);
        } else if (key == 267)
            next = move_month(shown, 1);
        else if (key == 268)
            next = move_month(shown, -1);
        else if (key == 352 || key == 272) {
            result = shown;
            break;
        } else if (key == 354) {
            break;
        } else if (pwin) {
            // The key goes back to the queue so that the line editor reads it as the first one of
            // the typed date.
            unget_key(key);
            dt_day typed = typed_date(pwin, prompt, text, shown);
            if (typed > 0) {
                result = typed;
                break;
            }
            continue;
        } else {
            beep();
            continue;
        }
        // Catches day and week steps past either end, and a today outside the range: the key is
        // ignored and the view stays.
        if (next < DT_FIRST_DAY || next > DT_LAST_DAY)
            continue;
        shown = next;
        left = follow(left, shown);
        draw(win, left, shown);
    }
    if (was_visible)
        ap_cursor_on();
    return result;
}
