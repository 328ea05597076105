// The host's defaults files (/etc/default/…): lines "KEY=value" read by
// prefix.
#pragma once

// Opens the defaults file at the host path `host_path` (reading it whole),
// or closes the open one when `host_path` is null.  0, or -1 when it cannot
// be read (nothing is open then).
int defopen(const char *host_path);

// The rest of the first line of the open file that begins with `prefix`
// (column 0, case counts), without its newline; null when no line does or no
// file is open.  The text lives in one buffer that the next call overwrites.
char *defread(const char *prefix);
