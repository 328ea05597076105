// The search pop-up of the selection list and the pager: a framed one-line
// window over the top-left corner of the window being searched, with the
// "Search" title and the " ? " prompt, editing the pattern used last.
#pragma once

#include <curses.h>

#include <string>

// Reads a pattern of at most `max` characters into `pattern` (which holds the
// pattern used last on entry).  With `refuse_empty`, an empty line beeps and
// the editor runs again.  Returns the key that ended the editor: 354 or 256
// when the person gave up (the pattern is then left as it was), else the
// ending key (257, 258, 272 or 352).  The screen is put back as it was; a
// pop-up that cannot be made beeps and gives 354.
int search_prompt_read(WINDOW *over, int max, bool refuse_empty, std::string &pattern);
