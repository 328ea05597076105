// The terminal input layer.  Curses' keypad translation stays off and nothing
// calls wgetch for keys: the framework reads standard input itself, matches
// the terminal's key strings (from terminfo) into curses key codes, translates
// those through key_code_table and then matches its own sequences (control
// keys, the X-terminal report), so every screen sees the same codes.
#include "framework/term_input.h"

#include "framework/alarm.h"
#include "framework/app_start.h"
#include "framework/mouse.h"

#include <curses.h>
#include <sys/ioctl.h>
#include <sys/select.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

int key_code_table[key_table_size];
int ap_input_error = 0;

namespace {

// ---- defaults of the translation table ---------------------------------

void fill_default_table() {
    for (int &e : key_code_table)
        e = 357;
    auto set = [](int curses_code, int fw) { key_code_table[curses_code - key_table_first] = fw; };
    set(KEY_BREAK, 256);
    for (int k = KEY_DOWN; k <= KEY_BACKSPACE; ++k) // down, up, left, right, home, backspace
        set(k, 257 + (k - KEY_DOWN));
    for (int n = 0; n <= 63; ++n)
        set(KEY_F(n), 280 + n);
    set(KEY_DL, 278);
    set(KEY_IL, 263);
    set(KEY_DC, 264);
    set(KEY_IC, 265);
    set(KEY_EOL, 266);
    set(KEY_NPAGE, 267);
    set(KEY_PPAGE, 268);
    set(KEY_ENTER, 352);
    set(KEY_PRINT, 269);
    set(KEY_LL, 270);
    set(KEY_A1, 261);
    set(KEY_A3, 268);
    set(KEY_C1, 270);
    set(KEY_C3, 267);
    set(KEY_BTAB, 271);
    set(KEY_COMMAND, 272);
    set(KEY_END, 270);
    set(KEY_EXIT, 282);
    set(KEY_FIND, 285);
    set(KEY_HELP, 281);
    set(KEY_NEXT, 273);
    set(KEY_PREVIOUS, 274);
    set(KEY_OPTIONS, 283);
    set(KEY_REFERENCE, 275);
    set(KEY_REFRESH, 276);
    set(KEY_REPLACE, 277);
    set(KEY_MOUSE, 1001);
}

struct table_init {
    table_init() { fill_default_table(); }
} table_init_once;

// ---- state ---------------------------------------------------------------

int esc_delay_ms = 300;
// The longest escape delay MSECDELAY can ask for.
constexpr long escape_delay_cap = 60000;
int input_mode = 0;
int xterm_kind = -1; // not worked out yet
unsigned char extra_chars[7] = {0, 0, 0, 0, 0, 0, 0};

// Bytes read while matching that belong to no key, returned one by one.
std::deque<int> byte_queue;
// Codes pushed back to come next (the X-terminal report and the remaining
// characters of a framework sequence that did not match).
std::deque<int> code_queue;
constexpr size_t code_queue_max = 50;

std::vector<int> raw_list;
constexpr size_t raw_list_max = 40;
std::vector<std::pair<int, std::string>> registered; // code -> its sequence, for the raw list

// ---- read hooks -----------------------------------------------------------

// Waits until standard input is readable or `ms` passed; 1 ready, 0 time-out,
// -1 error.  A signal does not end the wait early: the rest is waited out.
int wait_readable(int ms) {
    for (;;) {
        fd_set set;
        FD_ZERO(&set);
        FD_SET(0, &set);
        timeval tv{ms / 1000, (ms % 1000) * 1000};
        int r = select(1, &set, nullptr, nullptr, &tv);
        if (r >= 0)
            return r > 0 ? 1 : 0;
        if (errno != EINTR)
            return -1;
        // Linux leaves the time not slept in tv.
        ms = static_cast<int>(tv.tv_sec * 1000 + tv.tv_usec / 1000);
        if (ms <= 0)
            return 0;
    }
}

int read_one_blocking() {
    unsigned char c;
    ssize_t n = read(0, &c, 1);
    if (n == 1)
        return c;
    if (n == 0)
        errno = EIO; // end of input: the terminal went away
    return -1;
}

// A request that a signal left between two reads (interrupt, stop key,
// clock tick) must end the wait at once instead of waiting for the next key.
bool request_pending() {
    return ap_interrupt_flag || ap_suspend_flag || (alarm_tick_pending() && alarm_running());
}

// Blocks until a byte comes or one of the reader's signals arrives.  The
// signals stay blocked between the test of their flags and the wait, which
// pselect opens atomically, so none can slip in unnoticed.
int wait_and_read() {
    sigset_t reader_signals, old;
    sigemptyset(&reader_signals);
    for (int sig : {SIGINT, SIGTSTP, SIGALRM})
        sigaddset(&reader_signals, sig);
    sigprocmask(SIG_BLOCK, &reader_signals, &old);
    if (request_pending()) {
        sigprocmask(SIG_SETMASK, &old, nullptr);
        errno = EINTR;
        return -1;
    }
    fd_set set;
    FD_ZERO(&set);
    FD_SET(0, &set);
    int r = pselect(1, &set, nullptr, nullptr, nullptr, &old);
    int err = errno;
    sigprocmask(SIG_SETMASK, &old, nullptr);
    if (r < 0) {
        errno = err;
        return -1;
    }
    return read_one_blocking();
}

int sel_read_byte(int block) {
    if (block)
        return wait_and_read();
    int r = wait_readable(esc_delay_ms);
    if (r == 0)
        return -2;
    if (r < 0)
        return -1;
    return read_one_blocking();
}
int sel_timed_read() {
    return sel_read_byte(0);
}
int sel_typeahead() {
    return wait_readable(0) > 0;
}
int ioctl_pending() {
    int n = 0;
    if (ioctl(0, FIONREAD, &n) < 0)
        return 0;
    return n;
}
int sel_pending() {
    return sel_typeahead() ? std::max(1, ioctl_pending()) : 0;
}
void sel_wait_ms(int ms) {
    timeval tv{ms / 1000, (ms % 1000) * 1000};
    select(0, nullptr, nullptr, nullptr, &tv);
}

// The pending-input form (NOSELECT): test, nap the delay once, test again.
int nap_read_byte(int block) {
    if (block) {
        if (request_pending()) {
            errno = EINTR;
            return -1;
        }
        return read_one_blocking();
    }
    if (ioctl_pending() > 0)
        return read_one_blocking();
    napms(esc_delay_ms);
    if (ioctl_pending() > 0)
        return read_one_blocking();
    return -2;
}
int nap_timed_read() {
    return nap_read_byte(0);
}
int nap_typeahead() {
    return ioctl_pending() > 0;
}
void nap_wait_ms(int ms) {
    napms(ms);
}

const key_read_hooks select_hooks{sel_read_byte, sel_timed_read, sel_typeahead, sel_pending, sel_wait_ms};
const key_read_hooks nap_hooks{nap_read_byte, nap_timed_read, nap_typeahead, ioctl_pending, nap_wait_ms};

key_read_hooks hooks = select_hooks;

bool select_works() {
    const char *ns = std::getenv("NOSELECT");
    if (ns)
        return false;
    fd_set set;
    FD_ZERO(&set);
    FD_SET(0, &set);
    timeval tv{0, 0};
    return !(select(1, &set, nullptr, nullptr, &tv) < 0 && errno == ENOSYS);
}

// ---- the terminal's key strings (first stage) ----------------------------

struct term_node {
    int ch = 0;
    int code = 0;     // curses key code, 0 none
    size_t extra = 0; // bytes past the compared 32 that are read and dropped
    std::vector<std::unique_ptr<term_node>> kids;
    term_node *find(int c) {
        for (auto &k : kids)
            if (k->ch == c)
                return k.get();
        return nullptr;
    }
};
term_node term_root;
bool term_loaded = false;
bool keypad_on = false; // the terminal's key strings are matched
constexpr size_t compare_max = 32;

// terminfo key capabilities and their curses codes.  The left arrow comes
// before backspace so that a terminal whose backspace key sends the same as
// its left arrow reads it as the arrow, as the control-H rule below does.
struct key_cap {
    const char *name;
    int code;
};
const key_cap key_caps[] = {
    {"kcud1", KEY_DOWN},     {"kcuu1", KEY_UP},      {"kcub1", KEY_LEFT},     {"kcuf1", KEY_RIGHT},
    {"khome", KEY_HOME},     {"kbs", KEY_BACKSPACE}, {"kdl1", KEY_DL},        {"kil1", KEY_IL},
    {"kdch1", KEY_DC},       {"kich1", KEY_IC},      {"krmir", KEY_EIC},      {"kclr", KEY_CLEAR},
    {"ked", KEY_EOS},        {"kel", KEY_EOL},       {"kind", KEY_SF},        {"kri", KEY_SR},
    {"knp", KEY_NPAGE},      {"kpp", KEY_PPAGE},     {"khts", KEY_STAB},      {"kctab", KEY_CTAB},
    {"ktbc", KEY_CATAB},     {"kent", KEY_ENTER},    {"kprt", KEY_PRINT},     {"kll", KEY_LL},
    {"ka1", KEY_A1},         {"ka3", KEY_A3},        {"kb2", KEY_B2},         {"kc1", KEY_C1},
    {"kc3", KEY_C3},         {"kcbt", KEY_BTAB},     {"kbeg", KEY_BEG},       {"kcan", KEY_CANCEL},
    {"kclo", KEY_CLOSE},     {"kcmd", KEY_COMMAND},  {"kcpy", KEY_COPY},      {"kcrt", KEY_CREATE},
    {"kend", KEY_END},       {"kext", KEY_EXIT},     {"kfnd", KEY_FIND},      {"khlp", KEY_HELP},
    {"kmrk", KEY_MARK},      {"kmsg", KEY_MESSAGE},  {"kmov", KEY_MOVE},      {"knxt", KEY_NEXT},
    {"kopn", KEY_OPEN},      {"kopt", KEY_OPTIONS},  {"kprv", KEY_PREVIOUS},  {"krdo", KEY_REDO},
    {"kref", KEY_REFERENCE}, {"krfr", KEY_REFRESH},  {"krpl", KEY_REPLACE},   {"krst", KEY_RESTART},
    {"kres", KEY_RESUME},    {"ksav", KEY_SAVE},     {"kBEG", KEY_SBEG},      {"kCAN", KEY_SCANCEL},
    {"kCMD", KEY_SCOMMAND},  {"kCPY", KEY_SCOPY},    {"kCRT", KEY_SCREATE},   {"kDC", KEY_SDC},
    {"kDL", KEY_SDL},        {"kslt", KEY_SELECT},   {"kEND", KEY_SEND},      {"kEOL", KEY_SEOL},
    {"kEXT", KEY_SEXIT},     {"kFND", KEY_SFIND},    {"kHLP", KEY_SHELP},     {"kHOM", KEY_SHOME},
    {"kIC", KEY_SIC},        {"kLFT", KEY_SLEFT},    {"kMSG", KEY_SMESSAGE},  {"kMOV", KEY_SMOVE},
    {"kNXT", KEY_SNEXT},     {"kOPT", KEY_SOPTIONS}, {"kPRV", KEY_SPREVIOUS}, {"kPRT", KEY_SPRINT},
    {"kRDO", KEY_SREDO},     {"kRPL", KEY_SREPLACE}, {"kRIT", KEY_SRIGHT},    {"kRES", KEY_SRSUME},
    {"kSAV", KEY_SSAVE},     {"kSPD", KEY_SSUSPEND}, {"kUND", KEY_SUNDO},     {"kspd", KEY_SUSPEND},
    {"kund", KEY_UNDO},      {"kmous", KEY_MOUSE},
};

void term_add(const char *s, int code) {
    size_t len = std::strlen(s);
    term_node *n = &term_root;
    for (size_t i = 0; i < len && i < compare_max; ++i) {
        int c = static_cast<unsigned char>(s[i]);
        term_node *k = n->find(c);
        if (!k) {
            n->kids.push_back(std::make_unique<term_node>());
            k = n->kids.back().get();
            k->ch = c;
        }
        n = k;
    }
    if (n->code == 0) { // the first capability with a string wins
        n->code = code;
        n->extra = len > compare_max ? len - compare_max : 0;
    }
}

void load_term_keys() {
    if (term_loaded || !cur_term)
        return;
    term_loaded = true;
    for (const key_cap &k : key_caps)
        if (const char *s = term_string(k.name))
            term_add(s, k.code);
    for (int n = 0; n <= 63; ++n) {
        std::string cap = "kf" + std::to_string(n);
        if (const char *s = term_string(cap.c_str()))
            term_add(s, KEY_F(n));
    }
}

int next_byte(int block) {
    if (!byte_queue.empty()) {
        int b = byte_queue.front();
        byte_queue.pop_front();
        return b;
    }
    return hooks.read_byte(block);
}

// Gives back bytes read while matching so that they are returned next.
void unread_bytes(const std::vector<int> &bytes, size_t from) {
    for (size_t i = bytes.size(); i > from; --i)
        byte_queue.push_front(bytes[i - 1]);
}

// ---- the framework's sequences (second stage) -----------------------------

struct seq_node {
    int ch = 0; // compared in lower case
    int code = 0;
    std::unique_ptr<seq_node> child;
    std::unique_ptr<seq_node> next;
};
std::unique_ptr<seq_node> seq_top; // first node of the top-level sibling list

int lower(int c) {
    return c < 256 ? std::tolower(c) : c;
}

seq_node *find_sibling(std::unique_ptr<seq_node> *list, int c, bool top) {
    int place = 0;
    for (std::unique_ptr<seq_node> *p = list; *p; p = &(*p)->next, ++place) {
        if ((*p)->ch != c)
            continue;
        if (top && place > 5) {
            // Frequent keys move to the front of the top-level list.
            std::unique_ptr<seq_node> found = std::move(*p);
            *p = std::move(found->next);
            found->next = std::move(*list);
            *list = std::move(found);
            return list->get();
        }
        return p->get();
    }
    return nullptr;
}

bool in_raw_list(int code) {
    return std::find(raw_list.begin(), raw_list.end(), code) != raw_list.end();
}

// Raw-list codes are delivered as the characters of their sequence.
bool deliver_raw(int code, std::vector<int> &out) {
    if (!in_raw_list(code))
        return false;
    for (auto &r : registered)
        if (r.first == code) {
            for (unsigned char c : r.second)
                out.push_back(c);
            return true;
        }
    return false;
}

void set_signal_char(int which, int ch) {
    termios t;
    if (tcgetattr(0, &t) < 0)
        return;
    t.c_cc[which] = static_cast<cc_t>(ch);
    t.c_lflag |= ISIG;
    if (tcsetattr(0, TCSANOW, &t) == 0 && cur_term)
        def_prog_mode(); // so curses puts these modes back after shell mode
}

// Writes a control sequence to the terminal straight away.
void send_raw(const char *s) {
    fflush(stdout);
    size_t len = std::strlen(s);
    while (len > 0) {
        ssize_t n = write(1, s, len);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        s += n;
        len -= static_cast<size_t>(n);
    }
}

int next_code() {
    if (!code_queue.empty()) {
        int c = code_queue.front();
        code_queue.pop_front();
        return c;
    }
    int c = tgetch_key();
    return c < 0 ? c : fw_key_translate(c);
}

// More input within the escape delay, without taking it.
bool input_follows() {
    if (!code_queue.empty() || !byte_queue.empty())
        return true;
    if (ap_mouse_active) // a character not from the event reader counts as waiting
        return true;
    int b = hooks.timed_read();
    if (b < 0)
        return false;
    byte_queue.push_back(b);
    return true;
}

// Runs the framework's sequence matcher until it delivers; the codes come out
// in `out`.  Returns false when the read failed before anything was collected.
bool match_sequence(std::vector<int> &out, int &failure) {
    std::unique_ptr<seq_node> *level = &seq_top;
    std::vector<int> collected;
    for (;;) {
        int c = next_code();
        if (c < 0) {
            if (collected.empty()) {
                failure = c;
                return false;
            }
            out = collected;
            return true;
        }
        if (c >= 256) {
            out = collected;
            if (!deliver_raw(c, out))
                out.push_back(c);
            return true;
        }
        seq_node *n = find_sibling(level, lower(c), level == &seq_top);
        if (!n) {
            if (collected.empty()) {
                out.push_back(c);
            } else {
                // The breaking character starts afresh after the prefix.
                out = collected;
                code_queue.push_front(c);
            }
            return true;
        }
        if (n->child && input_follows()) {
            if (n->code)
                collected.assign(1, n->code);
            else
                collected.push_back(c);
            level = &n->child;
            continue;
        }
        if (n->code && !in_raw_list(n->code)) {
            out.assign(1, n->code);
            return true;
        }
        out = collected;
        out.push_back(c);
        return true;
    }
}

// Digits of the X-terminal report, ended by `end`; -1 when it broke.
int report_number(int end, int &broke) {
    int value = 0, digits = 0;
    for (;;) {
        int c = code_queue.empty() ? next_byte(0) : next_code();
        if (c < 0) {
            broke = 1; // the input ran dry: a control-A stands for the report
            return -1;
        }
        if (c == end && digits > 0)
            return value;
        if (c < '0' || c > '9' || digits == 3) {
            broke = c;
            return -1;
        }
        value = value * 10 + (c - '0');
        ++digits;
    }
}

} // namespace

const char *term_string(const char *cap) {
    if (!cur_term)
        return nullptr;
    char *s = tigetstr(const_cast<char *>(cap));
    if (!s || s == reinterpret_cast<char *>(-1) || !*s)
        return nullptr;
    return s;
}

key_read_hooks key_get_hooks() {
    return hooks;
}
void key_set_hooks(const key_read_hooks &h) {
    hooks = h;
}
key_read_hooks key_terminal_hooks() {
    return select_works() ? select_hooks : nap_hooks;
}

int set_key_code(int curses_code, int fw_code) {
    if (curses_code < key_table_first || curses_code > key_table_last) {
        ap_input_error = 11;
        return 0;
    }
    key_code_table[curses_code - key_table_first] = fw_code;
    return 1;
}

int fw_key_translate(int code) {
    if (code < key_table_first || code > key_table_last)
        return code;
    return key_code_table[code - key_table_first];
}

int key_seq_add(const char *seq, int code) {
    if (!seq || !*seq || input_mode == 1 || input_mode == 4)
        return 0;
    std::unique_ptr<seq_node> *level = &seq_top;
    seq_node *n = nullptr;
    for (const char *p = seq; *p; ++p) {
        int c = lower(static_cast<unsigned char>(*p));
        n = find_sibling(level, c, false);
        if (!n) {
            auto fresh = std::make_unique<seq_node>();
            fresh->ch = c;
            fresh->next = std::move(*level);
            *level = std::move(fresh);
            n = level->get();
        }
        level = &n->child;
    }
    if (n->child) {
        ap_input_error = 6;
        return -1;
    }
    n->code = code;
    bool known = false;
    for (auto &r : registered)
        if (r.first == code) {
            r.second = seq;
            known = true;
        }
    if (!known)
        registered.emplace_back(code, seq);
    // The break and quit codes make the sequence's first character the
    // terminal's interrupt or quit character, so it raises the signal.
    if (code == 256)
        set_signal_char(VINTR, static_cast<unsigned char>(seq[0]));
    else if (code == 355)
        set_signal_char(VQUIT, static_cast<unsigned char>(seq[0]));
    return 1;
}

int key_seq_remove(const char *seq) {
    if (!seq || !*seq)
        return 0;
    std::unique_ptr<seq_node> *level = &seq_top;
    seq_node *n = nullptr;
    for (const char *p = seq; *p; ++p) {
        n = find_sibling(level, lower(static_cast<unsigned char>(*p)), false);
        if (!n)
            return 0;
        level = &n->child;
    }
    n->code = 0;
    return 1;
}

int key_raw_add(int code) {
    if (in_raw_list(code)) {
        ap_input_error = 8;
        return 0;
    }
    if (raw_list.size() >= raw_list_max) {
        ap_input_error = 7;
        return 0;
    }
    raw_list.push_back(code);
    return 1;
}

int key_raw_remove(int code) {
    auto it = std::find(raw_list.begin(), raw_list.end(), code);
    if (it == raw_list.end()) {
        ap_input_error = 9;
        return 0;
    }
    raw_list.erase(it);
    return 1;
}

void tgetch_esc_delay(int ms) {
    esc_delay_ms = ms < 0 ? 0 : ms;
}
int tgetch_get_esc_delay() {
    return esc_delay_ms;
}

int tgetch_env_delay(const char *value) {
    if (!value)
        return 250;
    char *end = nullptr;
    errno = 0;
    long v = std::strtol(value, &end, 10);
    // A number too large for long is still a number above the cap; only a
    // value that is no number, or a negative one, means no delay.
    if (end == value || v < 0)
        return 0;
    if (errno == ERANGE || v > escape_delay_cap)
        return escape_delay_cap;
    return static_cast<int>(v);
}

int ap_xterm_kind() {
    if (xterm_kind < 0) {
        const char *w = std::getenv("WINDOWID");
        const char *t = std::getenv("TERM");
        if (!w || !*w)
            xterm_kind = 0;
        else
            xterm_kind = t && std::strncmp(t, "xterm", 5) == 0 ? 1 : 2;
    }
    return xterm_kind;
}

void key_set_extra_char(int n, int ch) {
    if (n >= 1 && n <= 7)
        extra_chars[n - 1] = static_cast<unsigned char>(ch);
}

int ap_keypad(int mode) {
    hooks = key_terminal_hooks();
    input_mode = mode;
    load_term_keys();
    keypad_on = true;
    key_transmit(1);
    if (stdscr)
        mouse_set_rectangle(0, COLS - 1, 0, LINES - 1, 9, 7, 350);
    if (ap_xterm_kind())
        send_raw("\033[7n");
    if (mode != 4) {
        struct ctl {
            int ch, code;
        };
        const char *kbs = term_string("kbs");
        const char *kcub1 = term_string("kcub1");
        int ctl_h = kbs && kcub1 && std::strcmp(kbs, kcub1) == 0 ? 259 : 262;
        const ctl table[] = {
            {1, 347},   {2, 262},  {3, 256},  {4, 267},  {5, 270},  {6, 280},  {7, 275},
            {8, ctl_h}, {9, 353},  {10, 257}, {11, 258}, {12, 260}, {13, 352}, {14, 273},
            {15, 263},  {16, 274}, {18, 276}, {20, 261}, {21, 268}, {22, 265}, {23, 277},
            {24, 272},  {25, 278}, {27, 354}, {28, 355}, {29, 269}, {30, 271}, {127, 264},
        };
        for (const ctl &c : table) {
            char s[2] = {static_cast<char>(c.ch), 0};
            key_seq_add(s, c.code);
        }
        if (ap_xterm_kind())
            key_seq_add("\001\022", 1001);
    }
    return mode & 0xff;
}

void key_transmit(int on) {
    if (const char *s = term_string(on ? "smkx" : "rmkx"))
        send_raw(s);
}

void term_send(const char *seq) {
    send_raw(seq);
}

void ap_keypad_end() {
    key_transmit(0);
    if (ap_xterm_kind()) {
        send_raw("\033[8n");
        if (ap_xterm_kind() == 2)
            send_raw("\033[=152X");
    }
}

int tgetch_key() {
    int b = next_byte(1);
    if (b < 0 || !keypad_on)
        return b;
    term_node *n = term_root.find(b);
    if (!n)
        return b;
    std::vector<int> got{b};
    for (;;) {
        if (n->code && n->kids.empty()) {
            for (size_t i = 0; i < n->extra; ++i) // the rest of an over-long string
                if (next_byte(0) < 0)
                    break;
            return n->code;
        }
        int c = next_byte(0);
        if (c < 0) {
            if (n->code)
                return n->code;
            unread_bytes(got, 1);
            return b;
        }
        term_node *k = n->find(c);
        if (!k) {
            if (n->code) {
                byte_queue.push_front(c);
                return n->code;
            }
            got.push_back(c);
            unread_bytes(got, 1);
            return b;
        }
        got.push_back(c);
        n = k;
    }
}

int tgetch_typeahead() {
    if (!byte_queue.empty() || !code_queue.empty())
        return 1;
    return hooks.typeahead();
}

int key_push_back(int code) {
    if (code_queue.size() >= code_queue_max) {
        ap_input_error = 14;
        return 0;
    }
    code_queue.push_front(code);
    return 1;
}

int key_read() {
    for (;;) {
        std::vector<int> out;
        int failure = -1;
        if (!match_sequence(out, failure))
            return failure;
        if (out.empty())
            continue;
        for (size_t i = out.size(); i > 1; --i)
            code_queue.push_front(out[i - 1]);
        int code = out[0];
        for (int n = 1; n <= 7; ++n) // the last match wins
            if (out[0] == extra_chars[n - 1])
                code = 343 + n;
        if (code != 1001)
            return code;
        // The X-terminal report: row ";" column "R".
        int broke = 0;
        int row = report_number(';', broke);
        int col = row < 0 ? -1 : report_number('R', broke);
        if (row >= 0 && col >= 0) {
            key_event = fw_event{};
            key_event.kind = ev_kind_report;
            key_event.row = row;
            key_event.col = col;
            return 1000;
        }
        key_push_back(broke);
    }
}

int key_read_by_mode() {
    switch (input_mode) {
    case 3:
        return key_read();
    case 4:
        return tgetch_key();
    default:
        return -1;
    }
}

int ap_input_mode() {
    return input_mode;
}
