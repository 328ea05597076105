// The one-line editor (stand-in until the line editor lands): enough of it for
// the search prompts and typed lines of lists and pagers.
#include "framework/line_editor.h"

#include "framework/colour.h"
#include "framework/keys.h"

#include <cstring>
#include <string>

struct el_state {
    WINDOW *win;
    char *buffer;
    int size;
    std::string prompt;
    int cursor;
    int scroll;
};

namespace {

const int default_terminators[] = {354, 352, 272, 257, 261, 270, 258, 281, 282, 283, 705,
                                   285, 287, 288, 289, 280, 268, 267, 263, 26,  510, 0};

bool terminates(int key) {
    for (const int *k = default_terminators; *k; ++k)
        if (*k == key)
            return true;
    return false;
}

void draw(el_state *el) {
    int width = getmaxx(el->win);
    int plen = static_cast<int>(el->prompt.size());
    int room = width - plen - 1;
    if (room < 1)
        room = 1;
    int from = el->cursor >= room ? el->cursor - room + 1 : 0;
    werase(el->win);
    mvwaddnstr(el->win, 0, 0, el->prompt.c_str(), width);
    if (plen < width)
        mvwaddnstr(el->win, 0, plen, el->buffer + from, width - plen);
    wmove(el->win, 0, plen + el->cursor - from < width ? plen + el->cursor - from : width - 1);
    WINDOW *outer = wgetparent(el->win);
    if (outer) {
        wsyncup(el->win);
        wnoutrefresh(outer);
    }
    wnoutrefresh(el->win);
    doupdate();
}

} // namespace

el_state *el_new(WINDOW *win, char *buffer, int size, const char *initial, const char *prompt, int cursor,
                 int scroll) {
    if (!win || !buffer || size < 1)
        return nullptr;
    auto *el = new el_state{win, buffer, size, prompt ? prompt : "", 0, scroll};
    std::string text = initial ? initial : "";
    if (static_cast<int>(text.size()) > size - 1)
        text.resize(static_cast<size_t>(size - 1));
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    int len = static_cast<int>(text.size());
    el->cursor = cursor < 0 || cursor > len ? len : cursor;
    set_window_colour(win, edit_window);
    return el;
}

int el_run(el_state *el) {
    if (!el)
        return 354;
    int old_cursor = curs_set(1);
    for (;;) {
        draw(el);
        int key = get_wkey(el->win);
        if (terminates(key)) {
            if (old_cursor != ERR)
                curs_set(old_cursor);
            return key;
        }
        int len = static_cast<int>(std::strlen(el->buffer));
        if (key == 259) {
            if (el->cursor > 0)
                --el->cursor;
            else
                beep();
        } else if (key == 260) {
            if (el->cursor < len)
                ++el->cursor;
            else
                beep();
        } else if (key == 262) {
            if (el->cursor > 0) {
                std::memmove(el->buffer + el->cursor - 1, el->buffer + el->cursor,
                             static_cast<size_t>(len - el->cursor + 1));
                --el->cursor;
            } else {
                beep();
            }
        } else if (key >= 32 && key < 256 && key != 127) {
            int width = getmaxx(el->win) - static_cast<int>(el->prompt.size());
            if (len + 1 >= el->size || (!el->scroll && len >= width)) {
                beep();
                continue;
            }
            std::memmove(el->buffer + el->cursor + 1, el->buffer + el->cursor,
                         static_cast<size_t>(len - el->cursor + 1));
            el->buffer[el->cursor++] = static_cast<char>(key);
        } else {
            beep();
        }
    }
}

void el_free(el_state *el) {
    delete el;
}
