// The search pop-up shared by the selection list and the pager.  The frame
// and title are refreshed before the editor starts, since the editor
// refreshes only its own (inner) window.
#include "framework/search_prompt.h"

#include "framework/line_editor.h"
#include "framework/messages.h"
#include "framework/snapshot.h"
#include "framework/windows.h"

#include <cstring>
#include <vector>

int search_prompt_read(WINDOW *over, int max, bool refuse_empty, std::string &pattern) {
    int by, bx;
    getbegyx(over, by, bx);
    int width = COLS - bx < 35 ? COLS - bx : 35;
    int row = by + 3 <= LINES ? by : LINES - 3;
    WINDOW *snap = scr_save();
    WINDOW *pop = pp_new(3, width, row < 0 ? 0 : row, bx);
    if (!pop) {
        scr_restore(snap);
        beep();
        return 354;
    }
    const char *title = msg_get(7, 5);
    if (title && static_cast<int>(std::strlen(title)) < width - 2)
        pp_title(pop, title, pp_centre);
    pp_refresh(pop);
    std::vector<char> buf(max + 1);
    int key;
    for (;;) {
        el_state *el = el_new(pop, buf.data(), max + 1, pattern.c_str(), " ? ", -1, 1);
        key = el_run(el);
        el_free(el);
        if (key == 354 || key == 256 || !refuse_empty || buf[0])
            break;
        beep(); // an empty pattern
    }
    pp_free(pop);
    scr_restore(snap);
    if (key != 354 && key != 256)
        pattern = buf.data();
    return key;
}
