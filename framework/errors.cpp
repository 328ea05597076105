// Numbered errors.  The reader checks every index entry and offset against
// the file: a damaged file gives no text, never a read past what is there.
// The help topic of an error is remembered only until the next showing, so
// a box showing some other text never offers an unrelated topic.
#include "framework/errors.h"

#include "framework/alarm.h"
#include "framework/colour.h"
#include "framework/err_format.h"
#include "framework/help.h"
#include "framework/keys.h"
#include "framework/menu_engine.h"
#include "framework/messages.h"
#include "framework/snapshot.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace {

int err_fd = -1;
WINDOW *err_win = nullptr;
char err_buf[errfmt::text_buffer + 1];
int err_topic = 0; // topic of the error read for the coming showing

// Reads exactly `len` bytes at `offset`; the count read, or -1.
long read_at(int fd, long offset, void *buf, size_t len) {
    size_t got = 0;
    while (got < len) {
        ssize_t n = pread(fd, static_cast<char *>(buf) + got, len - got, offset + static_cast<long>(got));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (n == 0)
            break;
        got += static_cast<size_t>(n);
    }
    return static_cast<long>(got);
}

// Whether the text read at `offset` (`got` bytes of it in err_buf) ends in
// its NUL inside the file: a file cut short inside a text must not pass the
// piece that is left for the whole text.
bool ends_in_file(int fd, long offset, long got) {
    if (std::memchr(err_buf, '\0', static_cast<size_t>(got)))
        return true;
    if (got < errfmt::text_buffer)
        return false;
    char chunk[256];
    for (long at = offset + got;;) {
        long n = read_at(fd, at, chunk, sizeof chunk);
        if (n <= 0)
            return false;
        if (std::memchr(chunk, '\0', static_cast<size_t>(n)))
            return true;
        at += n;
    }
}

} // namespace

int err_attach(int fd, WINDOW *win) {
    if (fd < 0 || !win)
        return 0;
    set_window_colour(win, error_window);
    err_fd = fd;
    err_win = win;
    return 1;
}

void err_set_fd(int fd) {
    err_fd = fd;
}

int err_pending_topic() {
    return err_topic;
}

const char *err_text(int n) {
    if (n >= 0 || err_fd < 0 || n < -errfmt::number_max)
        return nullptr;
    long index = static_cast<long>(-n) * errfmt::entry_size;
    unsigned char entry[errfmt::entry_size];
    if (read_at(err_fd, index, entry, sizeof entry) != static_cast<long>(sizeof entry))
        return nullptr;
    unsigned topic = errfmt::get16(entry);
    unsigned offset = errfmt::get16(entry + 2);
    if (offset == 0)
        return nullptr;
    std::memset(err_buf, 0, sizeof err_buf);
    long got = read_at(err_fd, offset, err_buf, errfmt::text_buffer);
    if (got <= 0 || !ends_in_file(err_fd, offset, got))
        return nullptr;
    // A longer text ends at 79 characters.
    err_buf[errfmt::text_max] = '\0';
    err_topic = static_cast<int>(topic);
    return err_buf;
}

int err_show(const char *text) {
    // The topic belongs to this showing only.
    int topic = err_topic;
    err_topic = 0;
    if (!err_win || err_fd < 0)
        return 0;
    beep();
    int alarm_was = alarm_stop();
    WINDOW *snap = scr_save();
    const char *prev = menu_show_mode(msg_get(11, 5));
    std::string prev_mode = prev ? prev : "";

    werase(err_win);
    if (text) {
        wattron(err_win, highlight_attr());
        mvwaddnstr(err_win, 0, 0, text, getmaxx(err_win));
        wattroff(err_win, highlight_attr());
    }
    wrefresh(err_win);

    // Put back exactly the depth found, so a refused push never costs the
    // caller's own topic.
    int depth = hp_depth();
    if (topic > 0)
        hp_push_topic(topic);
    int key;
    for (;;) {
        key = get_wkey(err_win);
        if (key == 256 || key == 352 || key == 354)
            break;
        beep();
    }
    if (topic > 0)
        hp_set_depth(depth);

    scr_restore(snap);
    if (prev)
        menu_show_mode(prev_mode.c_str());
    alarm_restart(alarm_was);
    return key == 256 ? 0 : 1;
}

int err_show_number(int n) {
    if (n == 0) {
        err_topic = 0;
        return err_show(nullptr);
    }
    const char *text = err_text(n);
    return err_show(text);
}
