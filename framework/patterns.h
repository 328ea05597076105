// Backslash escapes and the search patterns of every search prompt (help,
// selection list, pager, editor).  A pattern without regular-expression
// characters matches with case folded; one that has them matches exactly.
#pragma once

// Decodes \" \' \\ \b \f \n \r \t in place; any other escaped character is
// dropped with its backslash, as is a backslash at the very end.  Returns
// `text` (null stays null).
char *unescape(char *text);

// A compiled search pattern; free it with pat_free.
struct pat_pattern;

// The characters that make a pattern a regular expression (and switch case
// folding off).
constexpr const char *pat_special = "()[].*^$+{}";

// Compiles `pattern` (extended regular expressions; "?" and "|" are plain
// characters, since they are not in the special set).  Null when the
// pattern is bad or null.  Remembers whether matching folds case.
pat_pattern *pat_compile(const char *pattern);
void pat_free(pat_pattern *compiled);

// Matches `text` against the pattern: a pointer into `text` just past the
// match, or null.  The match's start offset and length are kept for
// pat_match_start and pat_match_length.
const char *pat_match(const pat_pattern *compiled, const char *text);
// The same on a text that is the tail of a line: with `not_bol`, "^" does
// not match at its start.
const char *pat_match_tail(const pat_pattern *compiled, const char *text, bool not_bol);

// Offset from the start of the text and length of the last match (0 and 0
// after a failed one).
int pat_match_start();
int pat_match_length();

// Whether the last pattern compiled matches with case folded.
bool pat_folding();
