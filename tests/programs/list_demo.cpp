// Drives the selection list for the screen tests.  Usage:
//   list_demo [--multi] [--count N] [--width W] [--rows R] [--cols C]
//                   [--disable I] [--type] [--varied]
// The items are "item 1" ... "item N" except that item 5 is "bravo" and item
// 8 "delta", so that first-letter jumps have one and several matches; with
// --varied they are texts of different lengths and letters, as in a list of
// names (for the benches: rows that differ in more than a digit).  The
// list runs in a framed window at row 3, column 2; afterwards row 0 says what
// was chosen and with which key, and "q" quits ("r" runs the list again).
#include "framework/app_start.h"
#include "framework/keys.h"
#include "framework/select_list.h"
#include "framework/windows.h"

#include <curses.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

void app_cleanup() {}

namespace {

void status(const std::string &text) {
    mvaddstr(0, 0, text.c_str());
    clrtoeol();
    refresh();
}

int changes = 0;
void on_change(int current) {
    ++changes;
    mvprintw(1, 0, "current %d changes %d", current, changes);
    clrtoeol();
    wnoutrefresh(stdscr);
}

} // namespace

int main(int argc, char **argv) {
    bool multi = false, type = false, varied = false;
    int count = 10, width = 10, rows = 6, cols = 50, disable = -1;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--multi")
            multi = true;
        else if (a == "--type")
            type = true;
        else if (a == "--varied")
            varied = true;
        else if (a == "--count" && i + 1 < argc)
            count = std::atoi(argv[++i]);
        else if (a == "--width" && i + 1 < argc)
            width = std::atoi(argv[++i]);
        else if (a == "--rows" && i + 1 < argc)
            rows = std::atoi(argv[++i]);
        else if (a == "--cols" && i + 1 < argc)
            cols = std::atoi(argv[++i]);
        else if (a == "--disable" && i + 1 < argc)
            disable = std::atoi(argv[++i]);
    }
    std::vector<std::string> names;
    for (int i = 1; i <= count; ++i)
        if (varied)
            names.push_back("entry " + std::to_string(i) + " " +
                            std::string(static_cast<size_t>(5 + i % 31), static_cast<char>('a' + i % 26)));
        else
            names.push_back(i == 5 ? "bravo" : i == 8 ? "delta" : "item " + std::to_string(i));
    std::vector<char *> items;
    for (auto &n : names)
        items.push_back(n.data());
    items.push_back(nullptr);

    ap_start();
    WINDOW *w = pp_new(rows + 2, cols + 2, 3, 2);
    WINDOW *input = newwin(1, COLS, LINES - 2, 0);
    list_state *ls = list_new(items.data(), width, w);
    list_set_callback(ls, on_change);
    std::vector<char> mask(static_cast<size_t>(count), 1);
    if (disable >= 0 && disable < count) {
        mask[static_cast<size_t>(disable)] = 0;
        list_set_enabled(ls, mask.data());
    }
    status("list demo ready");
    for (;;) {
        std::string result;
        char text[64] = "";
        if (multi) {
            std::vector<int> got = type ? list_select_multi_or_type(ls, input, "Name: ", text, sizeof text)
                                        : list_select_multi(ls);
            result = "marked";
            for (int i : got)
                result += " " + std::to_string(i);
        } else {
            int i = type ? list_select_or_type(ls, input, "Name: ", text, sizeof text) : list_select(ls);
            result = "chosen " + std::to_string(i);
        }
        result += " key " + std::to_string(list_last_key());
        if (type)
            result += std::string(" text [") + text + "]";
        status(result);
        int key;
        while ((key = get_wkey(stdscr)) != 'q' && key != 'r')
            ;
        if (key == 'q')
            break;
    }
    list_free(ls);
    pp_free(w);
    ap_end_clear();
    return 0;
}
