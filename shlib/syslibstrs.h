// The common library's message file `syslibstrs`: one message a line,
// numbered from 0, read whole once before the screen is set up.
#pragma once

#include <cstdio>

// Reads the opened file whole and closes it (a null file is left alone):
// 1 when loaded; 0 for a null file, an empty file, a file without any
// newline, a short read or no memory.  Text after the last newline is not a
// message.  A later successful call replaces the messages.
int read_syslibstrs(std::FILE *fp);

// Message n; for a number outside the file the bell rings and the text is
// " Oops: bad prompt define".
const char *get_syslibstr(int n);
// Message n, or null when the file holds no such line (no bell): for the
// fatal reports, which run after the screen is gone.
const char *find_syslibstr(int n);
// The number of messages loaded.
int syslibstr_count();

// Writes `text` at the start of prompt line 1 and refreshes it.
void show_prompt1(const char *text);
// show_prompt1 of message n.
void show_syslibstr(int n);
