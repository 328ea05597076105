/*
 * Sets a new password in an account's protected entry. passwd_main checks the caller's right,
 * copies the entry, installs the signal handlers and finds a terminal, in that order;
 * ask_and_store then reads the password twice, hashes it with a fresh salt and stores the copy. A
 * signal only sets a shared flag, which read_hidden tests, so the echo is restored before the
 * command gives up.
 */
#include "platform/password_command.h"

#include "platform/authorisation.h"
#include "platform/process_ids.h"
#include "platform/protected_password.h"
#include "platform/quiet_zone.h"
#include "platform/sha256.h"
#include "platform/substitute.h"
#include "platform/user_db.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/random.h>
#include <termios.h>
#include <unistd.h>

namespace {
constexpr char hash_alphabet[] = "./0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// The type a handler may write to. The flag is not reset, so after one signal every later
// read_hidden fails too.
volatile sig_atomic_t interrupted = 0;
void on_signal(int) {
    interrupted = 1;
}

// The terminal the password comes from: standard input when it is one, else
// the controlling terminal.  -1 when there is none.
int open_terminal(bool &opened) {
    // Tells the caller whether it must close the descriptor; standard input is left open.
    opened = false;
    if (isatty(0))
        return 0;
    int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    opened = fd >= 0;
    return fd;
}

// One line typed without echo after `prompt`; false when the terminal could
// not be read or a signal came.  The echo comes back in every case.
bool read_hidden(int fd, const char *prompt, std::string &out) {
    out.clear();
    termios saved{};
    if (tcgetattr(fd, &saved) != 0)
        return false;
    termios quiet = saved;
    // ECHONL goes too, or the typed newline could still show; the function writes one itself at
    // the end. ICANON leaves erasing and line editing to the terminal.
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL);
    quiet.c_lflag |= ICANON;
    // Echo goes off before the prompt shows, so nothing typed after it is
    // echoed or thrown away; what was typed before it is.
    if (tcsetattr(fd, TCSAFLUSH, &quiet) != 0)
        return false;
    if (write(fd, prompt, std::strlen(prompt)) < 0) {
        tcsetattr(fd, TCSANOW, &saved);
        return false;
    }
    bool ok = false;
    for (char c; !interrupted;) {
        ssize_t n = read(fd, &c, 1);
        // End of input, a read error and an interrupted read all end the loop with ok false; only
        // a real line end gives n == 1 here.
        if (n <= 0 || c == '\n' || c == '\r') {
            ok = n == 1;
            break;
        }
        out += c;
    }
    tcsetattr(fd, TCSANOW, &saved);
    if (write(fd, "\n", 1) < 0)
        ok = false;
    return ok && !interrupted;
}

// The characters are overwritten first, because clear() alone only resets the length.
void wipe(std::string &s) {
    std::fill(s.begin(), s.end(), '\0');
    s.clear();
}

// The starting real uid decides. A uid without a passwd entry can still pass through the
// authorisation.
bool may_change(const std::string &name) {
    if (starting_ruid() == 0)
        return true;
    auto self = pw_by_uid(starting_ruid());
    return (self && self->name == name) || authorized_user("auth");
}

int ask_and_store(int argc, char **argv, int tty, prpw_entry entry) {
    std::string first, second;
    if (!read_hidden(tty, "New password:", first) || !read_hidden(tty, "Re-enter new password:", second)) {
        wipe(first);
        return refuse_command(argc, argv, "password not read; password unchanged");
    }
    // Kept before the second copy is wiped, because the choice of message below still needs it.
    const bool same = first == second;
    wipe(second);
    if (!same || first.empty()) {
        wipe(first);
        return refuse_command(argc, argv,
                              same ? "an empty password is not accepted; password unchanged"
                                   : "the two passwords differ; password unchanged");
    }
    unsigned char random[2] = {0, 0};
    if (getrandom(random, sizeof random, 0) != sizeof random)
        random[0] = static_cast<unsigned char>(std::time(nullptr)),
        random[1] = static_cast<unsigned char>(getpid());
    // 64 divides 256 evenly, so each alphabet character is equally likely for a random byte. A
    // byte of 200 gives 200 % 64 = 8, the character '6'.
    const char salt[2] = {hash_alphabet[random[0] % 64], hash_alphabet[random[1] % 64]};
    entry.own.password = sample_password_hash(first, std::string_view(salt, 2));
    wipe(first);
    // The flags mark both fields as set by the entry itself.
    entry.own_flags.w1 |= PW1_PASSWORD | PW1_LASTCHANGE;
    entry.own.last_change = std::time(nullptr);
    enter_quiet_zone();
    // Returns nonzero for success. The result is held so that the quiet zone is left on either
    // outcome.
    int stored = putprpwnam(argv[1], &entry);
    exit_quiet_zone();
    if (!stored)
        return refuse_command(argc, argv,
                              std::string("cannot write the protected password entry of ") + argv[1]);
    log_command(argc, argv, "done");
    return 0;
}
} // namespace

std::string sample_password_hash(std::string_view password, std::string_view salt) {
    std::string input(salt);
    input += password;
    auto digest = sha256(input);
    wipe(input);
    std::string out(salt.substr(0, 2));
    for (int i = 0; i < 11; ++i) {
        // Six bits at a time, from the top of the digest.
        unsigned bit = 6 * static_cast<unsigned>(i), v = 0;
        // Groups may cross bytes: for i = 1 the bits are 6 to 11, the low two of byte 0 and the
        // high four of byte 1. A digest starting ff 00 gives 63 and then 48, the characters "zk".
        for (unsigned b = 0; b < 6; ++b, ++bit)
            v = (v << 1) | ((digest[bit / 8] >> (7 - bit % 8)) & 1u);
        out += hash_alphabet[v];
    }
    return out;
}

int passwd_main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: passwd NAME\n");
        return 2;
    }
    if (!acceptable_name(argv[0], argv[1]))
        return 2;
    if (!may_change(argv[1]))
        return refuse_command(argc, argv, "permission denied");
    prpw_entry *found = getprpwnam(argv[1]);
    if (!found)
        return refuse_command(argc, argv, std::string("no protected password entry for ") + argv[1]);
    // Changes go into this copy, not into the record that the lookup points at.
    prpw_entry entry = *found;
    // No SA_RESTART is set, so a signal makes a waiting read return instead of resuming it.
    struct sigaction sa {};
    sa.sa_handler = on_signal;
    for (int sig : {SIGINT, SIGQUIT, SIGHUP, SIGTERM})
        sigaction(sig, &sa, nullptr);
    bool opened = false;
    int tty = open_terminal(opened);
    if (tty < 0)
        return refuse_command(argc, argv, "no terminal to read the password from; password unchanged");
    int rc = ask_and_store(argc, argv, tty, entry);
    if (opened)
        close(tty);
    return rc;
}
