// A small terminal program the harness self-tests drive: it draws with raw
// escape sequences (no curses, so it tests the harness alone), reads keys in
// raw mode and echoes them, floods its outputs, queries the terminal or
// leaves the modes changed, as its first argument asks.
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void out(const std::string &s) {
    size_t done = 0;
    while (done < s.size()) {
        ssize_t n = write(1, s.data() + done, s.size() - done);
        if (n <= 0)
            return;
        done += size_t(n);
    }
}

void raw_mode() {
    termios t;
    tcgetattr(0, &t);
    t.c_lflag &= tcflag_t(~(ICANON | ECHO));
    t.c_iflag &= tcflag_t(~ICRNL);
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    tcsetattr(0, TCSANOW, &t);
}

// Bytes up to (not including) `end`, shown with ^X for control characters.
std::string read_until(char end) {
    std::string shown;
    char c;
    while (read(0, &c, 1) == 1 && c != end) {
        if (c == 0177)
            shown += "^?";
        else if ((unsigned char)c < 040)
            shown += std::string("^") + char(c + '@');
        else
            shown += c;
    }
    return shown;
}

} // namespace

int main(int argc, char **argv) {
    std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "screen") {
        // Title, attributes, colours, a hidden cursor at (10,20), a line on
        // standard error; then echo one key (ended by '.') and exit with the
        // status given.
        struct termios saved;
        tcgetattr(0, &saved);
        raw_mode();
        out("\033]2;harness title\007");
        out("\033[2J\033[3;5H\033[1mBOLD\033[0m \033[7mREVERSE\033[0m \033[31;42mCOLOUR\033[0m");
        out("\033[?25l\033[11;21H");
        fputs("a line on stderr\n", stderr);
        fflush(stderr);
        std::string key = read_until('.');
        out("\033[3;1H\033[2K\033[?25h\033[20;1Hkey: [" + key + "]");
        tcsetattr(0, TCSANOW, &saved);
        return argc > 2 ? atoi(argv[2]) : 0;
    }
    if (mode == "flood") {
        // Far more than a pipe or a pty buffer holds, on both outputs.
        int lines = argc > 2 ? atoi(argv[2]) : 5000;
        std::string err(200, 'e');
        err += '\n';
        for (int i = 0; i < lines; ++i) {
            fputs(err.c_str(), stderr);
            printf("line %d of the flood\n", i);
        }
        fflush(stdout);
        fprintf(stderr, "flood end\n");
        out("flood done\n");
        return 0;
    }
    if (mode == "wait") {
        out("waiting for a signal");
        for (;;)
            pause();
    }
    if (mode == "suspend") {
        // Stop as a program does after giving the terminal back on ^Z.
        out("before the stop\r\n");
        kill(0, SIGTSTP);
        out("after the stop\r\n");
        return 0;
    }
    if (mode == "query") {
        // Ask for the cursor position, as curses programs and shells do.
        raw_mode();
        out("\033[5;7H\033[6n");
        std::string reply = read_until('R');
        out("\033[1;1Hreply: " + reply + "R");
        return 0;
    }
    if (mode == "modes") {
        // Leave the terminal in raw mode: the test must see it did.
        raw_mode();
        out("modes changed");
        return 3;
    }
    if (mode == "env") {
        char cwd[4096];
        out(std::string("cwd=") + (getcwd(cwd, sizeof cwd) ? cwd : "?") + "\r\n");
        winsize ws{};
        ioctl(0, TIOCGWINSZ, &ws);
        out("size=" + std::to_string(ws.ws_row) + "x" + std::to_string(ws.ws_col) + "\r\n");
        for (int i = 2; i < argc; ++i) {
            const char *v = getenv(argv[i]);
            out(std::string(argv[i]) + "=" + (v ? v : "(unset)") + "\r\n");
        }
        return 0;
    }
    if (mode == "overflow") {
        // A real heap overflow, for the test that sanitizer reports of a
        // program the harness ran fail the test.
#if defined(__SANITIZE_ADDRESS__)
        char *p = new char[4];
        volatile int i = argc + 2;
        p[i] = 1;
        delete[] p;
        return 0;
#else
        out("not sanitized");
        return 0;
#endif
    }
    fprintf(stderr, "usage: harness_echo screen|flood|wait|suspend|query|modes|env|overflow ...\n");
    return 2;
}
