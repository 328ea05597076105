// The terminal input layer: the framework reads the terminal itself (curses'
// own keypad translation stays off), matches the terminal's key sequences from
// terminfo, turns curses key codes into framework codes through
// key_code_table, then matches the framework's own sequences (control keys,
// the X-terminal report).  Escape waits the configured delay for the rest.
#pragma once

// First and last curses key code the translation table holds.
constexpr int key_table_first = 257;
constexpr int key_table_last = 409;
constexpr int key_table_size = key_table_last - key_table_first + 1; // 153

// Entry k - 257 holds the framework code that curses code k becomes.
extern int key_code_table[key_table_size];

// The input layer's error number (1-5 mouse, 6-14 input layer); no program
// reads it, the tests do.
extern int ap_input_error;

// Replaceable read hooks.  read_byte(block): a byte, -1 on error (errno says
// why; EINTR when a signal broke the read), -2 when not blocking and nothing
// came within the escape delay.
struct key_read_hooks {
    int (*read_byte)(int block);
    int (*timed_read)();     // read_byte(0)
    int (*typeahead)();      // 1 when input is waiting
    int (*pending)();        // bytes waiting (0 none)
    void (*wait_ms)(int ms); // sleep
};
key_read_hooks key_get_hooks();
void key_set_hooks(const key_read_hooks &hooks);
// The terminal's own hooks (select based, or the pending-input form).
key_read_hooks key_terminal_hooks();

// Sets the input mode (3 from start-up): chooses the read hooks, switches the
// terminal's keypad transmit mode on, in an X terminal window sends
// "\033[7n", and registers the control-key sequences unless the mode is 4.
// Returns the mode's low byte.
int ap_keypad(int mode);
// Keypad shut-down at the end: keypad transmit off; in an X terminal window
// "\033[8n" and, for kind 2, pointer shape 152.
void ap_keypad_end();

// Keypad transmit mode (the terminal's smkx and rmkx), so that the keys send
// the strings terminfo lists for them.
void key_transmit(int on);
// Writes a control sequence to the terminal at once.
void term_send(const char *seq);
// The terminal's string capability `cap`; null when no terminal is set up
// or the description has no such string, or an empty one.
const char *term_string(const char *cap);

// Replace one entry of key_code_table: 1, or 0 with error 11 outside 257-409.
int set_key_code(int curses_code, int fw_code);
// Codes 257 to 409 through key_code_table; every other code unchanged.
int fw_key_translate(int code);

// The framework's sequence tree.  1 added; 0 in input modes 1 and 4 or out of
// memory; -1 with error 6 when the string is a prefix of a longer sequence.
int key_seq_add(const char *seq, int code);
// Clears the code of the node the string ends at; 1 done, 0 not there.
int key_seq_remove(const char *seq);
// Codes delivered as the characters of their sequence (up to 40).
int key_raw_add(int code);    // 1, or 0 with error 7 full / 8 already listed
int key_raw_remove(int code); // 1, or 0 with error 9 not listed

// The escape delay in milliseconds (300 until start-up sets it).
void tgetch_esc_delay(int ms);
int tgetch_get_esc_delay();
// The escape delay from MSECDELAY: default 250, at most 60000 (a larger
// number, however long, gives the cap); a value that is not a number, or a
// negative one, gives 0 (what start-up passes to tgetch_esc_delay).
int tgetch_env_delay(const char *value);

// 0 not an X terminal window, 1 xterm, 2 another X terminal emulator; worked
// out on first use from WINDOWID and TERM.
int ap_xterm_kind();

// The seven extra characters: an input code equal to the n-th (1-7) becomes
// 343 + n.  No program changes them.
void key_set_extra_char(int n, int ch);

// Mode 3: the next framework code (-1 with errno when the read failed).
int key_read();
// Dispatch on the input mode: 3 key_read; 4 one key of the byte layer; else -1.
int key_read_by_mode();
// The byte layer: the next byte or curses key code of the terminal.
int tgetch_key();
// 1 when a key is waiting (a byte held counts).
int tgetch_typeahead();
// Push a code back onto the input layer (up to 50; 0 with error 14 when full).
int key_push_back(int code);

// The input mode set by ap_keypad (0 before).
int ap_input_mode();
