// The wait after a command has run: a prompt in standout on the bottom line
// until the user presses a key.
#pragma once

// Shows `text` on the last screen line and reads keys until one that is not
// a mouse movement; the line is erased again.
void press_return(const char *text);
