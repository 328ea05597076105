/*
 * Shows formatted one-line messages in a window picked by flag bits, and builds a boxed warning on
 * top of them. Text is formatted into a string first, then drawn, refreshed and, if asked, held
 * until a key is pressed. Saving copies a window before the new message overwrites it, and
 * restoring copies it back, so the same flags must be given to both calls. The warning box goes
 * through the window stack and uses a waiting message to stay open.
 */
#include "seclayer/layer_messages.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "framework/colour.h"
#include "framework/keys.h"
#include "framework/windows.h"
#include "seclayer/layer_windows.h"
#include "seclayer/msgfile.h"
#include "seclayer/status_line.h"

namespace {

constexpr int text_max = 1023;

std::string vformat(const char *format, va_list ap) {
    char buf[text_max + 1];
    // The size limit makes vsnprintf cut longer text and still end it with a null.
    std::vsnprintf(buf, sizeof buf, format, ap);
    return buf;
}

int show_text(int flags, const char *text) {
    WINDOW *win = message_window(flags);
    if (!win)
        return ERR;
    werase(win);
    if (text) {
        set_window_colour(win, flags & (MSG_TOP | MSG_BOTTOM) ? prompt_window : error_window);
        int width = getmaxx(win), len = static_cast<int>(std::strlen(text));
        int lead = 1;
        // Centring splits the spare columns: 20 characters in an 80-column window get 30 blanks in
        // front. Text as wide as the window or wider starts at column 0; without centring there is
        // one leading blank.
        if (flags & MSG_CENTRE)
            lead = len >= width ? 0 : (width - len) / 2;
        if (!(flags & MSG_PLAIN))
            wstandout(win);
        wmove(win, 0, 0);
        std::string line(static_cast<size_t>(lead), ' ');
        line += text;
        // The same number of blanks behind the text makes the highlighted bar even on both sides.
        if (!(flags & MSG_PLAIN))
            line.append(static_cast<size_t>(lead), ' ');
        // At most a window's width of bytes is written, so a long message is cut.
        waddnstr(win, line.c_str(), width);
        wstandend(win);
    }
    int result = wrefresh(win);
    if (!(flags & MSG_NO_STATUS))
        show_status_line();
    if (!text)
        return result;
    if (flags & MSG_BEEP)
        beep();
    // The message is already on the screen and the status line redrawn before this blocks. The
    // result returned is then that of the erasing refresh.
    if (flags & MSG_WAIT) {
        get_wkey(win);
        werase(win);
        result = wrefresh(win);
    }
    return result;
}

} // namespace

WINDOW *message_window(int flags) {
    // Bits 6 and 7 hold the choice: MSG_TOP gives 1, MSG_BOTTOM gives 2 and neither gives 0.
    // Setting both gives 3, which selects no window.
    switch ((flags >> 6) & 3) {
    case 0:
        return dimension_window(DIM_ERROR);
    case 1:
        return dimension_window(DIM_TOP_PROMPT);
    case 2:
        return dimension_window(DIM_BOTTOM_PROMPT);
    default:
        return nullptr;
    }
}

namespace {

int show_formatted(int flags, const char *format, va_list ap) {
    if (!format)
        return show_text(flags, nullptr);
    return show_text(flags, vformat(format, ap).c_str());
}

} // namespace

int show_message(int flags, const char *format, ...) {
    va_list ap;
    va_start(ap, format);
    int result = show_formatted(flags, format, ap);
    va_end(ap);
    return result;
}

int save_and_show_message(WINDOW **slot, int flags, const char *format, ...) {
    // The copy must come before the new text is drawn. With no window the slot is left alone and
    // the call returns ERR; if no copy can be made the slot becomes null, and restoring will erase
    // instead.
    if (WINDOW *win = message_window(flags))
        *slot = copy_window(*slot, win);
    va_list ap;
    va_start(ap, format);
    int result = show_formatted(flags, format, ap);
    va_end(ap);
    return result;
}

void restore_message(WINDOW **slot, int flags) {
    WINDOW *win = message_window(flags);
    if (!win)
        return;
    if (*slot)
        copy_window(win, *slot);
    else
        werase(win);
    // Marks every line as changed, so the refresh repaints the whole window and not just what
    // curses believes differs.
    touchwin(win);
    wrefresh(win);
    if (!(flags & MSG_NO_STATUS))
        show_status_line();
}

WINDOW *copy_window(WINDOW *dst, WINDOW *src) {
    if (!src)
        return dst;
    if (!dst && !(dst = window_like(src)))
        return nullptr;
    // The last two coordinates are inclusive, hence the minus one. FALSE makes blanks overwrite
    // too, so nothing of the old contents shows through.
    copywin(src, dst, 0, 0, 0, 0, getmaxy(src) - 1, getmaxx(src) - 1, FALSE);
    int y, x;
    getyx(src, y, x);
    wmove(dst, y, x);
    wmove(src, y, x);
    return dst;
}

WINDOW *window_like(WINDOW *win) {
    return newwin(getmaxy(win), getmaxx(win), getbegy(win), getbegx(win));
}

namespace {

int warn_box_text(const std::vector<std::string> &lines, const char *title, int type,
                  const std::string &text) {
    // Height starts at one row for the text plus one for each line, and each newline inside a
    // string adds another. Text "Stop" with lines "abc" and "abcdef" measures 3 by 6; two more
    // each way for blank margins asks for 5 by 8.
    int width = 0, height = 1 + static_cast<int>(lines.size());
    auto measure = [&](const std::string &s) {
        size_t start = 0;
        for (size_t nl; (nl = s.find('\n', start)) != std::string::npos; start = nl + 1) {
            width = std::max(width, static_cast<int>(nl - start));
            ++height;
        }
        width = std::max(width, static_cast<int>(s.size() - start));
    };
    measure(text);
    for (auto &l : lines)
        measure(l);
    WINDOW *win = box_window_sized(height + 2, width + 2, type, 0, 0);
    if (!win)
        return -1;
    waddstr(win, "\n");
    waddstr(win, (" " + text + "\n").c_str());
    for (auto &l : lines)
        waddstr(win, (" " + l + "\n").c_str());
    static const char *warning = mf_kept_text("WARNING,*,kvf");
    if (!push_window(nullptr, win, title ? title : warning)) {
        // A window passed in ready-made is not freed by the stack, neither on a failed push nor on
        // a pop, so both paths free it here.
        pp_free(win);
        return -1;
    }
    static const char *press = mf_kept_text("press,warn,kvf");
    show_message(MSG_WAIT, "%s", press);
    pop_window(1);
    pp_free(win);
    return 0;
}

} // namespace

int warn_box(const char *const *lines, const char *title, int type, const char *format, ...) {
    std::vector<std::string> rows;
    for (; lines && *lines; ++lines)
        rows.emplace_back(*lines);
    va_list ap;
    va_start(ap, format);
    std::string text = vformat(format, ap);
    va_end(ap);
    return warn_box_text(rows, title, type, text);
}

int warn_box_table(mftab *rows, int count, const char *title, int type, const char *format, ...) {
    constexpr int shown_max = 12;
    // With 15 rows, 12 are loaded and shown, and one closing line says there are more.
    int shown = count < shown_max ? count : shown_max;
    mftab_load(rows, shown);
    std::vector<std::string> lines;
    for (int i = 0; i < shown; ++i)
        lines.emplace_back(mftab_text(rows[i]));
    if (count > shown_max)
        lines.emplace_back(mf_kept_text("toomany,warn,kvf"));
    va_list ap;
    va_start(ap, format);
    std::string text = vformat(format, ap);
    va_end(ap);
    int result = warn_box_text(lines, title, type, text);
    // Releases the same number of rows as were loaded, after the box has closed.
    mftab_release(rows, shown);
    return result;
}
