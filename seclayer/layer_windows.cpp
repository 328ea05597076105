/*
 * Creates the fixed screen areas, works out where boxes go, and keeps a stack of open windows
 * drawn into the forms area. The fixed areas come first, since redrawing does nothing without the
 * forms area. A push either takes the caller's window or has the current display strategy make one
 * from the nesting depth, and a pop clears the top window's area and redraws the rest. Box
 * placement goes through one calculation that fits the size to the screen.
 */
#include "seclayer/layer_windows.h"

#include <new>
#include <vector>

#include "framework/form_engine.h"
#include "framework/windows.h"
#include "seclayer/diagnostics.h"
#include "seclayer/msgfile.h"
#include "seclayer/status_line.h"

namespace {

WINDOW *dims[DIM_COUNT];

struct dim_spec {
    const char *name;
    int lines, cols, top, left; // sizes <= 0 and negative places count from the screen's end
};
// Entry i describes the window kept in dims[i], so the order must match the DIM_ indices.
const dim_spec dim_specs[DIM_COUNT] = {
    {"context message", 1, 13, 0, -13}, {"top prompt line", 1, 0, 1, 0}, {"bottom prompt line", 1, 0, 2, 0},
    {"error message", 1, 0, -1, 0},     {"forms area", -6, 0, 5, 0},
};

// Zero differs by use: as a size it means the full screen, as a place the first row or column. On
// 24 lines the forms area's size -6 becomes 18 from row 5, ending at row 22, just above the error
// line at row 23.
int from_screen(int v, int screen, bool size) {
    if (size)
        return v <= 0 ? screen + v : v;
    return v < 0 ? screen + v : v;
}

struct stack_node {
    WINDOW *win;
    // True when push_window had the strategy make the window; the stack then frees it on pop, and
    // only such windows count in depth.
    bool created;
};
std::vector<stack_node> stack;
int depth = 0;
display_strategy strategy = default_window;

} // namespace

int create_dimension_windows() {
    int failed = 0;
    for (int i = 0; i < DIM_COUNT; ++i) {
        const dim_spec &d = dim_specs[i];
        // Windows that already exist are kept, so a repeated call tries only the ones that failed.
        if (!dims[i])
            dims[i] = newwin(from_screen(d.lines, LINES, true), from_screen(d.cols, COLS, true),
                             from_screen(d.top, LINES, false), from_screen(d.left, COLS, false));
        if (!dims[i])
            ++failed;
    }
    return failed;
}

void report_dimension_windows() {
    int missing = 0;
    for (int i = 0; i < DIM_COUNT; ++i) {
        if (dims[i])
            continue;
        ++missing;
        diag_warn("%s: %s", mf_kept_text("alloc,dimension,kvf"), dim_specs[i].name);
    }
    // The run ends only after each missing window has been named in its own warning.
    if (missing)
        diag_fatal("%s", format_message(mf_kept_text("init-fmt,dimension,kvf"), "d", missing).c_str());
}

WINDOW *dimension_window(int which) {
    return which >= 0 && which < DIM_COUNT ? dims[which] : nullptr;
}

void box_dim(box_pair *pos, box_pair *size, int type, box_pair request, const box_pair *minimum,
             const box_pair *offset, const box_pair *padding, const box_pair *lead, const box_pair *trail) {
    static const box_pair def_min{1, 1}, def_offset{0, 0}, def_pad{1, 1}, def_lead{0, 5}, def_trail{0, 1};
    const box_pair &mn = minimum ? *minimum : def_min, &off = offset ? *offset : def_offset,
                   &pad = padding ? *padding : def_pad, &ld = lead ? *lead : def_lead,
                   &tr = trail ? *trail : def_trail;
    for (int axis = 0; axis < 2; ++axis) {
        if (type < 0 || type > 8)
            diag_fatal(axis == 0 ? "box_dim(%d) x-cols s.n.h." : "box_dim(%d) y-lines s.n.h.", type);
        auto pick = [axis](const box_pair &p) { return axis == 0 ? p.cols : p.lines; };
        int screen = axis == 0 ? COLS : LINES;
        // The type numbers a 3 by 3 grid: the remainder picks left, centre or right, the quotient
        // top, middle or bottom. Type 5 is right (2) and middle (1).
        int where = axis == 0 ? type % 3 : type / 3;
        int o = pick(off), leading, trailing;
        // An offset of zero or more pushes the start edge inward; a negative one widens the margin
        // at the far edge instead.
        if (o >= 0) {
            leading = pick(ld) + o;
            trailing = pick(tr);
        } else {
            leading = pick(ld);
            trailing = pick(tr) - o;
        }
        int avail = screen - leading - trailing;
        int want = pick(request) > pick(mn) ? pick(request) : pick(mn);
        want += 2 * pick(pad);
        if (want > avail)
            want = avail;
        // On an 80 by 24 screen, type 1 with 40 columns and 10 lines and the default margins gives
        // 42 columns at column (80 - 42) / 2 = 19, and 12 lines at row 5. A size too large was cut
        // to the available space above, so the box stays between its margins.
        int at = leading + (where == 0 ? 0 : where == 1 ? (avail - want) / 2 : avail - want);
        (axis == 0 ? pos->cols : pos->lines) = static_cast<short>(at);
        (axis == 0 ? size->cols : size->lines) = static_cast<short>(want);
    }
}

WINDOW *box_window_sized(int lines, int cols, int type, int line_offset, int col_offset) {
    box_pair pos{}, size{};
    box_pair offset{static_cast<short>(col_offset), static_cast<short>(line_offset)};
    box_dim(&pos, &size, type, {static_cast<short>(cols), static_cast<short>(lines)}, nullptr, &offset,
            nullptr, nullptr, nullptr);
    return pp_new(size.lines, size.cols, pos.lines, pos.cols);
}

WINDOW *box_window(const fm_form *form, int type, int line_offset, int col_offset) {
    int rows = 0, width = 0;
    fm_layout_size(form, &rows, &width);
    return box_window_sized(rows, width, type, line_offset, col_offset);
}

// Depth serves as the line offset, so each nested box starts one row lower.
WINDOW *default_window(const fm_form *form, int depth) {
    return box_window(form, 1, depth, 0);
}

WINDOW *full_window(const fm_form *, int depth) {
    box_pair pos{}, size{};
    box_pair offset{static_cast<short>(depth), static_cast<short>(depth)};
    // The padding added later brings the width to the full screen before any cut. On 24 lines,
    // depth 0 asks for 15 and gets 17 from row 5; depth 1 asks for 16, would get 18, and is cut to
    // 17 from row 6.
    box_pair request{static_cast<short>(COLS - 2), static_cast<short>(LINES - 8 - (depth == 0 ? 1 : 0))};
    box_dim(&pos, &size, 0, request, nullptr, &offset, nullptr, nullptr, nullptr);
    return pp_new(size.lines, size.cols, pos.lines, pos.cols);
}

void set_display_strategy(display_strategy s) {
    strategy = s ? s : default_window;
}

WINDOW *pick_window(int rows, int width, int depth) {
    const box_pair lead{0, 5}, trail{0, 1};
    int cols = width + 3, most_cols = COLS - lead.cols - trail.cols - 2;
    // Depth only limits the height here; the box stays in the bottom right corner, so deeper lists
    // start lower. On 24 lines at depth 2 at most 14 rows are requested, 16 with padding.
    int most_lines = LINES - lead.lines - trail.lines - depth - 2;
    box_pair request{static_cast<short>(cols < most_cols ? cols : most_cols),
                     static_cast<short>(rows < most_lines ? rows : most_lines)};
    box_pair pos{}, size{};
    box_dim(&pos, &size, 8, request, nullptr, nullptr, nullptr, &lead, &trail);
    return pp_new(size.lines, size.cols, pos.lines, pos.cols);
}

WINDOW *push_window(const fm_form *form, WINDOW *win, const char *title) {
    bool created = false;
    if (!win) {
        // The strategy sees the depth before it is raised, so the first window gets 0.
        win = strategy(form, depth);
        if (!win)
            return nullptr;
        created = true;
    }
    try {
        stack.push_back({win, created});
    } catch (const std::bad_alloc &) {
        // Only a window made here is freed on failure; the caller's own remains the caller's to
        // free.
        if (created)
            pp_free(win);
        return nullptr;
    }
    if (created)
        ++depth;
    pp_redraw_border(win);
    if (title)
        pp_title(win, title, pp_centre);
    redraw_windows();
    return win;
}

void pop_window(int redraw_status) {
    if (stack.empty())
        return;
    stack_node top = stack.back();
    // The erased window is copied over the forms area to blank its place there; the redraw below
    // then restores what it covered from the windows still stacked.
    pp_erase(top.win);
    if (dims[DIM_FORMS])
        pp_overwrite(top.win, dims[DIM_FORMS]);
    if (top.created) {
        pp_free(top.win);
        --depth;
    }
    stack.pop_back();
    redraw_windows();
    // Closing the last window the stack made redraws the status line even when the caller did not
    // ask.
    if (redraw_status || depth <= 0)
        show_status_line();
}

void redraw_windows() {
    WINDOW *forms = dims[DIM_FORMS];
    if (!forms)
        return;
    // Copied from the bottom up, so later windows cover earlier ones; the terminal is then updated
    // once for all of them.
    for (auto &node : stack)
        pp_overwrite(node.win, forms);
    wnoutrefresh(forms);
    doupdate();
}

// Windows supplied by callers, such as warning boxes, are not counted.
int window_depth() {
    return depth;
}
