/*
 * Works out a centred message box as plain numbers and strings, then draws it with curses and
 * waits for a key. alert_geometry does the arithmetic without touching the screen, and alertbox
 * hands it the current LINES and COLS, so the two share only the returned alert_layout. The screen
 * is saved before the window is made and restored after it is freed, and the alarm is stopped
 * while the box waits.
 */
#include "shlib/alert_box.h"

#include "shlib/fatal_error.h"

#include "framework/alarm.h"
#include "framework/colour.h"
#include "framework/keys.h"
#include "framework/snapshot.h"
#include "framework/windows.h"

#include <curses.h>

#include <algorithm>

alert_layout alert_geometry(const std::string &message, const std::string &prompt, int lines, int cols) {
    std::vector<std::string> parts;
    std::string::size_type begin = 0;
    for (;;) {
        auto bar = message.find('|', begin);
        parts.push_back(message.substr(begin, bar == std::string::npos ? bar : bar - begin));
        if (bar == std::string::npos)
            break;
        begin = bar + 1;
    }
    int bars = static_cast<int>(parts.size()) - 1;

    std::size_t widest = prompt.size();
    for (const auto &p : parts)
        widest = std::max(widest, p.size());
    // The box is w + 5 columns wide: a wider text would ask curses for a
    // window larger than the screen.
    int w = std::min(static_cast<int>(widest), std::max(cols - 5, 0));

    alert_layout lay;
    // One '|' gives 7 rows: borders at 0 and 6, message at 1 and 2, prompt at 4, blank rows at 3
    // and 5.
    lay.rows = std::min(bars + 6, lines);
    lay.cols = w + 5;
    lay.row = (lines - lay.rows) / 2;
    // With 80 columns and w = 20 the box is 25 wide and starts at column 28.
    lay.col = (cols - w - 4) / 2;
    auto place = [&](int row, const std::string &text) {
        if (row >= lay.rows - 1)
            return;
        std::string cut = text.substr(0, static_cast<std::size_t>(w));
        lay.texts.push_back({row, (w + 4 - static_cast<int>(cut.size())) / 2, cut});
    };
    for (int i = 0; i <= bars; ++i)
        place(i + 1, parts[static_cast<std::size_t>(i)]);
    place(bars + 3, prompt);
    return lay;
}

int alertbox(const char *message, const char *prompt) {
    alert_layout lay = alert_geometry(message ? message : "", prompt ? prompt : "", LINES, COLS);
    WINDOW *snapshot = scr_save();
    WINDOW *win = pp_new(lay.rows, lay.cols, lay.row, lay.col);
    if (!win)
        fatal_error(FATAL_WINDOW, "alertbox()");
    set_window_colour(win, error_window);
    // The layout counts rows and columns of the whole box; the inner window
    // starts one cell inside its border.
    for (const auto &t : lay.texts)
        mvwaddstr(win, t.row - 1, t.col - 1, t.text.c_str());
    pp_refresh(win);

    int alarm_was = alarm_stop();
    int key;
    // Keys other than these two are dropped, so the caller gets one of exactly two values.
    do
        key = get_wkey(stdscr);
    while (key != FK_RETURN && key != FK_CANCEL);
    alarm_restart(alarm_was);

    pp_free(win);
    scr_restore(snapshot);
    return key;
}
