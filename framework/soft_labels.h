// The eight soft function-key labels: shown in the terminal's own label area
// when it has one, on the status line of a terminal that has that, or not at
// all (NOLABELS, or neither).  No screen line is ever taken to imitate them.
#pragma once

constexpr int fkey_count = 8;
constexpr int fkey_width = 8;

// How the labels are shown, decided by fkey_init.
enum fkey_mode_kind { FKEY_OFF, FKEY_OWN_LABELS, FKEY_STATUS_LINE };

// Before curses starts: empty every label; NOLABELS switches them off.
void fkey_init();
// Once curses has set the terminal up: decide the mode from its description
// (labels of its own, else a usable status line, else off).
void fkey_terminal_setup();
fkey_mode_kind fkey_mode();

// Label n (1 to 8; other numbers are ignored) gets `text` (null is empty),
// cut to 8 characters; a change marks the labels for redrawing.
void fkey_set_label(int n, const char *text);
// The same, without marking a status-line terminal's labels for redrawing.
void fkey_set_label_quiet(int n, const char *text);
// Label n's text ("" for a number outside 1 to 8).
const char *fkey_label(int n);

// Draws the labels when they are on, shown and changed.
void fkey_refresh();
// First call: label 1 and 2 get the framework's help and exit texts; then
// fkey_refresh.
void fkey_defaults();
// Takes the labels off the terminal; the next refresh draws them again.
void fkey_clear();

// Copy the eight texts out (each slot must hold 9 bytes) and back.
void fkey_save(char saved[fkey_count][fkey_width + 1]);
void fkey_restore(const char saved[fkey_count][fkey_width + 1]);

// The soft-label display switch of the programs' start-up: while off,
// refresh draws nothing; switching it on marks the labels for redrawing.
void fkey_display(int on);
