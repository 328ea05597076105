// Character steps over byte texts.  The locale is asked each time (tests and
// programs may change it), and every decode starts from a fresh state, so a
// damaged sequence costs one byte and never the rest of the text.
#include "framework/text_chars.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cwchar>
#include <cwctype>

namespace {

constexpr int max_char = 4; // bytes of the longest UTF-8 sequence

bool continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xc0) == 0x80;
}

// Columns of one decoded character: a byte that starts none, and a
// character the terminal cannot show, are drawn as one "?".
int width_of(wchar_t wc) {
    if (wc == 0)
        return 1;
    int w = wcwidth(wc);
    return w < 0 ? 1 : w;
}

} // namespace

bool tc_multibyte() {
    return MB_CUR_MAX > 1;
}

int tc_decode(const char *s, int len, int i, wchar_t *wc) {
    if (!tc_multibyte()) {
        *wc = static_cast<unsigned char>(s[i]);
        return 1;
    }
    std::mbstate_t st{};
    size_t n = std::mbrtowc(wc, s + i, static_cast<size_t>(len - i), &st);
    if (n == 0 || n == static_cast<size_t>(-1) || n == static_cast<size_t>(-2)) {
        *wc = 0;
        return 1;
    }
    return static_cast<int>(n);
}

int tc_char_len(const char *s, int len, int i) {
    wchar_t wc;
    return tc_decode(s, len, i, &wc);
}

int tc_next(const char *s, int len, int i) {
    return i >= len ? len : i + tc_char_len(s, len, i);
}

int tc_prev(const char *s, int len, int i) {
    if (i <= 0)
        return 0;
    return tc_start(s, len, i - 1);
}

int tc_start(const char *s, int len, int i) {
    if (i >= len)
        return len;
    if (i <= 0 || !tc_multibyte() || !continuation(s[i]))
        return i;
    for (int j = i - 1; j >= 0 && j > i - max_char; --j) {
        if (continuation(s[j]))
            continue;
        return j + tc_char_len(s, len, j) > i ? j : i;
    }
    return i;
}

int tc_start_after(const char *s, int len, int i) {
    int j = tc_start(s, len, i);
    return j < i ? tc_next(s, len, j) : j;
}

int tc_lead_len(int lead) {
    if (!tc_multibyte() || lead < 0x80)
        return 1;
    if (lead >= 0xc2 && lead <= 0xdf)
        return 2;
    if (lead >= 0xe0 && lead <= 0xef)
        return 3;
    if (lead >= 0xf0 && lead <= 0xf4)
        return 4;
    return 0;
}

int tc_columns(const char *s, int from, int to) {
    if (!tc_multibyte())
        return to > from ? to - from : 0;
    int cols = 0;
    for (int i = from; i < to;) {
        wchar_t wc;
        i += tc_decode(s, to, i, &wc);
        cols += width_of(wc);
    }
    return cols;
}

int tc_fit(const char *s, int len, int from, int cols) {
    if (!tc_multibyte())
        return std::max(0, std::min(len - from, cols));
    int used = 0, i = from;
    while (i < len) {
        wchar_t wc;
        int n = tc_decode(s, len, i, &wc);
        int w = width_of(wc);
        if (used + w > cols)
            break;
        used += w;
        i += n;
    }
    return i - from;
}

bool tc_is_word(const char *s, int len, int i) {
    if (i < 0 || i >= len)
        return false;
    wchar_t wc;
    tc_decode(s, len, i, &wc);
    if (wc == L'\'' || wc == L'_')
        return true;
    if (!tc_multibyte())
        return std::isalnum(static_cast<unsigned char>(s[i])) != 0;
    return wc != 0 && std::iswalnum(static_cast<wint_t>(wc));
}

int tc_draw_char(WINDOW *win, const char *s, int len, int i, attr_t attr) {
    wchar_t wc;
    int n = tc_decode(s, len, i, &wc);
    wattron(win, attr);
    if (wc == 0 || wcwidth(wc) < 0)
        waddch(win, '?');
    else
        waddnstr(win, s + i, n);
    wattroff(win, attr);
    return n;
}
