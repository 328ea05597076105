// Runs a program in a pseudo-terminal and keeps its screen in libvterm.
// As under a login shell, a small session leader holds the terminal and runs
// the program as the foreground job, so job control (^Z, SIGCONT) works; it
// reports the program's stops and exit over a pipe.  One poll loop drains the
// pty, the standard-error pipe and that report pipe, so a child that writes a
// lot never blocks on the test.  Named keys come from `infocmp` with the
// child's TERM and TERMINFO, so the test's own curses state is never touched.
#include "tests/support/terminal.h"
#include "tests/support/rep_expander.h"

#include <gtest/gtest.h>
#include <vterm.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <cerrno>
#include <cstring>
#include <sstream>

// Drives a child program from a test. Input queues in pending and goes out through the pty master;
// output is kept in raw, expanded by rep and fed to libvterm, whose cells answer the screen
// queries. The constructor forks a leader which forks the program, and the leader's pipe carries
// first the program's pid and then its wait statuses. Waiting calls turn step() until their
// condition holds, while drain() takes what is there without blocking. Screen queries read nothing
// new themselves, so a test has to wait or pump before it looks.
extern char **environ;

namespace testsupport {
namespace {

using steady = std::chrono::steady_clock;

// The modes a login shell finds on a freshly opened terminal (`stty sane`).
termios sane_termios() {
    // Starting from all zeroes means that each mode not named below is off. The control characters
    // are octal codes of letters: 032 is 26, the 26th letter, so ^Z suspends, and 003 is ^C.
    termios t{};
    t.c_iflag = BRKINT | ICRNL | IXON | IMAXBEL;
    t.c_oflag = OPOST | ONLCR;
    t.c_cflag = CS8 | CREAD | HUPCL;
    t.c_lflag = ISIG | ICANON | IEXTEN | ECHO | ECHOE | ECHOK | ECHOCTL | ECHOKE;
    t.c_cc[VINTR] = 003;
    t.c_cc[VQUIT] = 034;
    t.c_cc[VERASE] = 0177;
    t.c_cc[VKILL] = 025;
    t.c_cc[VEOF] = 004;
    t.c_cc[VTIME] = 0;
    t.c_cc[VMIN] = 1;
    t.c_cc[VSTART] = 021;
    t.c_cc[VSTOP] = 023;
    t.c_cc[VSUSP] = 032;
    t.c_cc[VREPRINT] = 022;
    t.c_cc[VDISCARD] = 017;
    t.c_cc[VWERASE] = 027;
    t.c_cc[VLNEXT] = 026;
    cfsetispeed(&t, B38400);
    cfsetospeed(&t, B38400);
    return t;
}

// The read loops run until read() gives EAGAIN. On a blocking descriptor drain() and poll_report()
// would hang as soon as the child fell silent.
void set_nonblocking(int fd) {
    int fl = fcntl(fd, F_GETFL);
    if (fl >= 0)
        fcntl(fd, F_SETFL, fl | O_NONBLOCK);
}

void set_cloexec(int fd) {
    int fl = fcntl(fd, F_GETFD);
    if (fl >= 0)
        fcntl(fd, F_SETFD, fl | FD_CLOEXEC);
}

// Encodes one code point by its range, six bits to each continuation byte. For U+00E9 the second
// branch gives 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9.
void append_utf8(std::string &out, uint32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

std::string describe_status(int status) {
    std::ostringstream s;
    if (WIFEXITED(status))
        s << "exited with status " << WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        s << "killed by signal " << WTERMSIG(status) << (WCOREDUMP(status) ? " (core dumped)" : "");
    else
        s << "wait status " << status;
    return s.str();
}

// A terminfo string value as infocmp prints it, decoded to its bytes.
std::string unescape_terminfo(const std::string &v) {
    std::string out;
    for (size_t i = 0; i < v.size(); ++i) {
        char c = v[i];
        // A caret or backslash at the very end has nothing to modify, so it falls through to the
        // last branch and is kept as it is.
        if (c == '^' && i + 1 < v.size()) {
            char n = v[++i];
            // Control notation keeps the low five bits: ^H is 0x48 & 037 = 8, and ^[ is 0x5B & 037
            // = 033. ^? needs its own case, since masking would give 037 instead of DEL.
            out += n == '?' ? char(0177) : char(n & 037);
        } else if (c == '\\' && i + 1 < v.size()) {
            char n = v[++i];
            switch (n) {
            case 'E':
            case 'e':
                out += '\033';
                break;
            case 'n':
            case 'l':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 's':
                out += ' ';
                break;
            case 'a':
                out += '\007';
                break;
            default:
                if (n >= '0' && n <= '7') {
                    int val = n - '0';
                    // Takes at most two more octal digits, so a digit that follows a full escape
                    // stays literal. For \033 val runs 0, 0 * 8 + 3 = 3, 3 * 8 + 3 = 27, the
                    // escape character.
                    for (int k = 0; k < 2 && i + 1 < v.size() && v[i + 1] >= '0' && v[i + 1] <= '7'; ++k)
                        val = val * 8 + (v[++i] - '0');
                    // terminfo writes NUL as \0 and means the byte 0200
                    out += val == 0 ? char(0200) : char(val);
                } else {
                    out += n; // \\ \^ \, \: and anything unknown stand for themselves
                }
            }
        } else {
            out += c;
        }
    }
    return out;
}

// The string capabilities of `infocmp -1` output.
std::map<std::string, std::string> parse_infocmp(const std::string &text) {
    std::map<std::string, std::string> caps;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] != '\t')
            continue; // comments and the names line
        // With -1 each capability stands on its own line, indented by a tab and closed by a comma.
        // Dropping both leaves name=value, so a line holding kcuu1=\EOA, is stored under kcuu1 as
        // the three bytes ESC O A.
        line.erase(0, 1);
        if (!line.empty() && line.back() == ',')
            line.pop_back();
        auto eq = line.find('=');
        if (eq == std::string::npos)
            continue; // booleans and numbers
        caps[line.substr(0, eq)] = unescape_terminfo(line.substr(eq + 1));
    }
    return caps;
}

// Maps the key names tests use to terminfo names; an empty result means the key is unknown, which
// key_bytes() reports. For function keys the length and the digits are checked before std::stoi,
// so it sees one or two digits and cannot throw: F12 gives kf12, while F and F64 give nothing.
std::string key_capability(const std::string &name) {
    static const std::map<std::string, std::string> names = {
        {"Up", "kcuu1"},     {"Down", "kcud1"},   {"Left", "kcub1"},    {"Right", "kcuf1"},
        {"Home", "khome"},   {"End", "kend"},     {"PgUp", "kpp"},      {"PgDn", "knp"},
        {"Insert", "kich1"}, {"Delete", "kdch1"}, {"Backspace", "kbs"},
    };
    if (auto it = names.find(name); it != names.end())
        return it->second;
    // F0..F63: terminfo's kf0..kf63
    if (name.size() >= 2 && name.size() <= 3 && name[0] == 'F' &&
        name.find_first_not_of("0123456789", 1) == std::string::npos && std::stoi(name.substr(1)) <= 63)
        return "kf" + name.substr(1);
    return "";
}

// Finds `prog` along PATH when it names no directory, as a shell would.
std::string resolve_program(const std::string &prog, const std::map<std::string, std::string> &env) {
    if (prog.find('/') != std::string::npos)
        return prog;
    auto it = env.find("PATH");
    std::string path = it != env.end() ? it->second : "/usr/bin:/bin";
    std::istringstream dirs(path);
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        // An empty PATH entry stands for the current directory, as it does in a shell.
        std::string cand = (dir.empty() ? "." : dir) + "/" + prog;
        struct stat st;
        if (stat(cand.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(cand.c_str(), X_OK) == 0)
            return cand;
    }
    return prog;
}

} // namespace

// The state behind a Terminal. The two end-of-file flags and exited start out true, so an object
// whose constructor returns early counts as ended: alive() is false and a wait gives up at once
// instead of running to its timeout.
struct Terminal::impl {
    int rows = 25, cols = 80;
    pid_t pid = -1;    // the program
    pid_t leader = -1; // the session leader that runs it and reports on it
    int master = -1;
    int err = -1;
    int report = -1;        // wait statuses of the program, from the leader
    std::string report_buf; // a partly read status
    bool master_eof = true; // nothing more can come from the pty
    bool err_eof = true;
    bool exited = true;
    bool is_stopped = false;
    int status = 0;
    // Set by whichever of wait_exit() and the Terminal destructor looks first, so that one report
    // does not fail the test twice.
    bool sanitizer_checked = false;
    bool quiet = false;

    VTerm *vt = nullptr;
    VTermScreen *screen = nullptr;
    rep_expander rep; // what libvterm reads is the output with repetitions written out
    std::string title;
    bool cursor_visible = true;
    std::string raw; // the program's output, unchanged

    std::string err_text;
    std::string pending; // bytes on their way to the child
    termios initial{};

    std::string term;
    std::map<std::string, std::string> env;
    bool caps_loaded = false;
    std::string caps_error;
    std::map<std::string, std::string> caps;

    // The order matters. The leader exits only once the program is dead, so the program is killed
    // before the leader is waited for; the other way round waitpid() could block for good. The
    // exited test keeps a pid that has already been reaped, and may have been reused, from being
    // signalled.
    ~impl() {
        if (pid > 0 && !exited) {
            kill(-pid, SIGKILL); // the program leads its own process group
            kill(pid, SIGKILL);
        }
        if (leader > 0) {
            int st;
            while (waitpid(leader, &st, 0) < 0 && errno == EINTR) {
            }
        }
        for (int fd : {master, err, report})
            if (fd >= 0)
                close(fd);
        if (vt)
            vterm_free(vt);
    }

    // The title and the cursor's visibility are not part of any cell, so they are recorded as
    // libvterm announces them. Other properties are accepted and dropped.
    static int on_settermprop(VTermProp prop, VTermValue *val, void *user) {
        auto *self = static_cast<impl *>(user);
        if (prop == VTERM_PROP_TITLE)
            self->title = val->string ? val->string : "";
        else if (prop == VTERM_PROP_CURSORVISIBLE)
            self->cursor_visible = val->boolean != 0;
        return 1;
    }

    // libvterm's answers to the child's queries (cursor position, device
    // attributes) go back to the child as if typed.
    static void on_output(const char *s, size_t len, void *user) {
        static_cast<impl *>(user)->pending.append(s, len);
    }

    // Writes as much as the pty takes. On EAGAIN the rest stays queued until step() sees POLLOUT;
    // on any other error it is dropped, so that send() does not wait for a reader that no longer
    // exists.
    void write_pending() {
        while (!pending.empty() && !master_eof) {
            ssize_t n = write(master, pending.data(), pending.size());
            if (n > 0) {
                pending.erase(0, size_t(n));
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else {
                if (n < 0 && errno != EAGAIN)
                    pending.clear(); // the child has gone: nobody will read it
                return;
            }
        }
        if (master_eof)
            pending.clear();
    }

    // One read from the pty into the screen; false when nothing was there.
    bool read_master() {
        if (master_eof)
            return false;
        char buf[16384];
        ssize_t n = read(master, buf, sizeof buf);
        if (n > 0) {
            raw.append(buf, size_t(n));
            // raw takes the bytes before expansion and the screen takes them after it, so the two
            // need not hold the same text.
            std::string in = rep.feed(buf, size_t(n));
            vterm_input_write(vt, in.data(), in.size());
            // Feeding libvterm may have queued an answer through on_output(). It goes out at once,
            // because the program may be waiting for it before it draws anything more.
            write_pending();
            return true;
        }
        if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
            master_eof = true; // EIO: every slave descriptor is closed
            pending.clear();
        }
        // An interrupted read and the read that finds the end both count as progress, so a
        // caller's loop goes round again; after the end, the master_eof test at the top stops it.
        return n == 0 || errno != EAGAIN;
    }

    // Works like read_master(), but closes its descriptor at the end. The pty master stays open
    // until the object goes, since tty_modes() and resize() still use it.
    bool read_err() {
        if (err_eof)
            return false;
        char buf[16384];
        ssize_t n = read(err, buf, sizeof buf);
        if (n > 0) {
            err_text.append(buf, size_t(n));
            return true;
        }
        if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
            err_eof = true;
            close(err);
            err = -1;
        }
        return n == 0 || errno != EAGAIN;
    }

    // The program's wait statuses as the leader saw them: stopped,
    // continued, and last its exit.
    bool read_report() {
        if (report < 0)
            return false;
        char buf[256];
        ssize_t n = read(report, buf, sizeof buf);
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            return errno == EINTR;
        if (n <= 0) {
            // End of file means that the leader has exited and no further status can come.
            close(report);
            report = -1;
            if (!exited) { // the leader died without a word: killed from outside
                exited = true;
                status = W_EXITCODE(126, 0);
            }
            return true;
        }
        report_buf.append(buf, size_t(n));
        // One read may bring several statuses or a part of one. With four-byte ints, ten bytes
        // give two statuses and leave two bytes in report_buf for the next read. memcpy is used
        // because the string's data need not be aligned for an int.
        while (report_buf.size() >= sizeof(int)) {
            int st;
            memcpy(&st, report_buf.data(), sizeof st);
            report_buf.erase(0, sizeof st);
            if (WIFSTOPPED(st)) {
                is_stopped = true;
            } else if (WIFCONTINUED(st)) {
                is_stopped = false;
            } else {
                exited = true;
                is_stopped = false;
                status = st;
            }
        }
        return true;
    }

    void poll_report() {
        while (read_report()) {
        }
    }

    // Anything that could still change the screen, the error text or the
    // child's state.
    bool alive() const { return !master_eof || !err_eof || report >= 0; }

    // Waits up to `timeout_ms` for the pty, the error pipe or the child's
    // exit, and handles one chunk of each that is ready.  Returns whether
    // anything happened.
    bool step(int timeout_ms) {
        pollfd fds[3];
        int n = 0, im = -1, ie = -1, ir = -1;
        if (!master_eof) {
            im = n;
            // POLLOUT is asked for only while input is queued. A pty is writable nearly all the
            // time, so asking always would make poll() return at once and turn the wait into a
            // busy loop.
            fds[n++] = {master, short(POLLIN | (pending.empty() ? 0 : POLLOUT)), 0};
        }
        if (!err_eof) {
            ie = n;
            fds[n++] = {err, POLLIN, 0};
        }
        if (report >= 0) {
            ir = n;
            fds[n++] = {report, POLLIN, 0};
        }
        if (n == 0)
            return false;
        int r = poll(fds, nfds_t(n), timeout_ms);
        // An interrupted poll counts as something having happened, so the caller simply comes back
        // with the time it has left.
        if (r < 0)
            return errno == EINTR;
        bool did = false;
        if (im >= 0 && (fds[im].revents & POLLOUT)) {
            size_t before = pending.size();
            write_pending();
            did |= pending.size() != before;
        }
        // POLLHUP and POLLERR have to lead to a read as well: the read is what finds the end and
        // takes the descriptor out of the set. Otherwise poll() would keep returning at once.
        if (im >= 0 && (fds[im].revents & (POLLIN | POLLHUP | POLLERR)))
            did |= read_master();
        if (ie >= 0 && (fds[ie].revents & (POLLIN | POLLHUP | POLLERR)))
            did |= read_err();
        if (ir >= 0 && (fds[ir].revents & (POLLIN | POLLHUP | POLLERR)))
            did |= read_report();
        return did;
    }

    // Everything already written, without waiting for more.
    void drain() {
        // The error pipe is read only when the pty has nothing to give. The bound on the rounds
        // lets the call return even when the program writes without pause.
        for (int i = 0; i < 100000 && (read_master() || read_err()); ++i) {
        }
        poll_report();
        write_pending();
    }

    std::string cell_text(int row, int col) {
        // Gives the text of one cell: a blank for an empty one, and nothing for the right half of
        // a wide character. A string built from a row can therefore hold fewer characters than the
        // screen has columns, and an offset in it is not a column number.
        VTermScreenCell cell{};
        if (!vterm_screen_get_cell(screen, VTermPos{row, col}, &cell))
            return " ";
        if (cell.chars[0] == uint32_t(-1))
            return ""; // right half of a wide character
        if (cell.chars[0] == 0)
            return " ";
        std::string s;
        for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i]; ++i)
            append_utf8(s, cell.chars[i]);
        return s;
    }

    int colour_index(const VTermColor &c, bool is_fg) const {
        // Gives -1 both for the default colour and for an RGB colour that is not in the palette.
        // If several palette entries are equal, the lowest index is returned.
        if (is_fg ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c))
            return -1;
        if (VTERM_COLOR_IS_INDEXED(&c))
            return c.indexed.idx;
        // An RGB colour: report the palette entry it equals, if any.
        const VTermState *state = vterm_obtain_state(vt);
        for (int i = 0; i < 256; ++i) {
            VTermColor p;
            vterm_state_get_palette_color(state, i, &p);
            if (p.rgb.red == c.rgb.red && p.rgb.green == c.rgb.green && p.rgb.blue == c.rgb.blue)
                return i;
        }
        return -1;
    }

    // Checks against the current size and records the failure itself, so a caller only has to
    // return an empty result when this gives false.
    bool in_screen(int row, int col, const char *what) const {
        if (row >= 0 && row < rows && col >= 0 && col < cols)
            return true;
        ADD_FAILURE() << what << ": position (" << row << "," << col << ") is outside the " << rows << "x"
                      << cols << " screen";
        return false;
    }

    void load_caps() {
        // Set before anything can fail, so infocmp is run at most once. A failure stays in
        // caps_error, and key_bytes() reports it each time such a key is asked for.
        caps_loaded = true;
        if (term.empty()) {
            caps_error = "no TERM for this terminal";
            return;
        }
        std::vector<std::string> envs;
        // PATH comes from the test's own environment, so the infocmp found is not one of the
        // commands on the child's PATH. TERMINFO, TERMINFO_DIRS and HOME come from the child's,
        // since they decide which terminfo entry it sees.
        if (const char *path = getenv("PATH"))
            envs.push_back(std::string("PATH=") + path);
        for (const char *var : {"TERMINFO", "TERMINFO_DIRS", "HOME"})
            if (auto it = env.find(var); it != env.end())
                envs.push_back(std::string(var) + "=" + it->second);
        // The pointers are collected only after envs is complete, because a push_back that
        // reallocates would move the strings and leave earlier pointers dangling.
        std::vector<char *> envp;
        for (auto &e : envs)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string a0 = "infocmp", a1 = "-1", a2 = "-x", a3 = term;
        char *argv[] = {a0.data(), a1.data(), a2.data(), a3.data(), nullptr};

        int out[2];
        if (pipe2(out, O_CLOEXEC) < 0) {
            caps_error = std::string("pipe: ") + strerror(errno);
            return;
        }
        pid_t child = fork();
        if (child == 0) {
            dup2(out[1], 1);
            // Error messages share the pipe with the listing, so on failure the text read below
            // can go into caps_error.
            dup2(out[1], 2);
            int null = open("/dev/null", O_RDONLY);
            if (null >= 0)
                dup2(null, 0);
            execvpe("infocmp", argv, envp.data());
            _exit(127);
        }
        // The parent must give up its write end, or the read loop would never see end of file.
        // Reading to the end comes before waitpid(), as infocmp could otherwise block on a full
        // pipe while the parent waits for it.
        close(out[1]);
        std::string text;
        if (child > 0) {
            char buf[8192];
            for (;;) {
                ssize_t n = read(out[0], buf, sizeof buf);
                if (n > 0)
                    text.append(buf, size_t(n));
                else if (n == 0 || errno != EINTR)
                    break;
            }
        }
        close(out[0]);
        int st = 0;
        if (child < 0) {
            caps_error = std::string("fork: ") + strerror(errno);
            return;
        }
        while (waitpid(child, &st, 0) < 0 && errno == EINTR) {
        }
        if (!WIFEXITED(st) || WEXITSTATUS(st) != 0) {
            caps_error = "infocmp " + term + " " + describe_status(st) + ": " + text;
            return;
        }
        caps = parse_infocmp(text);
    }
};

Terminal::Terminal(const launch_options &opts) : p_(std::make_unique<impl>()) {
    impl &p = *p_;
    p.rows = opts.rows;
    p.cols = opts.cols;
    p.env = opts.env;
    // A term given in the options overrides a TERM in the environment map; an empty one leaves the
    // map's value in force.
    if (!opts.term.empty())
        p.env["TERM"] = opts.term;
    if (auto it = p.env.find("TERM"); it != p.env.end())
        p.term = it->second;

    // The screen is set up before argv is checked, so with an empty argv dump() and the queries
    // still have one to read.
    p.vt = vterm_new(p.rows, p.cols);
    vterm_set_utf8(p.vt, 1);
    p.screen = vterm_obtain_screen(p.vt);
    vterm_screen_enable_altscreen(p.screen, 1);
    // Static because libvterm keeps the pointer and does not copy the structure. The user pointer
    // handed over with it is the heap-allocated impl, which owns vt and frees it in its
    // destructor.
    static const VTermScreenCallbacks callbacks = [] {
        VTermScreenCallbacks cb{};
        cb.settermprop = &impl::on_settermprop;
        return cb;
    }();
    vterm_screen_set_callbacks(p.screen, &callbacks, &p);
    vterm_output_set_callback(p.vt, &impl::on_output, &p);
    vterm_screen_reset(p.screen, 1);

    if (opts.argv.empty() || opts.rows <= 0 || opts.cols <= 0) {
        ADD_FAILURE() << "Terminal: nothing to run (empty argv or bad size)";
        return;
    }

    // Everything the child needs is built before fork, so the child only
    // makes system calls.
    std::string prog = resolve_program(opts.argv[0], p.env);
    std::vector<std::string> args = opts.argv;
    std::vector<std::string> envs;
    for (auto &[k, v] : p.env)
        envs.push_back(k + "=" + v);
    // As in load_caps(), pointers are taken only once the strings are all in place. args is a copy
    // because execve() wants pointers to non-const characters.
    std::vector<char *> argv, envp;
    for (auto &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto &e : envs)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string exec_failed = "Terminal: cannot run " + prog + ": ";
    std::string cwd_failed = "Terminal: cannot change to " + opts.cwd + "\n";

    termios tio = sane_termios();
    winsize ws{};
    ws.ws_row = (unsigned short)p.rows;
    ws.ws_col = (unsigned short)p.cols;
    int slave = -1;
    if (openpty(&p.master, &slave, nullptr, &tio, &ws) < 0) {
        ADD_FAILURE() << "Terminal: openpty: " << strerror(errno);
        p.master = -1;
        return;
    }
    // openpty() offers no close-on-exec option. Without the flag a program started later, by
    // another Terminal or by load_caps(), would inherit these descriptors and could keep the pty
    // open after this program has gone.
    set_cloexec(p.master);
    set_cloexec(slave);
    // Read back from the kernel rather than copied from tio, so a later comparison starts from the
    // modes the terminal really had before the program ran.
    tcgetattr(slave, &p.initial);
    int errpipe[2], reportpipe[2];
    if (pipe2(errpipe, O_CLOEXEC) < 0) {
        ADD_FAILURE() << "Terminal: pipe: " << strerror(errno);
        close(slave);
        return;
    }
    if (pipe2(reportpipe, O_CLOEXEC) < 0) {
        ADD_FAILURE() << "Terminal: pipe: " << strerror(errno);
        close(slave);
        close(errpipe[0]);
        close(errpipe[1]);
        return;
    }

    pid_t leader = fork();
    if (leader < 0) {
        ADD_FAILURE() << "Terminal: fork: " << strerror(errno);
        // Closes what no member owns yet. The master is already in p.master, so ~impl closes it.
        for (int fd : {slave, errpipe[0], errpipe[1], reportpipe[0], reportpipe[1]})
            close(fd);
        return;
    }
    if (leader == 0) {
        // The session leader: it owns the terminal, as a login shell would,
        // so the program's process group is not orphaned and stops on ^Z.
        close(p.master);
        close(errpipe[0]);
        close(reportpipe[0]);
        // Starts a new session, makes the slave its controlling terminal and puts it on
        // descriptors 0 to 2.
        if (login_tty(slave) < 0)
            _exit(126);
        // Keys such as ^C and ^Z, and a hangup, must not end or stop the leader, or nobody would
        // be left to report on the program. Ignoring SIGTTOU also lets the new child take the
        // foreground from a background process group.
        for (int sig : {SIGINT, SIGQUIT, SIGTSTP, SIGTTIN, SIGTTOU, SIGHUP})
            signal(sig, SIG_IGN);
        pid_t child = fork();
        if (child == 0) {
            setpgid(0, 0);
            tcsetpgrp(0, getpid()); // SIGTTOU is still ignored here
            // Only standard error is moved to the pipe; input and output stay on the terminal. The
            // copy made by dup2() lacks the close-on-exec flag, so it outlives execve().
            dup2(errpipe[1], 2);
            // A test runner may ignore or block signals; the program must
            // not inherit that.
            sigset_t none;
            sigemptyset(&none);
            sigprocmask(SIG_SETMASK, &none, nullptr);
            // Ignored signals stay ignored across execve(), so the ones the leader ignores have to
            // be put back too. This must come after tcsetpgrp(), which relies on SIGTTOU being
            // ignored. SIGKILL and SIGSTOP are left out because their action cannot be changed.
            for (int sig = 1; sig < NSIG; ++sig)
                if (sig != SIGKILL && sig != SIGSTOP)
                    signal(sig, SIG_DFL);
            if (!opts.cwd.empty() && chdir(opts.cwd.c_str()) < 0) {
                ssize_t ignored = write(2, cwd_failed.data(), cwd_failed.size());
                (void)ignored;
                _exit(127);
            }
            // Returns only on failure. The reason then goes to the error pipe, where stderr_text()
            // and the failure messages show it, and the exit status is 127, as in a shell.
            execve(prog.c_str(), argv.data(), envp.data());
            const char *why = strerror(errno);
            ssize_t ignored = write(2, exec_failed.data(), exec_failed.size());
            ignored = write(2, why, strlen(why));
            ignored = write(2, "\n", 1);
            (void)ignored;
            _exit(127);
        }
        int st = W_EXITCODE(126, 0);
        if (child > 0)
            setpgid(child, child); // whichever of the two runs first
        // The pid has to precede any status, since the constructor reads it as the first item. If
        // fork() failed this sends -1, which the constructor takes as a program that did not
        // start.
        ssize_t ignored = write(reportpipe[1], &child, sizeof child);
        // Only the program may hold the terminal and the error pipe now, so
        // the test sees their end when the program's end comes.
        int null = open("/dev/null", O_RDWR);
        for (int fd = 0; fd <= 2; ++fd)
            dup2(null, fd);
        close(errpipe[1]);
        while (child > 0) {
            // WUNTRACED and WCONTINUED make stops and continuations come back as well as the end;
            // stopped() depends on them. The loop finishes after an exit or a fatal signal, and
            // the leader's own exit then closes the report pipe.
            pid_t r = waitpid(child, &st, WUNTRACED | WCONTINUED);
            if (r < 0 && errno == EINTR)
                continue;
            if (r < 0)
                break;
            ignored = write(reportpipe[1], &st, sizeof st);
            if (WIFEXITED(st) || WIFSIGNALED(st))
                break;
        }
        (void)ignored;
        _exit(0);
    }
    // While the parent held these ends open, the pty would never report EIO and neither pipe would
    // reach end of file, so the program's end would go unseen.
    close(slave);
    close(errpipe[1]);
    close(reportpipe[1]);
    p.leader = leader;
    p.err = errpipe[0];
    p.report = reportpipe[0];
    p.master_eof = p.err_eof = p.exited = false;

    // The first report is the program's process id.
    pid_t child = -1;
    pollfd pf{p.report, POLLIN, 0};
    // The report pipe is still blocking here, so poll() limits the wait to default_wait. On
    // failure pid stays -1, which the other methods take as not started, and ~impl reaps the
    // killed leader.
    if (poll(&pf, 1, int(default_wait.count())) != 1 ||
        read(p.report, &child, sizeof child) != sizeof child || child <= 0) {
        ADD_FAILURE() << "Terminal: the program could not be started";
        kill(leader, SIGKILL);
        close(p.report);
        p.report = -1;
        p.exited = true;
        return;
    }
    p.pid = child;
    set_nonblocking(p.master);
    set_nonblocking(p.err);
    set_nonblocking(p.report);
}

Terminal::~Terminal() {
    // Fetches the latest status first, so a program that has just ended is recognised. One still
    // running is not checked for a report; ~impl kills it when p_ is destroyed.
    impl &p = *p_;
    p.poll_report();
    // A program that ended on its own may have left a sanitizer report the
    // test never asked for.
    if (p.exited && p.pid > 0 && !p.sanitizer_checked) {
        p.drain();
        p.sanitizer_checked = true;
        expect_no_sanitizer_report(p.err_text);
    }
}

void Terminal::set_quiet(bool quiet) {
    p_->quiet = quiet;
}

bool Terminal::wait_until(const std::function<bool()> &cond, const std::string &what,
                          std::chrono::milliseconds timeout) {
    impl &p = *p_;
    auto deadline = steady::now() + timeout;
    for (;;) {
        // The condition is tested before the deadline and before the program's end, so it is tried
        // at least once even with a zero timeout, and the last output of a program that has just
        // ended can still satisfy it.
        if (cond())
            return true;
        // Rounds up, so that with 0.4 ms left poll() waits 1 ms. Rounding down would give 0 and
        // end the wait before its time.
        auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - steady::now());
        // True only when the pty, the error pipe and the report pipe have all ended. A background
        // process that still holds the terminal keeps the wait going after the program's own exit.
        bool ended = !p.alive();
        if (left.count() <= 0 || ended) {
            if (!p.quiet) {
                std::ostringstream msg;
                msg << (ended ? "the program ended"
                              : "timed out after " + std::to_string(timeout.count()) + " ms")
                    << " while waiting for " << what << "\n";
                msg << "child: "
                    << (p.pid <= 0 ? std::string("not started")
                        : p.exited ? describe_status(p.status)
                                   : "still running, pid " + std::to_string(p.pid))
                    << "\n";
                if (!p.err_text.empty()) {
                    std::string tail = p.err_text.size() > 2000
                                           ? "..." + p.err_text.substr(p.err_text.size() - 2000)
                                           : p.err_text;
                    msg << "standard error:\n" << tail << (tail.back() == '\n' ? "" : "\n");
                }
                msg << dump();
                ADD_FAILURE() << msg.str();
            }
            return false;
        }
        p.step(int(left.count()));
    }
}

bool Terminal::wait_for_text(const std::string &text, std::chrono::milliseconds timeout) {
    return wait_until(
        [&] {
            // Text with a newline is sought in the whole screen, other text row by row, so a
            // phrase that wraps onto the next row is not found. Rows are compared without their
            // trailing blanks, and a text that ends in blanks matches only where something follows
            // them.
            if (text.find('\n') != std::string::npos)
                return screen_text().find(text) != std::string::npos;
            for (int r = 0; r < p_->rows; ++r)
                if (row_text(r).find(text) != std::string::npos)
                    return true;
            return false;
        },
        "text \"" + text + "\"", timeout);
}

bool Terminal::wait_for_row(int row, const std::string &text, std::chrono::milliseconds timeout) {
    // Checked once before the wait; inside the condition a bad row would record a new failure on
    // every turn.
    if (!p_->in_screen(row, 0, "wait_for_row"))
        return false;
    return wait_until([&] { return row_text(row).find(text) != std::string::npos; },
                      "text \"" + text + "\" in row " + std::to_string(row), timeout);
}

// Succeeds at once when the text is not on the screen yet, so a test that means to see it vanish
// has to wait for it to appear first.
bool Terminal::wait_for_gone(const std::string &text, std::chrono::milliseconds timeout) {
    return wait_until([&] { return screen_text().find(text) == std::string::npos; },
                      "text \"" + text + "\" to go from the screen", timeout);
}

// Returns the raw wait status, to be taken apart with the W macros, or -1 if the program never
// started or did not end in time.
int Terminal::wait_exit(std::chrono::milliseconds timeout) {
    impl &p = *p_;
    if (p.pid <= 0)
        return -1;
    if (!wait_until([&] { return p.exited; }, "the program to exit", timeout))
        return -1;
    // The child's last output is in the pty and the pipe already: read all
    // of it before anyone looks.
    p.drain();
    if (!p.sanitizer_checked) {
        p.sanitizer_checked = true;
        expect_no_sanitizer_report(p.err_text);
    }
    return p.status;
}

// Folds the wait status into one number as a shell does: an exit gives its own code, a signal
// gives 128 plus its number, so SIGTERM (15) becomes 143.
int Terminal::wait_exit_code(std::chrono::milliseconds timeout) {
    int st = wait_exit(timeout);
    if (st == -1)
        return -1;
    if (WIFEXITED(st))
        return WEXITSTATUS(st);
    if (WIFSIGNALED(st))
        return 128 + WTERMSIG(st);
    return -1;
}

void Terminal::send(const std::string &bytes) {
    impl &p = *p_;
    if (p.master_eof)
        return; // the program has gone: nothing would read it
    // Appended behind any answer of libvterm that is still queued, so the child receives the bytes
    // in the order they arose.
    p.pending += bytes;
    p.write_pending();
    // Keep reading the child's output while its input drains, so neither
    // side can block the other.
    auto deadline = steady::now() + default_wait;
    while (!p.pending.empty() && !p.master_eof) {
        auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - steady::now());
        if (left.count() <= 0) {
            ADD_FAILURE() << "Terminal: the program did not take its input (" << p.pending.size()
                          << " bytes left)\n"
                          << dump();
            // What was not taken is dropped, so a later send() does not begin with stale input.
            p.pending.clear();
            return;
        }
        p.step(int(left.count()));
    }
}

void Terminal::send_key(const std::string &name) {
    std::string bytes = key_bytes(name);
    if (!bytes.empty())
        send(bytes);
}

std::string Terminal::key_bytes(const std::string &name) const {
    // These three have fixed bytes and need no terminfo entry. Return sends a carriage return,
    // which the line discipline turns into a newline while ICRNL is on.
    if (name == "Escape")
        return "\033";
    if (name == "Return")
        return "\r";
    if (name == "Tab")
        return "\t";
    std::string cap = key_capability(name);
    if (cap.empty()) {
        ADD_FAILURE() << "Terminal: no key named \"" << name << "\"";
        return "";
    }
    impl &p = *p_;
    if (!p.caps_loaded)
        p.load_caps();
    if (!p.caps_error.empty()) {
        ADD_FAILURE() << "Terminal: cannot read the terminfo entry: " << p.caps_error;
        return "";
    }
    auto it = p.caps.find(cap);
    if (it == p.caps.end() || it->second.empty()) {
        ADD_FAILURE() << "Terminal: TERM=" << p.term << " has no " << cap << " for key " << name;
        return "";
    }
    return it->second;
}

void Terminal::send_signal(int sig) {
    impl &p = *p_;
    // Takes in a pending exit first, so that a pid already reaped is not signalled. Only the
    // program itself gets the signal, not its process group.
    p.poll_report();
    if (p.pid > 0 && !p.exited)
        kill(p.pid, sig);
}

void Terminal::resize(int rows, int cols) {
    impl &p = *p_;
    if (rows <= 0 || cols <= 0 || p.master < 0) {
        ADD_FAILURE() << "Terminal::resize: bad size " << rows << "x" << cols;
        return;
    }
    // What the program wrote before the change lands on the old screen.
    p.drain();
    // The sizes used by in_screen(), by libvterm and by the kernel change together. The ioctl
    // comes last, so whatever the program redraws in answer to SIGWINCH meets a screen of the new
    // size.
    p.rows = rows;
    p.cols = cols;
    vterm_set_size(p.vt, rows, cols);
    winsize ws{};
    ws.ws_row = (unsigned short)rows;
    ws.ws_col = (unsigned short)cols;
    // The kernel tells the terminal's foreground job with SIGWINCH.
    if (ioctl(p.master, TIOCSWINSZ, &ws) < 0)
        ADD_FAILURE() << "Terminal::resize: TIOCSWINSZ: " << strerror(errno);
}

// Returns a reference to the growing buffer, so text added by later reads shows through it; copy
// it to keep a snapshot.
const std::string &Terminal::raw_output() {
    p_->drain();
    return p_->raw;
}

void Terminal::pump() {
    p_->drain();
}

std::string Terminal::row_text(int row) {
    impl &p = *p_;
    if (!p.in_screen(row, 0, "row_text"))
        return "";
    std::string s;
    for (int c = 0; c < p.cols; ++c)
        s += p.cell_text(row, c);
    // Trailing blanks are cut, so a test cannot tell written blanks from untouched cells. For "ab
    // " the last other character is at 1 and erasing starts at 2; a row of blanks gives npos and
    // is emptied from 0.
    auto end = s.find_last_not_of(' ');
    s.erase(end == std::string::npos ? 0 : end + 1);
    return s;
}

// Rows are joined by newlines with none after the last, and blank rows stay as empty lines, so 25
// rows always hold 24 newlines.
std::string Terminal::screen_text() {
    std::string s;
    for (int r = 0; r < p_->rows; ++r) {
        if (r)
            s += '\n';
        s += row_text(r);
    }
    return s;
}

cell_attrs Terminal::attrs_at(int row, int col) {
    impl &p = *p_;
    cell_attrs a;
    if (!p.in_screen(row, col, "attrs_at"))
        return a;
    VTermScreenCell cell{};
    if (!vterm_screen_get_cell(p.screen, VTermPos{row, col}, &cell))
        return a;
    a.bold = cell.attrs.bold;
    // The underline attribute is a small number that tells styles apart, so any value but zero
    // counts as underlined.
    a.underline = cell.attrs.underline != 0;
    a.reverse = cell.attrs.reverse;
    a.blink = cell.attrs.blink;
    a.fg = p.colour_index(cell.fg, true);
    a.bg = p.colour_index(cell.bg, false);
    return a;
}

std::string Terminal::char_at(int row, int col) {
    if (!p_->in_screen(row, col, "char_at"))
        return "";
    return p_->cell_text(row, col);
}

int Terminal::cursor_row() {
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(p_->vt), &pos);
    return pos.row;
}

int Terminal::cursor_col() {
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(p_->vt), &pos);
    return pos.col;
}

bool Terminal::cursor_visible() {
    return p_->cursor_visible;
}

std::string Terminal::window_title() {
    return p_->title;
}

std::string Terminal::dump() {
    impl &p = *p_;
    std::ostringstream s;
    s << "screen " << p.rows << "x" << p.cols << ", cursor at (" << cursor_row() << "," << cursor_col()
      << ") " << (p.cursor_visible ? "shown" : "hidden") << ", title \"" << p.title << "\"\n";
    std::string rule = "   +" + std::string(size_t(p.cols), '-') + "+\n";
    s << rule;
    for (int r = 0; r < p.rows; ++r) {
        char num[8];
        // The row number is taken modulo 100 to stay two characters wide, which keeps the left
        // border under the plus sign of the rule. Unlike row_text(), the rows keep their trailing
        // blanks so that the right border lines up too.
        snprintf(num, sizeof num, "%2d |", r % 100);
        s << num;
        for (int c = 0; c < p.cols; ++c)
            s << p.cell_text(r, c); // a wide character fills its own two columns
        s << "|\n";
    }
    s << rule;
    return s.str();
}

pid_t Terminal::pid() const {
    return p_->pid;
}

// Looks only at the report pipe. A stopped program still counts as running, and one blocked on a
// full pty stays blocked until something reads its output.
bool Terminal::running() {
    p_->poll_report();
    return p_->pid > 0 && !p_->exited;
}

bool Terminal::stopped() {
    p_->poll_report();
    return p_->is_stopped;
}

// Gives what has been read so far and does not read the pipe itself; wait_exit() or pump() brings
// in the rest.
std::string Terminal::stderr_text() {
    return p_->err_text;
}

// Asking the master gives the modes of the terminal the program uses. It is still open after the
// program's exit, so a test can check then that initial_tty_modes() were restored.
termios Terminal::tty_modes() {
    termios t{};
    if (p_->master < 0 || tcgetattr(p_->master, &t) < 0)
        ADD_FAILURE() << "Terminal: cannot read the pty's modes: " << strerror(errno);
    return t;
}

const termios &Terminal::initial_tty_modes() const {
    return p_->initial;
}

namespace {

struct flag_name {
    tcflag_t bit;
    const char *name;
};

void compare_flags(const char *field, tcflag_t a, tcflag_t b, std::initializer_list<flag_name> names,
                   std::ostringstream &why) {
    if (a == b)
        return;
    why << field << " differs (0" << std::oct << a << " vs 0" << b << std::dec << ")";
    // A minus marks a flag set in a but not in b, a plus the reverse. If only ICANON (octal 2) was
    // lost, the text is "c_lflag differs (02 vs 00) -icanon; ". A difference in bits without a
    // name here shows only in the octal values.
    for (auto &f : names)
        if ((a & f.bit) != (b & f.bit))
            why << " " << ((a & f.bit) ? "-" : "+") << f.name;
    why << "; ";
}

} // namespace

bool same_tty_modes(const termios &a, const termios &b, std::string *why) {
    std::ostringstream w;
    compare_flags("c_iflag", a.c_iflag, b.c_iflag,
                  {{IGNBRK, "ignbrk"},
                   {BRKINT, "brkint"},
                   {IGNPAR, "ignpar"},
                   {INLCR, "inlcr"},
                   {IGNCR, "igncr"},
                   {ICRNL, "icrnl"},
                   {IXON, "ixon"},
                   {IXOFF, "ixoff"},
                   {IXANY, "ixany"},
                   {IMAXBEL, "imaxbel"},
                   {IUTF8, "iutf8"},
                   {ISTRIP, "istrip"}},
                  w);
    compare_flags("c_oflag", a.c_oflag, b.c_oflag, {{OPOST, "opost"}, {ONLCR, "onlcr"}, {OCRNL, "ocrnl"}}, w);
    compare_flags("c_cflag", a.c_cflag, b.c_cflag, {{CREAD, "cread"}, {HUPCL, "hupcl"}, {CLOCAL, "clocal"}},
                  w);
    compare_flags("c_lflag", a.c_lflag, b.c_lflag,
                  {{ISIG, "isig"},
                   {ICANON, "icanon"},
                   {IEXTEN, "iexten"},
                   {ECHO, "echo"},
                   {ECHOE, "echoe"},
                   {ECHOK, "echok"},
                   {ECHONL, "echonl"},
                   {ECHOCTL, "echoctl"},
                   {ECHOKE, "echoke"},
                   {NOFLSH, "noflsh"},
                   {TOSTOP, "tostop"}},
                  w);
    for (int i = 0; i < NCCS; ++i)
        if (a.c_cc[i] != b.c_cc[i])
            w << "c_cc[" << i << "] differs (" << int(a.c_cc[i]) << " vs " << int(b.c_cc[i]) << "); ";
    if (cfgetispeed(&a) != cfgetispeed(&b) || cfgetospeed(&a) != cfgetospeed(&b))
        w << "speed differs; ";
    // The collected text is itself the verdict: empty means equal. *why is overwritten in both
    // cases, so an old explanation does not survive a match.
    std::string text = w.str();
    if (why)
        *why = text;
    return text.empty();
}

void expect_no_sanitizer_report(const std::string &text) {
    for (const char *marker : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer",
                               "runtime error:", "UndefinedBehaviorSanitizer"}) {
        if (text.find(marker) != std::string::npos) {
            // Keeps the beginning of a long text, where the report's heading is likelier to be,
            // while wait_until() shows the end. Returning after the first marker gives one failure
            // even when several match.
            std::string shown = text.size() > 20000 ? text.substr(0, 20000) + "\n..." : text;
            ADD_FAILURE() << "sanitizer report (\"" << marker << "\") in the program's output:\n" << shown;
            return;
        }
    }
}

} // namespace testsupport
