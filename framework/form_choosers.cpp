// The default choosers of DATE, USER, FILE and DIRECTORY fields and the
// pop-up beside a field.  Pop-ups are placed from the real screen size and
// kept on it; one that cannot be made is reported, never the end of the run.
#include "framework/form_choosers.h"

#include "framework/app_start.h"
#include "framework/calendar.h"
#include "framework/dates.h"
#include "framework/file_chooser.h"
#include "framework/form_engine.h"
#include "framework/messages.h"
#include "framework/select_list.h"
#include "framework/snapshot.h"
#include "framework/windows.h"
#include "platform/sys_path.h"
#include "platform/user_db.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

constexpr int SECTION_FORMS = 3;

int file_mode = 2;

struct user_list {
    bool read = false;
    std::vector<std::string> names;
    std::vector<char *> items; // null-ended, into names
    int longest = 0;
};
user_list users;

[[noreturn]] void chooser_fatal(int message, const char *routine) {
    ap_end_clear();
    std::fputs(msg_text(message, SECTION_FORMS), stderr);
    std::fprintf(stderr, "\n %s: %s\n", msg_text(18, SECTION_FORMS), routine);
    std::exit(1);
}

// A pop-up that could not be made: say so where the user looks.
void no_window() {
    beep();
    fm_describe(msg_text(15, SECTION_FORMS));
}

// A framed window of rows x cols at (row, col), moved and cut to fit the
// screen; null when the screen cannot hold a frame with one inner row.
WINDOW *popup_on_screen(int rows, int cols, int row, int col) {
    rows = std::min(rows, LINES);
    cols = std::min(cols, COLS);
    if (rows < 3 || cols < 3)
        return nullptr;
    row = std::clamp(row, 0, LINES - rows);
    col = std::clamp(col, 0, COLS - cols);
    return pp_new(rows, cols, row, col);
}

} // namespace

void fm_set_file_mode(int mode) {
    file_mode = mode;
}

char **fm_read_users(int *longest) {
    if (!users.read) {
        try {
            std::vector<passwd_entry> entries;
            pw_read_file(sys_path("/etc/passwd"), entries);
            for (auto &e : entries)
                if (!e.name.empty())
                    users.names.push_back(e.name);
            std::sort(users.names.begin(), users.names.end(), [](const std::string &a, const std::string &b) {
                return std::strcmp(a.c_str(), b.c_str()) < 0;
            });
            users.names.erase(std::unique(users.names.begin(), users.names.end()), users.names.end());
            for (auto &n : users.names) {
                users.items.push_back(n.data());
                users.longest = std::max(users.longest, static_cast<int>(n.size()));
            }
            users.items.push_back(nullptr);
        } catch (const std::bad_alloc &) {
            chooser_fatal(16, "fm_read_users()");
        }
        users.read = true;
    }
    if (longest)
        *longest = users.longest;
    return users.items.data();
}

WINDOW *open_ppview(const char *title, int width, WINDOW *areawin) {
    int ay, ax;
    getbegyx(areawin, ay, ax);
    int rows = 10, cols = width + 5;
    // Below the area, or above it when the screen's last line would be passed.
    int row = ay + 11 > LINES - 1 ? ay - 11 : ay + 1;
    WINDOW *win = popup_on_screen(rows, cols, row, ax - 1);
    if (!win) {
        no_window();
        return nullptr;
    }
    if (title && *title)
        pp_title(win, title, 2);
    return win;
}

namespace {

// The user list in a pop-up beside the area window; `choose` runs the list
// and takes what was chosen.  Returns the key that ended the list.
template <typename Choose> int choose_from_users(WINDOW *win, Choose choose) {
    int longest = 0;
    char **names = fm_read_users(&longest);
    int width = std::max(longest, 1);
    WINDOW *snap = scr_save();
    WINDOW *pop = open_ppview("", width, win);
    if (!pop) {
        scr_restore(snap);
        return 354;
    }
    int key = 354;
    if (list_state *ls = list_new(names, width, pop)) {
        choose(ls, names);
        key = list_last_key();
        list_free(ls);
    }
    pp_free(pop);
    scr_restore(snap);
    return key;
}

} // namespace

int fm_choose_users(char *text, WINDOW *win) {
    return choose_from_users(win, [&](list_state *ls, char **names) {
        std::vector<int> chosen = list_select_multi(ls);
        if (chosen.empty())
            return;
        size_t limit = static_cast<size_t>(getmaxx(win));
        std::string t = text;
        for (int i : chosen) {
            if (i < 0)
                break;
            std::string name = names[i];
            size_t need = t.size() + (t.empty() ? 0 : 1) + name.size();
            if (need >= limit || need >= static_cast<size_t>(FM_TEXT_BUF))
                break;
            if (!t.empty())
                t += ' ';
            t += name;
        }
        std::snprintf(text, FM_TEXT_BUF, "%s", t.c_str());
    });
}

int fm_choose_user(char *text, WINDOW *win) {
    return choose_from_users(win, [&](list_state *ls, char **names) {
        int i = list_select(ls);
        if (i >= 0)
            std::snprintf(text, FM_TEXT_BUF, "%s", names[i]);
    });
}

int fm_choose_date(char *text, WINDOW *) {
    WINDOW *snap = scr_save();
    WINDOW *pop = popup_on_screen(10, 70, 10, 5);
    // Cut to a small screen, the pop-up may not hold the three months.
    if (pop && (getmaxx(pop) < DT_CAL_MIN_COLS || getmaxy(pop) < DT_CAL_MIN_ROWS)) {
        pp_free(pop);
        pop = nullptr;
    }
    if (!pop) {
        scr_restore(snap);
        no_window();
        return 354;
    }
    pp_title(pop, msg_text(10, 5), 2);
    int d, m, y;
    dt_today_now(&d, &m, &y);
    int pd = d, pm = m, py = y;
    if (text[0] && dt_parse_date(text, &pd, &pm, &py)) {
        d = pd;
        m = pm;
        y = py;
    }
    pp_refresh(pop);
    dt_day chosen = dt_calendar(dt_day_number(d, m, y), pop, nullptr, nullptr, nullptr);
    int key = 354;
    if (chosen > 0 && dt_from_day_number(chosen, &d, &m, &y)) {
        char buf[DT_DATE_MAX + 1];
        dt_format_date(buf, 2, d, m, y);
        std::snprintf(text, FM_TEXT_BUF, "%s", buf);
        key = 352;
    }
    pp_free(pop);
    scr_restore(snap);
    return key;
}

int fm_choose_file(char *text, WINDOW *) {
    WINDOW *snap = scr_save();
    int col = getcurx(stdscr);
    WINDOW *pop = popup_on_screen(11, 40, LINES - 11, std::min(col, COLS - 40));
    if (!pop) {
        scr_restore(snap);
        no_window();
        return 354;
    }
    char path[FSEL_PATH_MAX] = "";
    char *name = fsel_choose("", file_mode, path, pop, nullptr, nullptr, "");
    int key = name ? list_last_key() : 354;
    if (name) {
        // The root's directory is "/": no second slash before the name.
        std::string full =
            std::strcmp(path, "/") == 0 ? "/" + std::string(name) : std::string(path) + "/" + name;
        if (full.size() >= static_cast<size_t>(FM_TEXT_BUF)) {
            beep();
            key = 354;
        } else {
            std::snprintf(text, FM_TEXT_BUF, "%s", full.c_str());
        }
    }
    fsel_reset();
    pp_free(pop);
    scr_restore(snap);
    return key;
}
