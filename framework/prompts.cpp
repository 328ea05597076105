// Prompt file and prompt line.  The file is read once into one buffer with its
// newlines turned into NULs; a prompt that is missing shows its number, in a
// buffer sized for any int.
#include "framework/prompts.h"

#include "framework/alarm.h"
#include "framework/colour.h"

#include <sys/stat.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

namespace {

WINDOW *prompt_win = nullptr;
std::vector<char> prompt_buf;
std::vector<int> prompt_offsets;
char number_buf[16];

} // namespace

void prompt_set_window(WINDOW *win) {
    prompt_win = win;
    if (win)
        set_window_colour(win, prompt_window);
}

WINDOW *prompt_window_get() {
    return prompt_win;
}

void prompt_show(const char *text) {
    if (!prompt_win)
        return;
    mvwaddstr(prompt_win, 0, 0, text ? text : "");
    wclrtoeol(prompt_win);
    wrefresh(prompt_win);
}

void prompt_show_number(int n) {
    prompt_show(prompt_text(n));
}

void prompt_clear() {
    if (!prompt_win)
        return;
    werase(prompt_win);
    wrefresh(prompt_win);
}

void prompt_flash(const char *text) {
    if (!prompt_win)
        return;
    prompt_show(text);
    // The key reader clears the line before it hands over the next key.
    set_prompt_pending(prompt_clear);
}

void prompt_flash_number(int n) {
    prompt_flash(prompt_text(n));
}

int prompts_load(FILE *fp) {
    if (!fp)
        return 0;
    struct stat st;
    long size = -1;
    if (fstat(fileno(fp), &st) == 0 && S_ISREG(st.st_mode))
        size = static_cast<long>(st.st_size);
    // The offsets are ints: a file they cannot address is no prompt file.
    if (size < 1 || size > INT_MAX) {
        std::fclose(fp);
        return 0;
    }
    std::vector<char> buf;
    try {
        buf.resize(static_cast<size_t>(size) + 1);
    } catch (...) {
        std::fclose(fp);
        return 0;
    }
    size_t got = std::fread(buf.data(), 1, static_cast<size_t>(size), fp);
    std::fclose(fp);
    buf[got] = '\0';
    if (got < static_cast<size_t>(size))
        return 0;
    std::vector<int> offsets;
    int start = 0;
    for (long i = 0; i < size; ++i) {
        if (buf[static_cast<size_t>(i)] == '\n') {
            buf[static_cast<size_t>(i)] = '\0';
            offsets.push_back(start);
            start = static_cast<int>(i) + 1;
        }
    }
    prompt_buf.swap(buf);
    prompt_offsets.swap(offsets);
    return 1;
}

const char *prompt_text(int n) {
    if (n >= 0 && n < static_cast<int>(prompt_offsets.size()))
        return prompt_buf.data() + prompt_offsets[static_cast<size_t>(n)];
    std::snprintf(number_buf, sizeof number_buf, "%d", n);
    return number_buf;
}

int prompt_count() {
    return static_cast<int>(prompt_offsets.size());
}
