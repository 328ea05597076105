// Cursor motions of the multi-line editor that look at the text of several
// lines: words (as the one-line editor counts them: letters, digits, "'" and
// "_") across line ends and blank lines, and paragraphs (runs of lines that
// are not blank).
#pragma once

struct ed_state;

// Move (*line, *col) to the start of the next (previous) word; 0 when there
// is none and nothing moved.
int me_nextword(ed_state *st, int *line, int *col);
int me_prevword(ed_state *st, int *line, int *col);
// The first line of the paragraph the line lies in (of the one before when
// the line already starts its paragraph); -1 when there is none.
int me_para_start(ed_state *st, int line);
// The first line of the next paragraph; -1 when there is none.
int me_para_next(ed_state *st, int line);
