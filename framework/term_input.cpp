// The terminal input layer (first form: the interface start-up calls; the
// byte reader follows).
#include "framework/term_input.h"

#include <cstdlib>
#include <cstring>

int key_code_table[key_table_size];
int ap_input_error = 0;

namespace {
int esc_delay_ms = 300;
int input_mode = 0;
} // namespace

int ap_keypad(int mode) {
    input_mode = mode;
    return mode & 0xff;
}
void ap_keypad_end() {}
int set_key_code(int curses_code, int fw_code) {
    if (curses_code < key_table_first || curses_code > key_table_last) {
        ap_input_error = 11;
        return 0;
    }
    key_code_table[curses_code - key_table_first] = fw_code;
    return 1;
}
int fw_key_translate(int code) {
    if (code < key_table_first || code > key_table_last)
        return code;
    return key_code_table[code - key_table_first];
}
void tgetch_esc_delay(int ms) { esc_delay_ms = ms < 0 ? 0 : ms; }
int tgetch_get_esc_delay() { return esc_delay_ms; }
int tgetch_env_delay(const char *value) {
    if (!value)
        return 250;
    char *end = nullptr;
    long v = std::strtol(value, &end, 10);
    if (end == value || v < 0)
        return 0;
    return v > 60000 ? 60000 : static_cast<int>(v);
}
int ap_xterm_kind() {
    const char *w = std::getenv("WINDOWID");
    if (!w || !*w)
        return 0;
    const char *t = std::getenv("TERM");
    return t && std::strncmp(t, "xterm", 5) == 0 ? 1 : 2;
}
int ap_input_mode() { return input_mode; }
