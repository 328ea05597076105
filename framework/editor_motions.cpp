// Word and paragraph motions of the multi-line editor.  They read the lines
// as the editor shows them and never change the text.
#include "framework/editor_motions.h"

#include "framework/multiline_editor.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace {

bool is_word(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return std::isalnum(u) || c == '\'' || c == '_';
}

} // namespace

int me_nextword(ed_state *st, int *line, int *col) {
    int n = *line;
    std::string t = ed_line_text(st, n);
    int c = *col;
    // Off the word the cursor is in, then on to the next word's start,
    // across line ends and blank lines.
    while (c < static_cast<int>(t.size()) && is_word(t[static_cast<size_t>(c)]))
        ++c;
    for (;;) {
        while (c < static_cast<int>(t.size()) && !is_word(t[static_cast<size_t>(c)]))
            ++c;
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
        while (c > 0 && !is_word(t[static_cast<size_t>(c - 1)]))
            --c;
        if (c > 0)
            break;
        if (n == 0)
            return 0;
        t = ed_line_text(st, --n);
        c = static_cast<int>(t.size());
    }
    while (c > 0 && is_word(t[static_cast<size_t>(c - 1)]))
        --c;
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
