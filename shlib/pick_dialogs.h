// The pick dialogs of the field choosers: a pop-up at the bottom right over
// a list of strings or over the file browser, which hands back what the user
// chose and the key that ended the choice (352 chosen, 354 cancelled).
#pragma once

#include "shlib/syslist.h"

#include <curses.h>

#include <string>
#include <vector>

inline constexpr int PICK_CHOSEN = 352;
inline constexpr int PICK_CANCELLED = 354;

// One item of `list`; `mask` holds one byte per item, 0 for an item that
// cannot be chosen (empty: every item can).  A list with nothing to choose
// shows library message 2 in the error window and answers 354 with index -1.
int pick_one(syslist &list, int &index, const std::string &mask = {});
// Several items: their indexes in `indexes` (empty unless chosen).
int pick_many(syslist &list, std::vector<int> &indexes, const std::string &mask = {});

// A pick list over the output of a shell line (stdout and stderr), one line
// an item, at most SYSLIST_MAX: `show` is the column list of what each item
// shows, `take` the columns of the chosen line that come back, `skip` the
// 1-based numbers of lines that cannot be chosen (such as a heading), all
// as parse_columns reads them, fields cut at `sep`.  Every value that goes
// into `line` must have been quoted with shell_quote.  A command that fails
// (its wait status in `status`) or leaves nothing to choose shows library
// message 2; the result is then empty, as it is on cancel.
std::string pp_cmd(const char *line, const char *show, const char *take, const char *skip, int &status,
                   char sep);
// The same with several lines chosen: the shown text of the first of them.
std::string pp_mscmd(const char *line, const char *show, const char *take, const char *skip, int &status,
                     char sep);

// Keeps a name of the file browser (1) or leaves it out (0); `dir` is the
// real directory the browser lists.
using file_filter = int (*)(const char *name, const char *dir);
int filter_dir(const char *name, const char *dir);  // a readable directory
int filter_file(const char *name, const char *dir); // an existing regular file
int filter_any(const char *name, const char *dir);

// The file browser in a pop-up of 8 rows, starting in `dir` (a real
// directory; empty: the working directory), its typed path on prompt line 2.
// When a name is chosen it goes to `name` and its directory, ending with
// "/", to `dir`; otherwise `name` is emptied and `dir` left as it was.
// The browser is reset afterwards.
int choose_file(std::string &name, std::string &dir, file_filter filter);
// The same for several names, in a pop-up of 9 rows.
int choose_files(std::vector<std::string> &names, std::string &dir, file_filter filter);
// choose_file inside the standard file-list window.
int choose_in_flist(std::string &name, std::string &dir, file_filter filter);
