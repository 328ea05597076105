// The centred alert box: a message of lines split at '|', a prompt below
// them, and a wait for Return or cancel.
#pragma once

#include <string>
#include <vector>

// Where the box and its texts go on a screen of `lines` x `cols`: the box
// (outer rows and columns, its place) and every text with its row and column
// inside the box, the prompt last.  Texts too wide for the screen are cut and
// texts whose row lies outside the box are left out, so the box always fits.
struct alert_text {
    int row, col;
    std::string text;
};
struct alert_layout {
    int rows, cols, row, col;
    std::vector<alert_text> texts;
};
alert_layout alert_geometry(const std::string &message, const std::string &prompt, int lines, int cols);

// Shows the box until Return (352) or cancel (354) and returns that key; the
// screen is put back as it was.
int alertbox(const char *message, const char *prompt);
