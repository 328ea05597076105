// Screen dumps.  A cell can hold a line-drawing character in two ways: as an
// alternate-character-set letter (what waddch(ACS_...) stores) or, on a UTF-8
// screen, as a Unicode box-drawing character; both are turned into "-", "|"
// and "+", so the dump is plain text whatever the terminal.
#include "framework/screen_dump.h"

#include <climits>
#include <cwchar>

namespace {

// The dump character of one cell, or 0 when the cell is a plain blank.
std::string cell_text(const cchar_t &c, bool *blank) {
    wchar_t wch[CCHARW_MAX + 1] = {};
    attr_t attrs = 0;
    short pair = 0;
    getcchar(&c, wch, &attrs, &pair, nullptr);
    wchar_t ch = wch[0];
    *blank = false;
    if (attrs & A_ALTCHARSET) {
        if (ch == L'q')
            return "-";
        if (ch == L'x')
            return "|";
        return "+";
    }
    if (ch >= 0x2500 && ch <= 0x257f) { // box drawing
        if (ch == 0x2500 || ch == 0x2501)
            return "-";
        if (ch == 0x2502 || ch == 0x2503)
            return "|";
        return "+";
    }
    if (ch == L' ' || ch == 0) {
        if (attrs & (A_STANDOUT | A_REVERSE))
            return "_";
        *blank = true;
        return " ";
    }
    if (ch < 0x80)
        return std::string(1, static_cast<char>(ch));
    char buf[MB_LEN_MAX + 1];
    std::mbstate_t st{};
    size_t n = std::wcrtomb(buf, ch, &st);
    if (n == static_cast<size_t>(-1))
        return "?";
    return std::string(buf, n);
}

} // namespace

std::string screen_dump_row(WINDOW *win, int row) {
    std::string out, pending;
    int w = getmaxx(win);
    for (int x = 0; x < w; ++x) {
        cchar_t c;
        if (mvwin_wch(win, row, x, &c) != OK)
            break;
        bool blank;
        std::string t = cell_text(c, &blank);
        if (blank) {
            pending += ' ';
        } else {
            out += pending;
            pending.clear();
            out += t;
        }
    }
    return out;
}

std::string screen_dump_text(WINDOW *win, int indent) {
    std::string text;
    if (!win)
        return text;
    int y, x;
    getyx(win, y, x);
    int h = getmaxy(win);
    for (int r = 0; r < h; ++r) {
        text.append(indent > 0 ? static_cast<size_t>(indent) : 0, ' ');
        text += screen_dump_row(win, r);
        text += '\n';
    }
    wmove(win, y, x);
    return text;
}

int screen_dump(WINDOW *win, FILE *fp, int indent) {
    if (!win || !fp)
        return -1;
    std::string text = screen_dump_text(win, indent);
    int rc = std::fwrite(text.data(), 1, text.size(), fp) == text.size() ? 0 : -1;
    if (std::fflush(fp) != 0)
        rc = -1;
    return rc;
}
