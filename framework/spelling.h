// The spelling checker: key 284 of the line editor checks the word at the
// cursor against the spelling program "ruvidar", run once per process as a
// coprocess that answers records of exactly 128 bytes.  The whole-text check
// of the multi-line editor and the user's word list live here too.
#pragma once

#include <curses.h>

#include <string>
#include <vector>

struct el_state;
struct ed_state;
struct list_state;

// Every request and answer record is this long; a text in it ends at its NUL.
constexpr int spell_record_size = 128;
// At most this many suggestions are offered; more in an answer are dropped.
constexpr int spell_max_suggestions = 8;

// One check: the unknown word's suggestions and what shows them.
struct spell_record {
    int count = 0;                  // suggestions, 0 to spell_max_suggestions
    int longest = 0;                // length of the longest suggestion
    WINDOW *popup = nullptr;        // the framed pop-up (inner window)
    list_state *list = nullptr;     // the list of suggestions in it
    el_state *editor = nullptr;     // the line editor being checked
    ed_state *multi = nullptr;      // the multi-line editor (null for key 284)
    std::vector<std::string> words; // the suggestion texts
    std::vector<char *> items;      // null-ended pointers into `words` for the list
};

// The handler of key 284: checks the word at the editor's cursor and lets the
// user replace an unknown one.  0 when the spelling program is unavailable
// (the editor beeps), else 1.
int spell_word_at_cursor(el_state *editor);
// 1 while a spelling check runs (key 284 is refused inside it).
int spell_busy();

// Finds and starts the spelling program: its process id, 0 when it could not
// be started for want of a pipe or a process (the next call tries again), -1
// when it is not found or not executable (unavailable for the rest of the run).
int spell_start();
// The coprocess state: 0 not started, the process id, or -1 unavailable.
int spell_state();

// Asks about `word`: 0 when it is unknown (`record` then holds up to eight
// suggestions), 1 when it is known or no whole answer came back.
int spell_check(spell_record *record, const char *word);

// The user's word list, sorted by strcoll: a null-ended string vector (free it
// with strv_free), null when the program is unavailable.  `longest` (may be
// null) gets the length of the longest word.
char **spell_word_list(int *longest);
// Adds one word to, or deletes the null-ended `words` from, the user's list:
// 0, or -1 when the program is unavailable or the request could not be sent.
int spell_add_word(const char *word);
int spell_delete_words(char *const *words);

// Checks every word of the multi-line editor's text from its cursor on (words
// that begin with a digit are skipped) and offers the suggestions for the
// first unknown one; 1 when all were known, 0 after an unknown word, -1 when
// the program is unavailable.
int spell_check_text(ed_state *editor);

// Prints the user's word list in two columns on the current printer; 0, or -1
// when there is no list or no print pipe.
int spell_print_list();

// ---- exposed for the tests -------------------------------------------------
// Parses an answer record to a check: false for a known word; true with the
// suggestions (each ended by ':' or a newline, at most eight) for an unknown one.
bool spell_parse_answer(const char *record, size_t size, std::vector<std::string> &suggestions);
// The word at `cursor` in `text` as key 284 takes it: its start (the cursor
// steps left once when it is just after a word) and length (at most 127), or
// -1 when there is no word there.
int spell_find_word(const char *text, int cursor, int *length);
// The lines of the two-column printout, page headers included, for pages of
// `page_lines` lines of words headed by `header` (formatted with the page
// number when it takes exactly one %d).
std::vector<std::string> spell_list_lines(char *const *words, int page_lines, const char *header);
