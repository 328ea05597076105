// stand-in until the pager lands: the screen dump of a window as plain text,
// line drawing turned into "-", "|" and "+" so the dump prints anywhere.
#include "framework/screen_dump.h"

#include <string>

void screen_dump(WINDOW *win, FILE *fp, int indent) {
    if (!win || !fp)
        return;
    int rows = getmaxy(win), cols = getmaxx(win);
    for (int r = 0; r < rows; ++r) {
        std::string line;
        size_t keep = 0;
        for (int c = 0; c < cols; ++c) {
            chtype ch = mvwinch(win, r, c);
            chtype text = ch & A_CHARTEXT;
            char out;
            if (ch & A_ALTCHARSET) {
                if (text == (ACS_HLINE & A_CHARTEXT))
                    out = '-';
                else if (text == (ACS_VLINE & A_CHARTEXT))
                    out = '|';
                else
                    out = '+';
            } else if (text == ' ' && (ch & A_STANDOUT)) {
                out = '_';
            } else {
                out = static_cast<char>(text);
            }
            line += out;
            if (out != ' ')
                keep = line.size();
        }
        line.resize(keep);
        std::fprintf(fp, "%*s%s\n", indent, "", line.c_str());
    }
}
