// The spelling checker.  The program runs without a shell, with the user's
// real ids (each drop checked), over close-on-exec pipes.  Every exchange
// ignores the interrupt, quit, alarm, user and broken-pipe signals, reads
// whole 128-byte records with a time limit, and a program that dies, closes
// its end or hangs is made unavailable, so a dead checker never ends the
// program.  The check's own prompt line is a window of its own: the
// program's prompt window is left as it was.
#include "framework/spelling.h"

#include "framework/alarm.h"
#include "framework/colour.h"
#include "framework/command.h"
#include "framework/keys.h"
#include "framework/lib_path.h"
#include "framework/line_editor.h"
#include "framework/messages.h"
#include "framework/multiline_editor.h"
#include "framework/patterns.h"
#include "framework/print_pipes.h"
#include "framework/select_list.h"
#include "framework/snapshot.h"
#include "framework/soft_labels.h"
#include "framework/strv.h"
#include "framework/windows.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace {

// Keeps one checker process for the run and trades fixed-size records with it over two pipes, g_to
// and g_from, with g_state recording whether it lives. The public calls go through running(),
// which starts the process on first use, then send_all and read_record; a failure in either ends
// in make_unavailable. The two interactive checks find a word, pass it to spell_check, offer the
// suggestions through choose_replacement and write the choice into the editor. Guard objects hold
// the signals, the soft labels and the busy flag for the length of a call, so every return path
// puts them back.
constexpr const char *program_name = "ruvidar";
constexpr const char *program_arg = " 1P";
constexpr int SECTION_SPELL = 2;
constexpr int SECTION_GENERAL = 5;
constexpr int MSG_TYPE_MULTI = 6;
constexpr int MSG_TYPE = 7;
constexpr int MSG_CHECKING = 8;
constexpr int MSG_ALL_KNOWN = 9;
constexpr int MSG_ASK_WORD = 10;
constexpr int MSG_NO_SUGGESTIONS = 11;
constexpr int MSG_PAGE_HEADER = 14;
constexpr int MSG_UNAVAILABLE = 20;
constexpr int MSG_KNOWN = 21;
// With 128-byte records this is 127, which leaves the last byte of a record for the terminating
// zero.
constexpr int max_word = spell_record_size - 1;
// A checker that does not answer within this time is taken for hung.
constexpr int answer_timeout_ms = 10000;

// Nothing here leads back from -1. A failed pipe or fork leaves it at 0, so the next call tries to
// start the checker again.
int g_state = 0; // 0 not started, the process id, -1 unavailable
int g_to = -1;   // requests
int g_from = -1; // answers
// Set while an interactive check runs; both checks refuse to start when it is set, so a key
// handled inside a check cannot begin another one.
int g_busy = 0;
WINDOW *g_row1 = nullptr;         // progress line of the whole-text check
WINDOW *g_row2 = nullptr;         // the typed word or replacement
WINDOW *g_prompt = nullptr;       // the check's own prompt line on row 0
WINDOW *g_prompt_under = nullptr; // what the prompt line covers while shown

// A missing message becomes an empty string, so callers may take its length or print it without a
// test.
const char *text_of(int n, int section) {
    const char *m = msg_get(n, section);
    return m ? m : "";
}

// Takes a character as an unsigned char value, as isalnum requires; callers cast first, since a
// negative char would be out of its range.
bool is_word(int c) {
    return std::isalnum(c) || c == '\'' || c == '_';
}

// Makes the window on first use and keeps it in `win` for later checks. The result is null when
// the row lies below the screen or curses cannot make the window, so callers must test it.
WINDOW *line_window(WINDOW *&win, int row) {
    if (!win && row < LINES) {
        win = newwin(1, COLS, row, 0);
        if (win)
            set_window_colour(win, prompt_window);
    }
    return win;
}

// The signals that must not cut an exchange short, ignored while one runs.
struct quiet_signals {
    // With SIGPIPE ignored, writing to a checker that has gone fails with an error that
    // send_record can report, where the default action would end the program.
    static constexpr int sigs[] = {SIGINT, SIGQUIT, SIGALRM, SIGUSR1, SIGPIPE};
    struct sigaction old[5];
    bool saved[5] = {};
    quiet_signals() {
        struct sigaction sa {};
        sa.sa_handler = SIG_IGN;
        sigemptyset(&sa.sa_mask);
        for (int i = 0; i < 5; ++i)
            saved[i] = sigaction(sigs[i], &sa, &old[i]) == 0;
    }
    // Only signals whose old action was really fetched are put back; the other entries of `old`
    // hold nothing usable.
    ~quiet_signals() {
        for (int i = 4; i >= 0; --i)
            if (saved[i])
                sigaction(sigs[i], &old[i], nullptr);
    }
};

// The regular-file test matters because a directory also passes the execute check. access() judges
// by the real user ids.
bool executable_file(const std::string &path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// The library directory first, then every entry of the language path.
std::string find_program() {
    std::string lib = lib_dir();
    std::vector<std::string> places;
    places.push_back(lib);
    std::string path = lang_path(user_dirs().c_str(), lib.c_str());
    // Splits the path at colons and drops empty entries, which would otherwise yield a candidate
    // directly under the root. "a::b" gives "a" and "b": the second pass finds a colon at its own
    // start and adds nothing.
    size_t pos = 0;
    while (pos <= path.size()) {
        size_t c = path.find(':', pos);
        std::string entry = path.substr(pos, c == std::string::npos ? std::string::npos : c - pos);
        if (!entry.empty())
            places.push_back(entry);
        if (c == std::string::npos)
            break;
        pos = c + 1;
    }
    for (const auto &dir : places) {
        std::string candidate = dir + "/" + program_name;
        if (executable_file(candidate))
            return candidate;
    }
    return {};
}

// The checker died, closed its end or stopped answering: it is not asked
// again in this run.
void make_unavailable() {
    // The process id is used only when positive, because kill() treats 0 and -1 as whole groups of
    // processes. Waiting after the kill reaps the child, so no zombie is left, and EINTR must not
    // cut that wait short.
    if (g_to >= 0)
        close(g_to);
    if (g_from >= 0)
        close(g_from);
    g_to = g_from = -1;
    if (g_state > 0) {
        kill(g_state, SIGKILL);
        while (waitpid(g_state, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    g_state = -1;
}

bool send_record(const char *text) {
    // The record starts as zeros and at most 127 bytes are copied, so it is zero-padded and
    // terminated: "-c\n" goes out as 3 bytes and 125 zeros. Longer text is cut.
    char rec[spell_record_size] = {};
    std::strncpy(rec, text, spell_record_size - 1);
    size_t done = 0;
    // A pipe may take part of a record. The loop sends the rest, since a short record would shift
    // the boundaries of all that follow.
    while (done < sizeof rec) {
        ssize_t n = write(g_to, rec + done, sizeof rec - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// One whole record; false on end of file, an error or the time limit.
bool read_record(char *rec) {
    using clock = std::chrono::steady_clock;
    // One deadline covers the whole record and the time left is worked out anew on each pass, so a
    // checker that trickles single bytes cannot stretch the limit.
    auto deadline = clock::now() + std::chrono::milliseconds(answer_timeout_ms);
    size_t done = 0;
    while (done < static_cast<size_t>(spell_record_size)) {
        int left = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count());
        if (left <= 0)
            return false;
        struct pollfd p {
            g_from, POLLIN, 0
        };
        int r = poll(&p, 1, left);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        // Asks only for what this record still lacks: after 100 bytes have come, the next read
        // wants 28. Bytes of a following record stay in the pipe. A closed pipe also wakes poll,
        // and read then returns 0.
        ssize_t n = read(g_from, rec + done, static_cast<size_t>(spell_record_size) - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Sends the records of one request; the checker is made unavailable when it
// cannot take them.
bool send_all(const std::vector<std::string> &records) {
    for (const auto &r : records)
        if (!send_record(r.c_str())) {
            make_unavailable();
            return false;
        }
    return true;
}

// False covers both an unavailable checker and a start that failed for now; callers that must tell
// them apart look at g_state.
bool running() {
    if (g_state == 0)
        spell_start();
    return g_state > 0;
}

// `items` points into the strings of `words`, so it is built only after the move and ends in the
// null that list_new needs. Changing `words` later, or copying the record, would leave those
// pointers aimed at the wrong strings.
void fill_record(spell_record *rec, std::vector<std::string> words) {
    rec->words = std::move(words);
    rec->count = static_cast<int>(rec->words.size());
    rec->longest = 0;
    rec->items.clear();
    for (auto &w : rec->words) {
        rec->longest = std::max(rec->longest, static_cast<int>(w.size()));
        rec->items.push_back(w.data());
    }
    rec->items.push_back(nullptr);
}

// Soft labels saved and 3 to 8 blanked for the length of a check.
struct label_guard {
    char saved[fkey_count][fkey_width + 1];
    label_guard() {
        fkey_save(saved);
        for (int n = 3; n <= fkey_count; ++n)
            fkey_set_label(n, "");
        fkey_refresh();
    }
    // Runs on every way out of a check. Labels 1 and 2 were never blanked, and restoring them
    // unchanged marks nothing for redrawing.
    ~label_guard() {
        fkey_restore(saved);
        fkey_refresh();
    }
};

// A flag and not a counter: an inner guard would clear it while the outer check still ran. Both
// users therefore test g_busy before making one.
struct busy_guard {
    busy_guard() { g_busy = 1; }
    ~busy_guard() { g_busy = 0; }
};

void clear_prompt_line() {
    // The pointer is null once the line has been put back, so a second call does nothing. touchwin
    // makes curses consider every cell of the saved line, not just those it thinks have changed.
    if (g_prompt_under) {
        touchwin(g_prompt_under);
        wnoutrefresh(g_prompt_under);
        doupdate();
        delwin(g_prompt_under);
        g_prompt_under = nullptr;
    }
}

// Shows `text` on the check's prompt line until the next key.
void flash_prompt(const std::string &text) {
    if (!line_window(g_prompt, 0))
        return;
    // An earlier notice must go first, or the copy taken next would save that notice as the line
    // to put back.
    clear_prompt_line();
    g_prompt_under = newwin(1, COLS, 0, 0);
    if (g_prompt_under) {
        clearok(g_prompt_under, FALSE);
        copywin(curscr, g_prompt_under, 0, 0, 0, 0, 0, COLS - 1, FALSE);
    }
    werase(g_prompt);
    mvwaddnstr(g_prompt, 0, 0, text.c_str(), COLS - 1);
    wrefresh(g_prompt);
    set_prompt_pending(clear_prompt_line);
}

// The notice that the checker is unavailable: once, with a beep.
void report_unavailable() {
    beep();
    flash_message(text_of(MSG_UNAVAILABLE, SECTION_GENERAL));
}

// Reads a line on the row-2 line after `prompt`: the text when the user ended
// it with Return or command and typed something, else empty.
std::string ask_line(const char *prompt) {
    WINDOW *w = line_window(g_row2, 2);
    if (!w)
        return {};
    // Sized to one record, so what the user types fits into a request.
    char buf[spell_record_size] = {};
    el_state ed;
    el_init(&ed, w, buf, sizeof buf, "", prompt, 0, 1);
    int key = el_run(&ed);
    el_release(&ed);
    werase(w);
    wnoutrefresh(w);
    // Text typed before any other ending key is dropped, which callers see as no answer.
    return (key == 352 || key == 272) ? std::string(buf) : std::string();
}

// The pop-up of suggestions next to screen cell (row, col) of the word, and
// the user's choice of replacement (empty: leave the text as it was).
std::string choose_replacement(spell_record *rec, int row, int col) {
    // Three ways to answer: in a text check, a list combined with a typing line; otherwise the
    // list alone when there are suggestions, or a typed line under a pop-up that only says there
    // are none.
    const char *none = text_of(MSG_NO_SUGGESTIONS, SECTION_SPELL);
    char *none_items[] = {const_cast<char *>(none), nullptr};
    int width = rec->count > 0 ? rec->longest : static_cast<int>(std::strlen(none));
    int rows = std::max(3, rec->count + 2);
    int cols = std::min(width + 6, COLS);
    // Goes below the word if count + 3 rows are free there, else above. With 24 lines, the word on
    // row 20 and 5 suggestions, 3 rows are free but 8 are wanted, so 7 rows go at 20 - 7 = 13 and
    // end just above the word. The clamps then keep the pop-up on the screen.
    int top = (LINES - (row + 1) < rec->count + 3) ? row - rows : row + 1;
    top = std::max(0, std::min(top, LINES - rows));
    int left = std::max(0, std::min(col - cols / 2, COLS - cols));
    WINDOW *inner = pp_new(rows, cols, top, left);
    std::string choice;
    if (!inner) {
        beep();
        return choice;
    }
    rec->popup = inner;
    rec->list = list_new(rec->count > 0 ? rec->items.data() : none_items, width, inner);
    int alarm_was = alarm_stop();
    if (rec->list) {
        if (rec->multi) {
            char buf[spell_record_size] = {};
            int idx = list_select_or_type(rec->list, line_window(g_row2, 2),
                                          text_of(MSG_TYPE_MULTI, SECTION_SPELL), buf, sizeof buf);
            // The count test keeps the "no suggestions" line, which is a selectable item in this
            // mode, from being taken as a replacement.
            if (idx >= 0 && rec->count > 0)
                choice = rec->words[static_cast<size_t>(idx)];
            else if (idx < 0 && (list_last_key() == 352 || list_last_key() == 272))
                choice = buf;
        } else if (rec->count > 0) {
            int idx = list_select(rec->list);
            if (idx >= 0)
                choice = rec->words[static_cast<size_t>(idx)];
        } else {
            list_show(rec->list);
            pp_refresh(inner);
            choice = ask_line(text_of(MSG_TYPE, SECTION_SPELL));
        }
        // The list goes before the window it was made over, and the record's pointers are cleared
        // because the record outlives both.
        list_free(rec->list);
    }
    alarm_restart(alarm_was);
    rec->list = nullptr;
    pp_free(inner);
    rec->popup = nullptr;
    return choice;
}

// Deletes the word characters from the cursor on and types `text` there in
// insert mode with scrolling allowed; both modes are put back afterwards.
void replace_at_cursor(el_state *ed, const std::string &text) {
    // The cursor must stand on the first character to be replaced, since only characters from
    // there on are deleted. If it is not on a word character, nothing is deleted and the text is
    // simply inserted.
    int idx = el_cursor(ed);
    int len = static_cast<int>(std::strlen(ed->buf));
    int end = idx;
    while (end < len && is_word(static_cast<unsigned char>(ed->buf[end])))
        ++end;
    // The extra byte carries the terminating zero along. In "the teh cat" with the cursor at 4,
    // `end` is 7, so 5 bytes move down and the length falls from 11 to 8.
    std::memmove(ed->buf + idx, ed->buf + end, static_cast<size_t>(len - end + 1));
    len -= end - idx;
    int old_overwrite = ed->overwrite;
    int old_scroll = ed->scroll;
    ed->overwrite = 0;
    ed->scroll = 1;
    for (char c : text) {
        // Stops when the buffer has no room for one more character and the zero: at size 10 the
        // text can grow to 9. What is left of the replacement is dropped, while the text after the
        // word is kept.
        if (len + 1 >= ed->size)
            break;
        std::memmove(ed->buf + idx + 1, ed->buf + idx, static_cast<size_t>(len - idx + 1));
        ed->buf[idx++] = c;
        ++len;
    }
    ed->overwrite = old_overwrite;
    if (old_scroll == 0) {
        // Putting "no scrolling" back keeps the text from the first column
        // shown: show it from its start so only a tail that no longer fits
        // the window is cut, never the start of the line.
        el_set_cursor(ed, 0);
        el_set_scroll(ed, 0);
        // Without scrolling the cursor has to stay in view: position 25 in a window of 20 becomes
        // 19.
        el_set_cursor(ed, std::min(idx, ed->winlen - 1));
    } else {
        el_set_cursor(ed, idx);
        el_set_scroll(ed, old_scroll);
    }
    ed->modified = 1;
}

std::string known_text(const std::string &word) {
    // The message serves as a format only if it passes the check for one string argument;
    // otherwise it is shown as it is, without the word.
    const char *fmt = text_of(MSG_KNOWN, SECTION_GENERAL);
    if (!msg_format_matches(fmt, "s"))
        return fmt;
    // The first call only measures. The buffer gets one byte more for the zero, which the final
    // resize takes off again; a negative result counts as empty.
    int n = std::snprintf(nullptr, 0, fmt, word.c_str());
    std::string out(static_cast<size_t>(std::max(n, 0)) + 1, '\0');
    std::snprintf(out.data(), out.size(), fmt, word.c_str());
    out.resize(static_cast<size_t>(std::max(n, 0)));
    return out;
}

} // namespace

int spell_busy() {
    return g_busy;
}

int spell_state() {
    return g_state;
}

// Returns the process id, 0 when pipes or fork failed this time, or -1 when no program was found.
// A failed exec is not seen here: the child exits, and the first exchange meets a closed pipe and
// makes the checker unavailable.
int spell_start() {
    if (g_state != 0)
        return g_state;
    std::string path = find_program();
    if (path.empty()) {
        g_state = -1;
        return -1;
    }
    quiet_signals quiet;
    int req[2], ans[2];
    if (pipe2(req, O_CLOEXEC) != 0)
        return 0;
    if (pipe2(ans, O_CLOEXEC) != 0) {
        close(req[0]);
        close(req[1]);
        return 0;
    }
    std::string arg = program_arg;
    char *argv[] = {path.data(), arg.data(), nullptr};
    child_setup setup;
    std::fflush(stdout);
    std::fflush(stderr);
    pid_t pid = fork();
    if (pid < 0) {
        for (int fd : {req[0], req[1], ans[0], ans[1]})
            close(fd);
        return 0;
    }
    if (pid == 0) {
        // The pipes are close-on-exec; dup2 gives the copies on 0 and 1
        // descriptors that stay open across the exec.
        if (dup2(req[0], 0) < 0 || dup2(ans[1], 1) < 0 || !setup.apply())
            _exit(127);
        execv(argv[0], argv);
        // _exit skips the exit handlers and stdio buffers that the child inherited from the
        // program.
        _exit(127);
    }
    // The parent must drop the child's ends. While it held ans[1] open, a dead checker would never
    // give end of file and each read would wait out its time limit; holding req[0] would likewise
    // hide a broken request pipe.
    close(req[0]);
    close(ans[1]);
    g_to = req[1];
    g_from = ans[0];
    g_state = pid;
    return pid;
}

// True means the word is unknown, even with no suggestions. "Xcat:car\n" yields "cat" and "car";
// empty pieces are skipped and those beyond the maximum dropped. `size` bounds the scan, so the
// record need not be terminated.
bool spell_parse_answer(const char *record, size_t size, std::vector<std::string> &suggestions) {
    suggestions.clear();
    if (!record || size == 0 || record[0] != 'X')
        return false;
    std::string piece;
    for (size_t i = 1; i < size && record[i] != '\0'; ++i) {
        char c = record[i];
        if (c == ':' || c == '\n') {
            if (!piece.empty() && suggestions.size() < static_cast<size_t>(spell_max_suggestions))
                suggestions.push_back(piece);
            piece.clear();
        } else {
            piece.push_back(c);
        }
    }
    if (!piece.empty() && suggestions.size() < static_cast<size_t>(spell_max_suggestions))
        suggestions.push_back(piece);
    return true;
}

// Returns 0 only for a word the checker reports as unknown. 1 means known but also no word or no
// checker, so a caller that cares must look at g_state afterwards. The record is emptied first and
// never keeps an earlier word's suggestions.
int spell_check(spell_record *record, const char *word) {
    if (record)
        fill_record(record, {});
    if (!word || !running())
        return 1;
    std::string w(word);
    // 126 characters, the newline and the zero fill the 128 bytes exactly; a longer word would
    // lose its newline in send_record.
    if (w.size() > static_cast<size_t>(max_word - 1))
        w.resize(static_cast<size_t>(max_word - 1)); // room for the newline
    quiet_signals quiet;
    if (!send_all({"-c\n", w + "\n"}))
        return 1;
    char answer[spell_record_size];
    if (!read_record(answer)) {
        make_unavailable();
        return 1;
    }
    std::vector<std::string> suggestions;
    if (!spell_parse_answer(answer, sizeof answer, suggestions))
        return 1;
    if (record)
        fill_record(record, std::move(suggestions));
    return 0;
}

// Returns a sorted list that the caller releases with strv_free, or null on failure. The time
// limit applies to each record, not to the whole list, and a record starting with a zero byte ends
// it.
char **spell_word_list(int *longest) {
    if (longest)
        *longest = 0;
    if (!running())
        return nullptr;
    quiet_signals quiet;
    if (!send_all({"-s"}))
        return nullptr;
    char **words = strv_split("", " \n");
    for (;;) {
        // One byte longer than a record, so that a completely filled one is still terminated for
        // the split.
        char rec[spell_record_size + 1] = {};
        if (!read_record(rec)) {
            make_unavailable();
            strv_free(words);
            return nullptr;
        }
        if (rec[0] == '\0')
            break;
        words = strv_append_split(words, rec, " \n");
    }
    int n = strv_count(words);
    std::sort(words, words + n, [](const char *a, const char *b) { return std::strcoll(a, b) < 0; });
    if (longest)
        for (int i = 0; i < n; ++i)
            *longest = std::max(*longest, static_cast<int>(std::strlen(words[i])));
    return words;
}

int spell_add_word(const char *word) {
    if (!word || !running())
        return -1;
    quiet_signals quiet;
    // 0 means only that the records were sent; no answer is read.
    return send_all({"-a", word}) ? 0 : -1;
}

int spell_delete_words(char *const *words) {
    if (!running())
        return -1;
    // One record for the command, one for each word, then a lone newline that closes the list. A
    // null `words` sends just the first and last.
    std::vector<std::string> records{"-d"};
    for (char *const *p = words; p && *p; ++p)
        records.emplace_back(*p);
    records.emplace_back("\n");
    quiet_signals quiet;
    return send_all(records) ? 0 : -1;
}

// Returns the start of the word at the cursor or ending just before it, or -1 with length 0. In
// "the cat" with cursor 3, the blank is no word character but position 2 is, so the result is 0
// with length 3. The length stops at max_word, though the word may go on.
int spell_find_word(const char *text, int cursor, int *length) {
    int len = text ? static_cast<int>(std::strlen(text)) : 0;
    if (length)
        *length = 0;
    int i = std::max(0, std::min(cursor, len));
    auto word_at = [&](int k) { return k >= 0 && k < len && is_word(static_cast<unsigned char>(text[k])); };
    if (!word_at(i) && word_at(i - 1))
        --i;
    if (!word_at(i))
        return -1;
    while (word_at(i - 1))
        --i;
    int end = i;
    while (word_at(end) && end - i < max_word)
        ++end;
    if (length)
        *length = end - i;
    return i;
}

// Returns 1 when the key was dealt with, whether or not the text changed, and 0 when nothing was
// done: no editor, a check already running, or no checker to ask.
int spell_word_at_cursor(el_state *editor) {
    if (!editor || g_busy)
        return 0;
    if (g_state == -1)
        return 0;
    if (g_state == 0) {
        int r = spell_start();
        if (r == -1) {
            report_unavailable();
            return 1;
        }
        if (r == 0)
            return 0;
    }
    busy_guard busy;
    label_guard labels;
    int orig = el_cursor(editor);
    // Taken before anything is drawn, so restoring it removes the highlight, the typing line and
    // the pop-up together. Restoring also frees it, so each way out must do so exactly once.
    WINDOW *snap = scr_save();

    std::string word;
    int length = 0;
    int start = spell_find_word(editor->buf, orig, &length);
    if (start >= 0) {
        word.assign(editor->buf + start, static_cast<size_t>(length));
        el_set_cursor(editor, start);
        // Highlights just the part of the word in view. With offset 0, winlen 20 and firstpos 5, a
        // word at 17 to 22 is drawn at columns 22 to 24 and the loop ends at position 20.
        for (int i = start; i < start + length && i - editor->offset < editor->winlen; ++i)
            if (i >= editor->offset)
                mvwaddch(editor->win, 0, editor->firstpos + i - editor->offset,
                         static_cast<unsigned char>(editor->buf[i]) | highlight_attr());
        wmove(editor->win, 0, editor->firstpos + editor->cur);
        wrefresh(editor->win);
    } else {
        word = ask_line(text_of(MSG_ASK_WORD, SECTION_SPELL));
        if (word.empty()) {
            scr_restore(snap);
            return 1;
        }
        if (word.size() > static_cast<size_t>(max_word))
            word.resize(static_cast<size_t>(max_word));
    }

    spell_record rec;
    rec.editor = editor;
    int known = spell_check(&rec, word.c_str());
    if (g_state == -1) {
        // The checker went away during the check: no answer is an answer.
        scr_restore(snap);
        el_set_cursor(editor, orig);
        report_unavailable();
        return 1;
    }
    if (known) {
        scr_restore(snap);
        el_set_cursor(editor, orig);
        flash_prompt(known_text(word));
        return 1;
    }
    int by, bx;
    getbegyx(editor->win, by, bx);
    std::string choice = choose_replacement(&rec, by, bx + editor->firstpos + editor->cur);
    // The screen goes back before the editor changes; done afterwards, it would paint the old text
    // over the new.
    scr_restore(snap);
    if (choice.empty()) {
        el_set_cursor(editor, orig);
        return 1;
    }
    replace_at_cursor(editor, choice);
    return 1;
}

// Handles at most one unknown word per call: 0 when it stopped at one, 1 when none was found from
// the cursor to the end, -1 when it could not check. The cursor carries the position from one call
// to the next.
int spell_check_text(ed_state *editor) {
    if (!editor || g_busy)
        return -1;
    if (!running()) {
        if (g_state == -1)
            report_unavailable();
        return -1;
    }
    busy_guard busy;
    label_guard labels;
    WINDOW *progress = line_window(g_row1, 1);
    // Saved before the progress line is drawn, so that restoring it takes the message away.
    WINDOW *under = scr_save();
    if (progress) {
        werase(progress);
        mvwaddnstr(progress, 0, 0, text_of(MSG_CHECKING, SECTION_SPELL), COLS - 1);
        wrefresh(progress);
    }
    int line = 0, col = 0;
    ed_get_cursor(editor, &line, &col);
    int count = ed_line_count(editor);
    for (int n = line; n < count; ++n) {
        std::string text = ed_line_text(editor, n);
        int i = n == line ? std::min(col, static_cast<int>(text.size())) : 0;
        int len = static_cast<int>(text.size());
        // A cursor inside a word checks that word whole.
        while (i > 0 && i < len && is_word(static_cast<unsigned char>(text[i])) &&
               is_word(static_cast<unsigned char>(text[i - 1])))
            --i;
        while (i < len) {
            if (!is_word(static_cast<unsigned char>(text[i]))) {
                ++i;
                continue;
            }
            int start = i;
            while (i < len && is_word(static_cast<unsigned char>(text[i])))
                ++i;
            // The whole run has already been passed, so a word such as "3rd" is skipped entirely,
            // not checked from its first letter.
            if (std::isdigit(static_cast<unsigned char>(text[start])))
                continue;
            std::string word =
                text.substr(static_cast<size_t>(start), static_cast<size_t>(std::min(i - start, max_word)));
            spell_record rec;
            // Makes choose_replacement combine the list with a typing line.
            rec.multi = editor;
            if (spell_check(&rec, word.c_str())) {
                if (g_state == -1) {
                    scr_restore(under);
                    report_unavailable();
                    return -1;
                }
                continue;
            }
            scr_restore(under);
            ed_set_cursor(editor, n, start);
            ed_mdisplay(editor);
            // A second snapshot, taken after the editor has redrawn at the word but before the
            // highlight, so restoring it leaves plain text.
            WINDOW *snap = scr_save();
            int row = editor->row;
            // Clips the highlight at the window's edge: with 80 columns, a 9-letter word at 75
            // gets 5 cells, and one starting at 80 or beyond gets none.
            if (start < editor->cols) {
                wattron(editor->win, highlight_attr());
                mvwaddnstr(editor->win, row, start, word.c_str(), editor->cols - start);
                wattroff(editor->win, highlight_attr());
                wrefresh(editor->win);
            }
            int by, bx;
            getbegyx(editor->win, by, bx);
            std::string choice = choose_replacement(&rec, by + row, bx + start);
            scr_restore(snap);
            if (!choice.empty()) {
                // Replaces the full run, even where only its first 127 characters were checked.
                // The cursor lands behind the new text, so the next call does not check the
                // replacement again: "teh" at 2 replaced by "the" leaves it at 5.
                text.replace(static_cast<size_t>(start), static_cast<size_t>(i - start), choice);
                ed_replace_line(editor, n, text.c_str());
                ed_set_cursor(editor, n, start + static_cast<int>(choice.size()));
            }
            ed_mdisplay(editor);
            return 0;
        }
    }
    scr_restore(under);
    flash_prompt(text_of(MSG_ALL_KNOWN, SECTION_SPELL));
    return 1;
}

std::vector<std::string> spell_list_lines(char *const *words, int page_lines, const char *header) {
    std::vector<std::string> out;
    int n = strv_count(words);
    if (page_lines < 1)
        page_lines = 1;
    std::string head = header ? header : "";
    bool numbered = msg_format_matches(head.c_str(), "d");
    int page = 0;
    // `on_page` starts full so that the first line brings a header. With 2 lines a page and 5
    // words, the output is header 1, two lines of two words, header 2 and a line with the last
    // word. An empty list gives no header at all.
    for (int i = 0, on_page = page_lines; i < n; i += 2, ++on_page) {
        if (on_page == page_lines) {
            ++page;
            on_page = 0;
            if (numbered) {
                int len = std::snprintf(nullptr, 0, head.c_str(), page);
                std::string h(static_cast<size_t>(std::max(len, 0)) + 1, '\0');
                std::snprintf(h.data(), h.size(), head.c_str(), page);
                h.resize(static_cast<size_t>(std::max(len, 0)));
                out.push_back(h);
            } else {
                out.push_back(head);
            }
        }
        char line[spell_record_size * 2 + 48];
        if (i + 1 < n)
            std::snprintf(line, sizeof line, "%-39s%s\n", words[i], words[i + 1]);
        else
            std::snprintf(line, sizeof line, "%s\n", words[i]);
        out.emplace_back(line);
    }
    return out;
}

int spell_print_list() {
    char **words = spell_word_list(nullptr);
    if (!words)
        return -1;
    // Stands unless the current printer's definition can be opened and supplies its own length.
    // Two lines are kept back from it, so 66 allows 64 lines of words under each header.
    int form_length = 66;
    if (prt_chosen() && prt_current()) {
        std::string dir = prt_dir_path();
        if (prt_dir_open(dir.c_str()) >= 0 && prt_def_open(prt_current()) == 0)
            form_length = prt_form_length();
        prt_dir_close();
    }
    std::string header = text_of(MSG_PAGE_HEADER, SECTION_SPELL);
    unescape(header.data());
    // unescape works in place and may shorten the text; the string's length has to follow, or
    // stale bytes would remain after the zero.
    header.resize(std::strlen(header.c_str()));
    FILE *pipe = prt_open_default_pipe(0);
    if (!pipe) {
        strv_free(words);
        return -1;
    }
    bool written = true;
    {
        // A print command that ends early must not end the program.
        quiet_signals quiet;
        // fputs comes first in the expression, so every line is still attempted after a failure,
        // and one failure is enough to make the result -1.
        for (const auto &l : spell_list_lines(words, form_length - 2, header.c_str()))
            written = std::fputs(l.c_str(), pipe) >= 0 && written;
        // Flushing here makes the buffered output go out while SIGPIPE is still ignored.
        written = std::fflush(pipe) == 0 && written;
    }
    strv_free(words);
    // The close stands before the test of `written`, so the pipe is closed even when writing
    // failed.
    return prt_close_pipe(pipe) == 0 && written ? 0 : -1;
}
