// Word and paragraph motions of the multi-line editor.  They read the lines
// as the editor shows them, step by whole characters and never change the
// text.
#include "framework/editor_motions.h"

#include "framework/multiline_editor.h"
#include "framework/text_chars.h"

#include <algorithm>
#include <string>

namespace {

int size_of(const std::string &t) {
    return static_cast<int>(t.size());
}

bool is_word(const std::string &t, int i) {
    return tc_is_word(t.data(), size_of(t), i);
}

int next_char(const std::string &t, int i) {
    return tc_next(t.data(), size_of(t), i);
}

int prev_char(const std::string &t, int i) {
    return tc_prev(t.data(), size_of(t), i);
}

} // namespace

int me_nextword(ed_state *st, int *line, int *col) {
    int n = *line;
    std::string t = ed_line_text(st, n);
    int c = *col;
    // Off the word the cursor is in, then on to the next word's start,
    // across line ends and blank lines.
    while (c < size_of(t) && is_word(t, c))
        c = next_char(t, c);
    for (;;) {
        while (c < size_of(t) && !is_word(t, c))
            c = next_char(t, c);
        if (c < static_cast<int>(t.size()))
            break;
        if (n + 1 >= ed_line_count(st))
            return 0;
        t = ed_line_text(st, ++n);
        c = 0;
    }
    *line = n;
    *col = c;
    return 1;
}

int me_prevword(ed_state *st, int *line, int *col) {
    int n = *line;
    std::string t = ed_line_text(st, n);
    int c = std::min(*col, static_cast<int>(t.size()));
    for (;;) {
        while (c > 0 && !is_word(t, prev_char(t, c)))
            c = prev_char(t, c);
        if (c > 0)
            break;
        if (n == 0)
            return 0;
        t = ed_line_text(st, --n);
        c = static_cast<int>(t.size());
    }
    while (c > 0 && is_word(t, prev_char(t, c)))
        c = prev_char(t, c);
    *line = n;
    *col = c;
    return 1;
}

int me_para_start(ed_state *st, int line) {
    int n = line;
    // Already at a paragraph's first line (or on blanks): the one before.
    if (is_blank(st, n) || n == 0 || is_blank(st, n - 1)) {
        --n;
        while (n >= 0 && is_blank(st, n))
            --n;
        if (n < 0)
            return -1;
    }
    while (n > 0 && !is_blank(st, n - 1))
        --n;
    return n;
}

int me_para_next(ed_state *st, int line) {
    int count = ed_line_count(st);
    int n = line;
    while (n < count && !is_blank(st, n))
        ++n;
    while (n < count && is_blank(st, n))
        ++n;
    return n < count ? n : -1;
}
