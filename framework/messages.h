// The framework message strings `libstrs`: one text a line, the first lines
// giving where each section starts, message 35 of section 5 the version.
// Every text the framework shows itself is looked up here by number.
#pragma once

// The version the message file must carry as message 35 of section 5.
constexpr const char *msg_version = "2.0.a";

// Finds `libstrs` along the language path (library directory as fallback)
// and loads it.  Not found, unreadable or of the wrong version: a report on
// standard error and exit status 1 (this runs before the screen is set up).
void msg_lib_open();

// Message n of section s, or null when the line lies outside the file (or
// the section is not in its header).
const char *msg_get(int n, int section);
// The same, but "" where msg_get gives null: for texts that are shown as
// they are, where a missing line shows nothing.
const char *msg_text(int n, int section);

// Loads `path` as the message file, once: a later call does nothing and
// returns 1.  0 when the file cannot be read; a wrong version is fatal.
int msg_load(const char *path);

// Reads a text file into a null-ended array of its lines (newlines become
// NULs; a last line without a newline is not counted).  Null when the file
// cannot be opened, read whole or memory runs out.  One allocation: free it
// with msg_free_lines.
char **msg_load_lines(const char *path, int *count = nullptr);
void msg_free_lines(char **lines);

// Number of lines of the loaded message file (0 before msg_load).
int msg_count();

// Does `text`, used as a printf format, have exactly the conversions listed
// in `conversions`, in order ('s' string, 'd' int, 'c' char, 'u' unsigned)?
// "%%" is allowed anywhere; flags, width and precision are allowed but not
// '*' and not positional arguments.  A text that fails is shown as plain
// text by its caller, never passed to printf.
bool msg_format_matches(const char *text, const char *conversions);

// Looks up the real user (ap_user, as start-up does) and loads the message
// strings in one call; 0 when the user has no password entry.  No program
// calls it.
int msg_user_open();

// Called by the menu engine's quick-exit option; does nothing.
void msg_quick_exit();
