// The form engine: navigation between the enterable fields, editing by field
// type, choosers and actions, the program's check, drawing, and the value
// accessors.  Help topics are pushed and then the stack put back to the depth
// it had, so a refused push never pops someone else's topic.
#include "framework/form_engine.h"

#include "framework/app_start.h"
#include "framework/colour.h"
#include "framework/form_choosers.h"
#include "framework/help.h"
#include "framework/keys.h"
#include "framework/line_editor.h"
#include "framework/messages.h"
#include "framework/mouse.h"
#include "framework/soft_labels.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

constexpr int SECTION_FORMS = 3;
constexpr int SECTION_GENERAL = 5;

// The drawing and editing helpers share these two. fm_run sets them and puts the earlier pair
// back, so a form run from inside another form's check, action or chooser leaves the outer one
// with its own windows.
WINDOW *form_win = nullptr; // the current form window
WINDOW *desc_win = nullptr; // the current description window

// An area's text, cut to its length.
void put_text(fm_area *a, const char *text) {
    // At most len characters and a NUL are written, so the area's buffer must have len + 1 bytes.
    // With len 8, a text of 12 characters keeps its first 8.
    std::snprintf(a->str(), static_cast<size_t>(a->len) + 1, "%s", text);
}

bool valid_field(const fm_form *form, int f) {
    return form && f >= 0 && f < form->nfields;
}

fm_area *first_area(fm_form *form, int f) {
    if (!valid_field(form, f) || form->fields[f].nareas < 1)
        return nullptr;
    return form->fields[f].areas[0];
}
const fm_area *first_area(const fm_form *form, int f) {
    return first_area(const_cast<fm_form *>(form), f);
}

// The index is not checked here, so callers must pass one in range. Fields that are hidden,
// disabled or without a first area are passed over by navigation.
bool enterable(const fm_form *form, int f) {
    const fm_field &fl = form->fields[f];
    return !(fl.flags & (FM_HIDDEN | FM_DISABLED_FLAG)) && fl.nareas > 0 && fl.areas[0];
}

// Passing -1 starts the search at field 0. The search does not wrap: -1 means none is left, and
// form_loop decides whether to go round or to stop.
int next_enterable(const fm_form *form, int f) {
    for (int i = f + 1; i < form->nfields; ++i)
        if (enterable(form, i))
            return i;
    return -1;
}
// The mirror of next_enterable: passing nfields starts the search at the last field.
int prev_enterable(const fm_form *form, int f) {
    for (int i = f - 1; i >= 0; --i)
        if (enterable(form, i))
            return i;
    return -1;
}
int first_enterable(const fm_form *form) {
    return next_enterable(form, -1);
}
int last_enterable(const fm_form *form) {
    return prev_enterable(form, form->nfields);
}

// FILE and DIRECTORY fields hold a whole path and scroll in their area,
// unless the program chose a length itself.
void give_path_length(fm_form *form, int f) {
    fm_field &fl = form->fields[f];
    if ((fl.type != FM_FILE && fl.type != FM_DIRECTORY) || (fl.flags & FM_LENGTH_SET))
        return;
    // The length is only raised, and the flag is set even when it was long enough, so later calls
    // from drawing, running or setting text change nothing. The flag also changes the last
    // argument edit_text gives to el_init.
    if (fm_area *a = first_area(form, f)) {
        if (a->len < FM_MAX_TEXT)
            a->set_len(FM_MAX_TEXT);
        fl.flags |= FM_LENGTH_SET;
    }
}
void give_path_lengths(fm_form *form) {
    for (int f = 0; f < form->nfields; ++f)
        give_path_length(form, f);
}

// Pushes a topic and remembers the depth to go back to.
struct help_scope {
    int depth;
    // The depth is read before the push, so a topic of 0 or less pushes nothing and the destructor
    // still returns to the right place. The scopes for form, field and area nest and unwind in
    // reverse order.
    explicit help_scope(int topic) : depth(hp_depth()) {
        if (topic > 0)
            hp_push_topic(topic);
    }
    ~help_scope() { hp_set_depth(depth); }
    help_scope(const help_scope &) = delete;
    help_scope &operator=(const help_scope &) = delete;
};

void show_desc(const char *text) {
    if (!desc_win)
        return;
    // The new text is written first and the rest of the line cleared after it, so the tail of a
    // longer earlier description does not stay. A null text empties the line.
    mvwaddstr(desc_win, 0, 0, text ? text : "");
    wclrtoeol(desc_win);
    wrefresh(desc_win);
}

// The area's own description goes before the field's; with neither, the line is cleared.
void show_area_desc(const fm_field &fl, const fm_area *a) {
    if (a && a->desc)
        show_desc(a->desc->c_str());
    else
        show_desc(fl.desc ? fl.desc->c_str() : "");
}

void put_char(WINDOW *win, int row, int col, char c) {
    // An area that starts in column 0 has its opening delimiter at column -1, which is dropped
    // here. The cast keeps characters above 127 from being sign-extended into the attribute bits
    // of a chtype.
    if (col >= 0)
        mvwaddch(win, row, col, static_cast<unsigned char>(c));
}

// The delimiters stand just outside the text: one column before first, and at end, which is the
// column after the last text cell. Hiding writes blanks over both.
void draw_delims(WINDOW *win, const fm_area *a, bool hidden) {
    put_char(win, a->row, a->first - 1, hidden ? ' ' : fm_open_delim());
    put_char(win, a->row, a->end, hidden ? ' ' : fm_close_delim());
}

void draw_field(fm_form *form, int f, WINDOW *win) {
    fm_field &fl = form->fields[f];
    if (fl.nareas < 1 || !fl.areas[0])
        return;
    const fm_area *a0 = fl.areas[0];
    bool hidden = fl.flags & FM_HIDDEN;
    // Blanking comes before the test for a disabled field, because such a field is drawn no
    // further but must still be wiped when it is marked blank. The loop includes end, so the
    // closing delimiter goes too.
    if (fl.flags & FM_BLANK) {
        const fm_area *last = fl.areas[fl.nareas - 1];
        for (int c = a0->first; c <= last->end; ++c)
            put_char(win, a0->row, c, ' ');
    }
    if (fl.flags & FM_DISABLED_FLAG)
        return;
    switch (fl.type) {
    case FM_SELECT:
    case FM_VSELECT: {
        // Just the delimiters around the chosen area are drawn; the labels themselves come from
        // the form's rows, which draw_all has already written. A choice out of range marks
        // nothing.
        if (!hidden && fl.choice >= 0 && fl.choice < fl.nareas)
            draw_delims(win, fl.areas[fl.choice], false);
        break;
    }
    case FM_BOOLEAN:
        for (int i = 0; i < fl.nareas; ++i) {
            const fm_area *a = fl.areas[i];
            const char *t = a->str();
            // Bit i of the value picks the first character of the area's text when set and the
            // second when clear. With the text "YN" in three areas and value 5, they show Y, N, Y.
            // The test of t[0] avoids reading past the NUL of an empty text; a missing character
            // is drawn as a blank.
            char c = (fl.value >> i) & 1 ? t[0] : (t[0] ? t[1] : '\0');
            put_char(win, a->row, a->first, c ? c : ' ');
            draw_delims(win, a, hidden);
        }
        break;
    case FM_MENU:
        break;
    case FM_LIST:
        if (!fl.list.empty() && !fl.list[0].empty())
            mvwaddnstr(win, a0->row, a0->first, "...", std::max(0, a0->width()));
        if (!hidden)
            draw_delims(win, a0, false);
        break;
    default: {
        int w = std::max(0, a0->width());
        // The text is cut to the visible width and padded with blanks, so a shorter text wipes a
        // longer one: "ab" in 5 columns is written as "ab" and three blanks. A path longer than
        // its area shows its beginning.
        std::string shown(a0->str(), strnlen(a0->str(), static_cast<size_t>(w)));
        shown.resize(static_cast<size_t>(w), ' ');
        mvwaddnstr(win, a0->row, a0->first, shown.c_str(), w);
        if (!hidden)
            draw_delims(win, a0, false);
        break;
    }
    }
}

void draw_all(fm_form *form, WINDOW *win) {
    // Blanks past the window's edge would wrap onto the next row.
    int width = getmaxx(win);
    for (int r = 0; r < form->nrows; ++r) {
        // A failed move means that the window has no such row, so the rows after it would fail
        // too.
        if (wmove(win, r, 0) == ERR)
            break;
        const std::string &row = form->rows[static_cast<size_t>(r)];
        int n = std::min(static_cast<int>(row.size()), width);
        waddnstr(win, row.c_str(), n);
        // After a row of full width the cursor is no longer behind the text, and clearing from
        // there could wipe a cell that belongs to something else.
        if (n < width)
            wclrtoeol(win);
    }
    // Fields come after all the rows, since their text and delimiters lie on top of the layout.
    for (int f = 0; f < form->nfields; ++f)
        draw_field(form, f, win);
}

// The field under the pointer, -1 when none (or outside the window).
int field_at_pointer(fm_form *form, WINDOW *win) {
    int by, bx, h, w;
    getbegyx(win, by, bx);
    getmaxyx(win, h, w);
    // The pointer is kept in screen coordinates, so the window's origin is taken off before
    // comparing with areas, which are relative to the window.
    int row = mouse_row - by, col = mouse_col - bx;
    if (row < 0 || col < 0 || row >= h || col >= w)
        return -1;
    for (int f = 0; f < form->nfields; ++f) {
        const fm_field &fl = form->fields[f];
        if (fl.nareas < 1 || !fl.areas[0])
            continue;
        // A SELECT is hit only on one of its areas, each tested on its own row, because its
        // choices may be spread over several rows.
        if (fl.type == FM_SELECT) {
            for (int i = 0; i < fl.nareas; ++i) {
                const fm_area *a = fl.areas[i];
                if (a->row == row && col >= a->first && col <= a->end)
                    return f;
            }
        } else if (fl.areas[0]->row == row && col <= fl.areas[0]->end) {
            // There is no lower limit on the column, so a click on the label to the left counts as
            // well. Of fields on one row the first that reaches the pointer wins: with ends at 20
            // and 50, in that order, column 30 belongs to the second.
            return f;
        }
    }
    return -1;
}

// Unlike field_at_pointer this also accepts the opening delimiter's column. The result is an index
// into the field's areas, or -1.
int area_at_pointer(const fm_field &fl, WINDOW *win) {
    int by, bx;
    getbegyx(win, by, bx);
    int row = mouse_row - by, col = mouse_col - bx;
    for (int i = 0; i < fl.nareas; ++i) {
        const fm_area *a = fl.areas[i];
        if (a->row == row && col >= a->first - 1 && col <= a->end)
            return i;
    }
    return -1;
}

// ---- text editing --------------------------------------------------------------

int digit_filter(el_state *, int ch) {
    return ch >= '0' && ch <= '9';
}
int hex_filter(el_state *, int ch) {
    // Key codes from 256 up must be kept from strchr, which narrows its argument to a char: 304
    // would be found as '0'. Zero is excluded because strchr finds the string's own NUL.
    return ch < 256 && std::strchr("0123456789abcdefABCDEF", ch) != nullptr && ch != 0;
}

// These end the editing of a field that has an action. Among them is 284, on which edit_text calls
// the action, and 705, on which it opens the chooser. The list ends in 0.
const int action_keys[] = {354, 352, 272, 257, 261, 270, 258, 281, 282, 283, 705, 284,
                           285, 286, 287, 288, 289, 280, 268, 267, 263, 26,  510, 0};
int action_term(el_state *, int key) {
    return el_in_keys(action_keys, key);
}

// Writes a text into an area window (after a chooser), from its start.
void show_in_window(WINDOW *win, const char *text) {
    int w = getmaxx(win);
    wmove(win, 0, 0);
    waddnstr(win, text, w);
    wclrtoeol(win);
    wnoutrefresh(win);
    doupdate();
}

WINDOW *area_window(const fm_area *a) {
    // The derived window shares its cells with the form window, so what is written in it appears
    // in the form. The width is at least 1 because curses takes 0 columns as "up to the right
    // edge". The caller must delete the window, and must expect null.
    return derwin(form_win, 1, std::max(1, a->width()), a->row, a->first);
}

// Each turn runs the line editor once. A key that asks for the chooser or the action calls it on
// the buffer and usually goes back to editing; other keys end the loop and are returned to
// form_loop. The area itself is written once, after the loop, so refused texts never reach it.
int edit_text(fm_form *form, int f, bool last, el_filter_fn filter, fm_chooser chooser) {
    fm_field &fl = form->fields[f];
    fm_area *a = fl.areas[0];
    show_area_desc(fl, a);
    help_scope help(a->help);
    WINDOW *win = area_window(a);
    if (!win) {
        beep();
        // form_loop takes 354 as cancel and leaves the form, so a field that gets no window does
        // not make it loop for ever.
        return 354;
    }
    set_window_colour(win, form_window);
    // The chooser's buffer holds 1024 characters; a LIST area's text and
    // its end of string need one more.
    std::vector<char> store(static_cast<size_t>(std::max(FM_TEXT_BUF, a->len + 1)), '\0');
    char *buf = store.data();
    const size_t bufsize = store.size();
    std::snprintf(buf, bufsize, "%s", a->str());
    // The editor is given len + 1 bytes, while a chooser or an action works on the whole buffer.
    // That is why the length is tested again after they return.
    int size = a->len + 1;
    int key;
    for (;;) {
        el_state st;
        // The editor works in buf, so the starting text is handed over as a separate copy.
        std::string init = buf;
        el_init(&st, win, buf, size, init.c_str(), nullptr, fl.type == FM_USER ? -1 : 0,
                (fl.flags & FM_LENGTH_SET) ? 1 : 0);
        if (filter)
            el_set_filter(&st, filter);
        if (fl.action)
            el_set_term_test(&st, action_term);
        key = el_run(&st);
        // The chooser opens on its key 705, or on 352 when the whole text is a single "?". Without
        // a chooser both simply end the editing, and the "?" stays as text.
        bool wanted = key == 705 || (key == 352 && std::strcmp(buf, "?") == 0);
        int result;
        std::string before;
        if (wanted && chooser) {
            if (key == 352)
                buf[0] = '\0'; // the "?" asked for the chooser; it is no text
            // The copy is taken after the "?" is cleared, so a cancelled chooser gives back an
            // empty field and not the question mark.
            before = buf;
            result = chooser(buf, win);
        } else if (!wanted && fl.action && key == 284) {
            before = buf;
            result = fl.action(buf, win, &st);
        } else {
            el_release(&st);
            break;
        }
        el_release(&st);
        // The strlen below relies on a NUL within the buffer, whatever the callback has written.
        buf[bufsize - 1] = '\0';
        // A result of 354 puts the earlier text back; 357 goes on editing with the buffer as the
        // callback left it. Any other result counts as a text taken, subject to the length test.
        if (result == 354) {
            std::snprintf(buf, bufsize, "%s", before.c_str());
            continue;
        }
        if (result == 357)
            continue;
        if (static_cast<int>(std::strlen(buf)) > a->len) {
            // A chosen text cut short could name another file: refuse it.
            beep();
            std::snprintf(buf, bufsize, "%s", before.c_str());
            continue;
        }
        // On the last field the user stays in the editor with the new text. Moving on with 257
        // would wrap to the first field or, with stop_after set, end the form at once.
        if (last)
            continue;
        show_in_window(win, buf);
        // A taken text acts as if the user had pressed the key for the next field.
        key = 257;
        break;
    }
    // The flag is set only when the text differs, and it is not cleared here, so a change from an
    // earlier visit is kept.
    if (std::strcmp(buf, a->str()) != 0) {
        put_text(a, buf);
        fl.flags |= FM_CHANGED;
    }
    delwin(win);
    return key;
}

// Standout over an area and its two delimiter columns, or back to plain.
void highlight(WINDOW *win, const fm_area *a, bool on) {
    attr_t attrs;
    short pair;
    // The window's current colour pair is read and passed on, so that only the attribute changes;
    // mvwchgat leaves the characters alone.
    wattr_get(win, &attrs, &pair, nullptr);
    int col = std::max(0, a->first - 1);
    // For first 10 and end 14 this covers columns 9 to 14, six cells. An area at column 0 has no
    // cell for the opening delimiter and starts at 0.
    int n = a->end - col + 1;
    mvwchgat(win, a->row, col, n, on ? highlight_attr() : A_NORMAL, pair, nullptr);
}

// Runs SELECT and BOOLEAN fields without the line editor. The index i is the highlighted area,
// which becomes the choice of a SELECT only through take. The field needs at least one area, as
// enterable ensures, because the steps are taken modulo n.
int cycle_choice(fm_form *form, int f) {
    fm_field &fl = form->fields[f];
    WINDOW *win = form_win;
    bool select = fl.type == FM_SELECT;
    int n = fl.nareas;
    int i = (fl.choice >= 0 && fl.choice < n) ? fl.choice : 0;
    // The delimiters are removed while the highlight moves about; draw_field puts them round the
    // final choice at the end.
    if (select)
        draw_delims(win, fl.areas[i], true);
    // Does nothing for a BOOLEAN, and taking the choice that is already set does not mark the
    // field as changed.
    auto take = [&](int j) {
        if (select && fl.choice != j) {
            fl.choice = static_cast<int16_t>(j);
            fl.flags |= FM_CHANGED;
        }
    };
    // Flips bit j alone: value 5 with j = 1 becomes 7. The mark is redrawn at once by the same
    // rule as in draw_field.
    auto toggle = [&](int j) {
        fl.value ^= (1 << j);
        fl.flags |= FM_CHANGED;
        const fm_area *a = fl.areas[j];
        const char *t = a->str();
        char c = (fl.value >> j) & 1 ? t[0] : (t[0] ? t[1] : '\0');
        put_char(win, a->row, a->first, c ? c : ' ');
    };
    int key;
    for (;;) {
        const fm_area *a = fl.areas[i];
        highlight(win, a, true);
        show_area_desc(fl, a);
        {
            // The inner block keeps the area's topic on the help stack just while the key is
            // awaited, so moving to another area does not pile topics up.
            help_scope help(a->help);
            wrefresh(win);
            key = get_wkey(win);
        }
        highlight(win, a, false);
        if (key == ' ') {
            if (!select)
                toggle(i);
            i = (i + 1) % n;
            continue;
        }
        if (key == 260) {
            i = (i + 1) % n;
            continue;
        }
        if (key == 259 || key == 262) {
            // Adding n first keeps the remainder from going negative: with 3 areas, going back
            // from 0 gives 2.
            i = (i - 1 + n) % n;
            continue;
        }
        if (key > ' ' && key < 256) {
            // Capitals are folded to small letters before the comparison, so a letter in hotkeys
            // must be stored small to match. A blank there means that the area has no hotkey, and
            // a NUL ends the list early.
            int c = key >= 'A' && key <= 'Z' ? key - 'A' + 'a' : key;
            int j = -1;
            for (int k = 0; k < n && fl.hotkeys[k]; ++k)
                if (fl.hotkeys[k] != ' ' && static_cast<unsigned char>(fl.hotkeys[k]) == c) {
                    j = k;
                    break;
                }
            if (j < 0) {
                beep();
                continue;
            }
            take(j);
            i = j;
            // A hotkey also finishes the field: 352 makes form_loop go to the next one, or end the
            // form after the last.
            key = 352;
            break;
        }
        // These keys leave the choice as it was, whereas other keys that reach the end of the loop
        // take the highlighted area first.
        if (key == 256 || key == 354 || key == 281)
            break;
        if (key == 510) {
            // A click outside the field's areas takes the highlighted one and passes the click on,
            // so that form_loop can find the field it belongs to. Inside, it picks a choice or
            // flips a mark and stays.
            int j = area_at_pointer(fl, win);
            if (j < 0) {
                take(i);
                break;
            }
            if (select) {
                if (j != fl.choice) {
                    take(j);
                    i = j;
                }
            } else {
                i = j;
                toggle(j);
            }
            continue;
        }
        take(i);
        break;
    }
    draw_field(form, f, win);
    wrefresh(win);
    return key;
}

// A DEFINE field's text in standout over its whole area.
void draw_marked(WINDOW *win, const fm_area *a) {
    int w = std::max(1, a->width());
    wattron(win, highlight_attr());
    mvwaddnstr(win, 0, 0, std::string(static_cast<size_t>(w), ' ').c_str(), w);
    mvwaddnstr(win, 0, 0, a->str(), w);
    wattroff(win, highlight_attr());
    wrefresh(win);
}

// A DEFINE field is not typed into. Its chooser opens as soon as the field is entered, and the
// chooser's result serves as the key by which form_loop moves on.
int run_define(fm_form *form, int f, fm_chooser chooser) {
    fm_field &fl = form->fields[f];
    fm_area *a = fl.areas[0];
    show_area_desc(fl, a);
    help_scope help(a->help);
    WINDOW *win = area_window(a);
    if (!win) {
        beep();
        return 354;
    }
    draw_marked(win, a);
    int key;
    if (!chooser) {
        // Nothing to choose from: the field only passes keys on.
        key = get_wkey(win);
    } else {
        char buf[FM_TEXT_BUF];
        std::snprintf(buf, sizeof buf, "%s", a->str());
        key = chooser(buf, win);
        buf[FM_TEXT_BUF - 1] = '\0';
        if (key == 357 || (key != 354 && static_cast<int>(std::strlen(buf)) > a->len)) {
            // Nothing taken (a text cut short could name something else):
            // the old text stays and the field waits for the next key, so
            // the chooser does not open again at once.
            beep();
            draw_marked(win, a);
            key = get_wkey(win);
        } else if (key != 354) {
            // Results other than 354 and 357 mean that the text was taken; the result is still
            // returned, so the chooser decides where the form goes next.
            show_in_window(win, buf);
            if (std::strcmp(buf, a->str()) != 0) {
                put_text(a, buf);
                fl.flags |= FM_CHANGED;
            }
        }
    }
    delwin(win);
    return key;
}

// A number field's text read as its type reads it: decimal for VALUE, a
// hexadecimal word for HEXVAL.
struct field_number {
    bool present = false; // the text holds a number
    bool in_range = true; // and the field's 32 bits hold it
    long long value = 0;
};

field_number read_number(const char *text, bool hex) {
    field_number n;
    // The conversion functions set errno on overflow but do not reset it, so an old ERANGE would
    // make a good number look too large.
    errno = 0;
    char *end = nullptr;
    if (hex) {
        unsigned long long v = std::strtoull(text, &end, 16);
        // strtoull accepts a minus sign and wraps the number, so "-1" would come out as a huge
        // value; a text with a minus is therefore taken as holding no number.
        n.present = end != text && std::strchr(text, '-') == nullptr;
        // A text without a number counts as in range with value 0, so an empty field is accepted.
        // "1FFFFFFFF" converts but exceeds 32 bits and is refused.
        n.in_range = !n.present || (errno != ERANGE && v <= 0xffffffffULL);
        n.value = n.present ? static_cast<long long>(v) : 0;
    } else {
        long long v = std::strtoll(text, &end, 10);
        n.present = end != text;
        n.in_range = !n.present || (errno != ERANGE && v >= INT32_MIN && v <= INT32_MAX);
        n.value = n.present ? v : 0;
    }
    return n;
}

// VALUE and HEXVAL: a number the field cannot hold is refused (beep, the old
// text back) and the field edited again, unless the user cancelled; the same
// number spelt another way is no change.
int edit_number(fm_form *form, int f, bool last) {
    fm_field &fl = form->fields[f];
    fm_area *a = fl.areas[0];
    bool hex = fl.type == FM_HEXVAL;
    const std::string old_text = a->str();
    // edit_text sets the changed flag on any difference in spelling, so the flag's earlier state
    // is kept to be put back when the number turns out the same.
    const int old_changed = fl.flags & FM_CHANGED;
    const field_number old = read_number(old_text.c_str(), hex);
    int key;
    field_number now;
    for (;;) {
        key = edit_text(form, f, last, hex ? hex_filter : digit_filter, fl.chooser);
        now = read_number(a->str(), hex);
        if (now.in_range)
            break;
        beep();
        put_text(a, old_text.c_str());
        fl.flags = static_cast<int16_t>((fl.flags & ~FM_CHANGED) | old_changed);
        // The number goes back together with the text. If the old text was itself out of range
        // there is no number to return to, and the value becomes 0.
        now = old.in_range ? old : field_number{};
        if (key == 354 || key == 256)
            break;
    }
    // An accepted hexadecimal number is rewritten in capitals with leading zeros: "ff" in an area
    // of 4 becomes "00FF". The limit of 32 on the width keeps the result within tmp.
    if (hex && now.present) {
        char tmp[64];
        std::snprintf(tmp, sizeof tmp, "%0*llX", std::clamp(a->width(), 0, 32),
                      static_cast<unsigned long long>(now.value));
        put_text(a, tmp);
    }
    if (now.present && old.present && old.in_range && now.value == old.value)
        fl.flags = static_cast<int16_t>((fl.flags & ~FM_CHANGED) | old_changed);
    // Going through the unsigned type keeps all 32 bits: FFFFFFFF in a HEXVAL field is stored as
    // -1, and a negative decimal number comes through unchanged.
    fl.value = static_cast<int32_t>(static_cast<uint32_t>(now.value));
    return key;
}

fm_chooser default_chooser(const fm_field &fl) {
    // A chooser set by the program goes before the built-in one for the type.
    if (fl.chooser)
        return fl.chooser;
    switch (fl.type) {
    case FM_DATE:
        return fm_choose_date;
    case FM_USER:
        return fm_choose_users;
    case FM_FILE:
    case FM_DIRECTORY:
        return fm_choose_file;
    default:
        return nullptr;
    }
}

int edit_field(fm_form *form, int f, bool last) {
    fm_field &fl = form->fields[f];
    show_desc("");
    help_scope help(fl.help);
    int key;
    switch (fl.type) {
    case FM_SELECT:
    case FM_BOOLEAN:
        key = cycle_choice(form, f);
        break;
    case FM_VALUE:
    case FM_HEXVAL:
        key = edit_number(form, f, last);
        break;
    case FM_DATE:
    case FM_USER:
    case FM_FILE:
    case FM_DIRECTORY: {
        // These types can open a chooser, so label 3 is changed while the field is edited, and the
        // whole set is put back afterwards.
        char saved[fkey_count][fkey_width + 1];
        fkey_save(saved);
        fkey_set_label_quiet(3, msg_text(26, SECTION_GENERAL));
        if (fl.type == FM_FILE || fl.type == FM_DIRECTORY)
            fm_set_file_mode(fl.type == FM_FILE ? 2 : 0);
        key = edit_text(form, f, last, nullptr, default_chooser(fl));
        fkey_restore(saved);
        break;
    }
    case FM_DEFINE:
        key = run_define(form, f, fl.chooser);
        break;
    default:
        key = edit_text(form, f, last, nullptr, fl.chooser);
        break;
    }
    return key;
}

// Each turn edits one field, lets the program check it, redraws, and turns the key into the next
// field or an exit. The return value is the key that ended the form. At least one field must be
// enterable, which fm_run has tested.
int form_loop(fm_form *form) {
    int key;
    {
        help_scope help(form->help);
        draw_all(form, form_win);
        wrefresh(form_win);
        int cur = form->current;
        // If the requested field cannot be entered, the search goes on after it and then from the
        // top: with 3 and 4 disabled and 3 requested, it ends at the first enterable field.
        if (cur < 0 || cur >= form->nfields || !enterable(form, cur)) {
            int n = next_enterable(form, cur < 0 || cur >= form->nfields ? -1 : cur);
            cur = n >= 0 ? n : first_enterable(form);
        }
        for (;;) {
            // Set before the field is edited, so that callbacks asking fm_current get the field
            // they are called for.
            form->current = static_cast<int16_t>(cur);
            // Worked out anew for each field, because callbacks may show or hide fields in the
            // meantime.
            bool last = next_enterable(form, cur) < 0;
            key = edit_field(form, cur, last);
            // A click on the field being edited is no attempt to leave it, so it is edited again
            // without the check.
            if (key == 510 && field_at_pointer(form, form_win) == cur)
                continue;
            // A refusal keeps the user in the same field. Only 354 gets past the check; 256 and
            // 272 end the form too, but must pass it first.
            if (key != 354 && form->check && !form->check(cur))
                continue;
            // The check may have changed other fields, so the whole form is redrawn and not just
            // the one left.
            draw_all(form, form_win);
            wrefresh(form_win);
            int next;
            switch (key) {
            case 256:
            case 272:
            case 354:
                // These exits reset the current field, so the next run starts at the top. Exits
                // through stop_before and stop_after keep it, and a later run resumes there.
                form->current = 0;
                goto done;
            case 352:
                next = next_enterable(form, cur);
                if (next < 0) {
                    form->current = 0;
                    goto done;
                }
                cur = next;
                break;
            case 257:
            case 353:
                next = next_enterable(form, cur);
                if (next < 0) {
                    // Only 257 obeys stop_after here; 353 wraps round to the first field in either
                    // case.
                    if (key == 257 && form->stop_after)
                        goto done;
                    next = first_enterable(form);
                }
                cur = next;
                break;
            case 258:
                next = prev_enterable(form, cur);
                if (next < 0) {
                    if (form->stop_before)
                        goto done;
                    next = last_enterable(form);
                }
                cur = next;
                break;
            case 261:
                cur = first_enterable(form);
                break;
            case 270:
                cur = last_enterable(form);
                break;
            case 267:
                if (form->stop_after)
                    goto done;
                beep();
                break;
            case 268:
                if (form->stop_before)
                    goto done;
                beep();
                break;
            case 510: {
                int hit = field_at_pointer(form, form_win);
                if (hit < 0)
                    break;
                if (!enterable(form, hit)) {
                    beep();
                    break;
                }
                cur = hit;
                // Entering the field is not enough for a SELECT: the click is put back so that
                // cycle_choice reads it and picks the area under the pointer.
                if (form->fields[hit].type == FM_SELECT)
                    unget_key(510);
                break;
            }
            default:
                beep();
                break;
            }
        }
    done:
        show_desc("");
    }
    return key;
}

// A form whose rows or areas lie outside its window cannot be drawn or
// entered: it is refused before anything is drawn, with what it needs.
void check_fits(const fm_form *form, WINDOW *win) {
    // Blanks at the ends of rows and blank rows at the end need no room.
    int height = getmaxy(win), width = getmaxx(win);
    int rows = 0, cols = 0;
    for (int r = 0; r < form->nrows; ++r) {
        // A row of blanks gives npos and adds nothing to the size needed.
        size_t end = form->rows[static_cast<size_t>(r)].find_last_not_of(' ');
        if (end != std::string::npos) {
            rows = r + 1;
            cols = std::max(cols, static_cast<int>(end) + 1);
        }
    }
    for (int f = 0; f < form->nfields; ++f) {
        const fm_field &fl = form->fields[f];
        for (int i = 0; i < fl.nareas; ++i)
            if (const fm_area *a = fl.areas[i]) {
                rows = std::max(rows, a->row + 1);
                // An area whose end is 30 needs 31 columns, since columns count from 0.
                cols = std::max(cols, a->end + 1); // the closing delimiter
            }
    }
    if (rows <= height && cols <= width)
        return;
    fm_error(form->name, "%s: the form needs %d rows and %d columns, its window has %d and %d",
             msg_text(15, SECTION_FORMS), rows, cols, height, width);
}

} // namespace

void fm_describe(const char *text) {
    show_desc(text);
}

// ---- running and drawing ------------------------------------------------------

int fm_run(fm_form *form, WINDOW *win, WINDOW *desc) {
    // With nothing to enter the form is turned down before the windows, labels or cursor are
    // touched, and -1 comes back instead of a key.
    if (!form || !win || first_enterable(form) < 0)
        return -1;
    check_fits(form, win);
    give_path_lengths(form);
    set_window_colour(win, form_window);
    // The pair is kept in locals, so nested runs restore one another in order.
    WINDOW *prev_form = form_win, *prev_desc = desc_win;
    form_win = win;
    desc_win = desc;
    bool was_visible = ap_cursor_visible;
    if (was_visible)
        ap_cursor_off();
    char saved[fkey_count][fkey_width + 1];
    fkey_save(saved);
    fkey_set_label(8, msg_text(34, SECTION_GENERAL));
    int key = form_loop(form);
    fkey_restore(saved);
    fkey_refresh();
    if (was_visible)
        ap_cursor_on();
    form_win = prev_form;
    desc_win = prev_desc;
    return key;
}

// With refresh 0 the drawing stays in curses' memory, so the caller can combine it with other
// output before showing it.
void fm_draw(fm_form *form, WINDOW *win, int refresh) {
    if (!form || !win)
        return;
    check_fits(form, win);
    give_path_lengths(form);
    WINDOW *prev = form_win;
    form_win = win;
    draw_all(form, win);
    if (refresh)
        wrefresh(win);
    form_win = prev;
}

void fm_erase(fm_form *form, WINDOW *win) {
    if (!form || !win)
        return;
    for (int r = 0; r < form->nrows; ++r) {
        wmove(win, r, 0);
        wclrtoeol(win);
    }
    // This reaches a description line only while a form is running; otherwise desc_win is null and
    // nothing happens.
    show_desc("");
}

// The width counts whole rows with their trailing blanks, so it can exceed what check_fits asks
// for. A null form gives 0 by 0, and either result pointer may be null.
void fm_layout_size(const fm_form *form, int *rows, int *width) {
    int r = 0, w = 0;
    if (form) {
        r = form->nrows;
        for (const auto &row : form->rows)
            w = std::max(w, static_cast<int>(row.size()));
    }
    if (rows)
        *rows = r;
    if (width)
        *width = w;
}

// ---- settings -----------------------------------------------------------------

fm_check fm_set_check(fm_form *form, fm_check check) {
    fm_check old = form->check;
    form->check = check;
    return old;
}

// Null comes back both for a bad field number and when no chooser was set before. The old one is
// returned so that the caller can put it back.
fm_chooser fm_set_chooser(fm_form *form, int field, fm_chooser chooser) {
    if (!valid_field(form, field))
        return nullptr;
    fm_chooser old = form->fields[field].chooser;
    form->fields[field].chooser = chooser;
    return old;
}

fm_action fm_set_action(fm_form *form, int field, fm_action action) {
    if (!valid_field(form, field))
        return nullptr;
    fm_action old = form->fields[field].action;
    form->fields[field].action = action;
    return old;
}

int fm_current(const fm_form *form) {
    return form->current;
}

void fm_set_current(fm_form *form, int field) {
    if (field < 0 || field >= form->nfields) {
        const char *fmt = msg_get(11, SECTION_FORMS);
        // The message text is used as a format only if its placeholders fit the two ints passed
        // with it; otherwise it is printed as plain text through a fixed format.
        if (fmt && msg_format_matches(fmt, "dd"))
            fm_error(form->name, fmt, field, static_cast<int>(form->nfields));
        fm_error(form->name, "%s %d %d", fmt ? fmt : "", field, static_cast<int>(form->nfields));
    }
    form->current = static_cast<int16_t>(field);
}

void fm_set_wrap(fm_form *form, int wrap_top, int wrap_bottom) {
    // Zero means no wrapping: 258 on the first field, or 257 on the last, then ends the form
    // instead of going round.
    form->stop_before = wrap_top == 0;
    form->stop_after = wrap_bottom == 0;
}

void fm_show_field(fm_form *form, int field) {
    // A field number of -1 shows every field; fm_hide_field has no such form.
    if (field == -1) {
        for (int f = 0; f < form->nfields; ++f)
            form->fields[f].flags &= ~FM_HIDDEN;
    } else if (valid_field(form, field)) {
        form->fields[field].flags &= ~FM_HIDDEN;
    }
}

void fm_hide_field(fm_form *form, int field) {
    if (valid_field(form, field))
        form->fields[field].flags |= FM_HIDDEN;
}

int fm_mark_blank(fm_form *form, int field) {
    if (!valid_field(form, field))
        return 0;
    fm_field &fl = form->fields[field];
    // Only a hidden or disabled field can be marked; for others the flags come back without
    // FM_BLANK, which tells the caller that the request had no effect.
    if (fl.flags & (FM_HIDDEN | FM_DISABLED_FLAG))
        fl.flags |= FM_BLANK;
    return fl.flags;
}

int fm_unmark_blank(fm_form *form, int field) {
    if (!valid_field(form, field))
        return 0;
    form->fields[field].flags &= ~FM_BLANK;
    return form->fields[field].flags;
}

const int *fm_changed_fields(fm_form *form) {
    // One array serves all forms, so the next call overwrites the result. With the second of three
    // fields changed it holds 0, 1, 0, -1; with none changed the caller gets null.
    static int changed[FM_MAX_FIELDS + 1];
    bool any = false;
    int f = 0;
    for (; f < form->nfields; ++f) {
        changed[f] = (form->fields[f].flags & FM_CHANGED) ? 1 : 0;
        any = any || changed[f];
    }
    changed[f] = -1;
    return any ? changed : nullptr;
}

int fm_clear_changed(fm_form *form) {
    for (int f = 0; f < form->nfields; ++f)
        form->fields[f].flags &= ~FM_CHANGED;
    // This is the number of fields in the form, not of those whose flag was set.
    return form->nfields;
}

// ---- values -----------------------------------------------------------------------

fm_field *fm_get_field(fm_form *form, int field) {
    return valid_field(form, field) ? &form->fields[field] : nullptr;
}

char *fm_get_text(fm_form *form, int field) {
    static char empty[1];
    fm_area *a = first_area(form, field);
    // The pointer leads into the area itself, so writing through it changes the field without
    // marking it. The shared empty string is reset on each call, so nothing written into it lasts.
    return a ? a->str() : (empty[0] = '\0', empty);
}

char *fm_set_text(fm_form *form, int field, const char *text) {
    static char empty[1];
    // A path field must get its full length before the text is copied, or the path would be cut to
    // the area's first length.
    if (valid_field(form, field))
        give_path_length(form, field);
    fm_area *a = first_area(form, field);
    if (!a)
        return (empty[0] = '\0', empty);
    put_text(a, text ? text : "");
    return a->str();
}

void fm_set_length(fm_form *form, int field, int n) {
    fm_area *a = first_area(form, field);
    if (!a)
        return;
    a->set_len(std::clamp(n, 1, FM_MAX_TEXT));
    // The flag keeps give_path_length from replacing a length the program has chosen for a path
    // field.
    form->fields[field].flags |= FM_LENGTH_SET;
}

void fm_set_value(fm_form *form, int field, long v) {
    char tmp[32];
    // Text and number are both stored, because drawing uses the text while fm_get_value and
    // fm_get_long read the number.
    std::snprintf(tmp, sizeof tmp, "%d", static_cast<int>(v));
    fm_set_text(form, field, tmp);
    form->fields[field].value = static_cast<int32_t>(v);
}

void fm_set_hexval(fm_form *form, int field, long v) {
    fm_area *a = first_area(form, field);
    char tmp[64];
    // The number is padded to the area's width: 255 in an area of 4 gives "00FF".
    std::snprintf(tmp, sizeof tmp, "%0*X", a ? std::clamp(a->width(), 0, 32) : 0, static_cast<unsigned>(v));
    fm_set_text(form, field, tmp);
    form->fields[field].value = static_cast<int32_t>(v);
}

int fm_get_value(const fm_form *form, int field) {
    // Just the low 16 bits are returned, as a signed number: 40000 comes back as -25536.
    // fm_get_long gives the full value. The field number is not checked.
    return static_cast<int16_t>(form->fields[field].value & 0xffff);
}

int fm_get_mask(const fm_form *form, int field) {
    return fm_get_value(form, field);
}

long fm_get_long(const fm_form *form, int field) {
    return form->fields[field].value;
}

void fm_set_mask(fm_form *form, int field, long v) {
    form->fields[field].value = static_cast<int32_t>(v);
}

int fm_get_choice_value(const fm_form *form, int field) {
    const fm_field &fl = form->fields[field];
    if (fl.choice < 0 || fl.choice >= fl.nareas)
        return 0;
    // The chosen area's text is read as a number; text that does not start with one gives 0, the
    // same as no choice.
    return std::atoi(fl.areas[fl.choice]->str());
}

char *fm_get_choice_text(fm_form *form, int field) {
    static char empty[1];
    fm_field &fl = form->fields[field];
    if (fl.choice < 0 || fl.choice >= fl.nareas)
        return (empty[0] = '\0', empty);
    return fl.areas[fl.choice]->str();
}

void fm_select_value(fm_form *form, int field, int v) {
    fm_field &fl = form->fields[field];
    for (int i = 0; i < fl.nareas; ++i)
        if (std::atoi(fl.areas[i]->str()) == v) {
            fl.choice = static_cast<int16_t>(i);
            return;
        }
}

const int *fm_choice_values(fm_form *form, int field) {
    // Shared by all calls, so a caller who needs two sets must copy the first. The entries follow
    // the order of the areas and end with -1.
    static int values[FM_MAX_FIELD_AREAS + 1];
    if (!valid_field(form, field))
        return nullptr;
    const fm_field &fl = form->fields[field];
    if (fl.type != FM_SELECT && fl.type != FM_VSELECT)
        return nullptr;
    int i = 0;
    for (; i < fl.nareas; ++i)
        values[i] = std::atoi(fl.areas[i]->str());
    values[i] = -1;
    return values;
}

void fm_clear_value(fm_form *form, int field) {
    fm_field &fl = form->fields[field];
    // For these types the area texts are the choices or the marks to draw, not something entered,
    // so clearing them would spoil the field.
    if (fl.type == FM_SELECT || fl.type == FM_BOOLEAN)
        return;
    if (fm_area *a = first_area(form, field))
        a->str()[0] = '\0';
    // The first entry must go as well, or draw_field would still show the dots.
    if (fl.type == FM_LIST && !fl.list.empty())
        fl.list[0].clear();
}

int fm_area_geometry(const fm_form *form, int field, int area, int *row, int *col) {
    if (!valid_field(form, field))
        return -1;
    const fm_field &fl = form->fields[field];
    if (area < 0 || area >= fl.nareas || !fl.areas[area])
        return -1;
    const fm_area *a = fl.areas[area];
    if (row)
        *row = a->row;
    if (col)
        *col = a->first;
    return a->width();
}

// Counts rows from the field's own row down to the first one with layout text in its columns. A
// field on row 4 with text below it on row 7 gives 3; with nothing in the way in a form of 10 rows
// it gives 6.
int fm_free_rows_below(const fm_form *form, int field) {
    const fm_area *a = first_area(form, field);
    if (!a)
        return 0;
    // The span includes both delimiter columns: first 10 and width 5 give columns 9 to 15.
    int c0 = a->first - 1, c1 = a->first - 1 + a->width() + 2; // [c0, c1)
    auto inside_area = [&](int row, int col) {
        // Characters of the layout that lie within an area are the place of a field, not fixed
        // text, so they do not count as an obstacle.
        for (const auto &other : form->areas)
            if (other->row == row && col >= other->first && col < other->end)
                return true;
        return false;
    };
    for (int r = a->row; r < form->nrows; ++r) {
        const std::string &text = form->rows[static_cast<size_t>(r)];
        for (int c = std::max(0, c0); c < c1 && c < static_cast<int>(text.size()); ++c)
            if (text[static_cast<size_t>(c)] != ' ' && !inside_area(r, c))
                return r - a->row;
    }
    return form->nrows - a->row;
}

// Every area's text with its NUL, at the longest any area can be, must stay
// addressable by the 16-bit offsets of a saved set of values.
static_assert(static_cast<long>(FM_MAX_AREAS) * (std::max(FM_LIST_TEXT, FM_MAX_TEXT) + 1) <= INT16_MAX);

int fm_save_values(const fm_form *form, fm_values *values) {
    size_t total = 0;
    size_t nareas = std::min(form->areas.size(), static_cast<size_t>(FM_VALUES_AREAS));
    for (size_t i = 0; i < nareas; ++i)
        total += std::strlen(form->areas[i]->str()) + 1;
    // malloc(0) may return null, which would look like a failure, so at least one byte is asked
    // for. On failure values is left untouched.
    char *text = static_cast<char *>(std::malloc(total ? total : 1));
    if (!text)
        return 0;
    values->current = form->current;
    for (int f = 0; f < FM_VALUES_FIELDS; ++f) {
        values->values[f] = f < form->nfields ? form->fields[f].value : 0;
        values->choices[f] = f < form->nfields ? form->fields[f].choice : 0;
    }
    size_t off = 0;
    for (size_t i = 0; i < FM_VALUES_AREAS; ++i) {
        if (i < nareas) {
            // The texts lie one after another in a single block, each with its NUL: "ab", "" and
            // "xyz" get offsets 0, 3 and 4 in 8 bytes.
            values->offsets[i] = static_cast<int16_t>(off);
            size_t n = std::strlen(form->areas[i]->str()) + 1;
            std::memcpy(text + off, form->areas[i]->str(), n);
            off += n;
        } else {
            // An offset of -1 marks a slot without an area, which fm_restore_values skips.
            values->offsets[i] = -1;
        }
    }
    // The block now belongs to values and is released by fm_free_values. A block already held
    // there is not freed here, so it must be released before values is used again.
    values->text = text;
    return 1;
}

void fm_restore_values(fm_form *form, const fm_values *values) {
    if (!values || !values->text)
        return;
    give_path_lengths(form); // a saved path must come back whole
    // Not checked here; form_loop moves on to an enterable field if this one cannot be entered.
    form->current = values->current;
    for (int f = 0; f < form->nfields && f < FM_VALUES_FIELDS; ++f) {
        form->fields[f].value = values->values[f];
        form->fields[f].choice = values->choices[f];
    }
    size_t nareas = std::min(form->areas.size(), static_cast<size_t>(FM_VALUES_AREAS));
    for (size_t i = 0; i < nareas; ++i) {
        if (values->offsets[i] < 0)
            continue;
        fm_area *a = form->areas[i].get();
        // put_text cuts to the area's present length. The changed flags are left alone, so
        // restoring does not count as editing.
        put_text(a, values->text + values->offsets[i]);
    }
}

void fm_free_values(fm_values *values) {
    if (!values)
        return;
    std::free(values->text);
    // With the pointer null a second call does no harm, and fm_restore_values ignores the emptied
    // set.
    values->text = nullptr;
}
