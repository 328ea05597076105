// Soft labels.  The terminal's description is the one curses has read: a
// terminal with labels of its own gets them through its label strings (this
// curses does not set up such labels, and imitating them would cost the
// bottom screen line); on a status-line terminal the labels are written
// there, and only when they differ from what was last drawn.
#include "framework/soft_labels.h"

#include "framework/messages.h"
#include "framework/term_input.h"

#include <curses.h>
#include <term.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string labels[fkey_count];
std::string drawn[fkey_count]; // status line: what the terminal shows
bool drawn_valid = false;
bool changed = true;
bool display_on = true;
bool defaults_done = false;
fkey_mode_kind mode = FKEY_OFF;
bool wanted = true; // NOLABELS is not set

// The label and status-line strings, copied from the terminal's description.
struct label_caps {
    std::string pln, smln, rmln; // the terminal's own labels
    int lw = fkey_width;
    std::string tsl, fsl, dsl, home, smso, rmso; // status line
    bool eslok = false;
} caps;

std::string cap_str(const char *name) {
    const char *s = term_string(name);
    return s ? s : "";
}

int out_char(int c) {
    return std::putchar(c);
}

// tiparm answers null for a string it cannot expand: nothing is sent then.
void put_cap(const char *s) {
    if (s && *s)
        tputs(s, 1, out_char);
}
void put_cap(const std::string &s) {
    put_cap(s.c_str());
}

std::string cut(const char *text) {
    std::string s = text ? text : "";
    if (s.size() > std::size_t(fkey_width))
        s.resize(fkey_width);
    return s;
}

bool terminal_ready() {
    return cur_term != nullptr;
}

void draw_status_line() {
    bool same = drawn_valid;
    for (int i = 0; same && i < fkey_count; ++i)
        same = drawn[i] == labels[i];
    if (same)
        return;
    put_cap(tiparm(caps.tsl.c_str(), 0));
    // Without eslok no escape may go to the status line (on many terminals
    // it is the window title), and the cursor-home string is one too.
    if (caps.eslok)
        put_cap(caps.home);
    for (int i = 0; i < fkey_count; ++i) {
        if (caps.eslok)
            put_cap(caps.smso);
        std::printf("%-8s", labels[i].c_str());
        if (caps.eslok)
            put_cap(caps.rmso);
        std::fputs(" ", stdout);
        if (i == 2 || i == 4)
            std::fputs("    ", stdout);
    }
    put_cap(caps.fsl);
    std::fflush(stdout);
    for (int i = 0; i < fkey_count; ++i)
        drawn[i] = labels[i];
    drawn_valid = true;
}

void draw_own_labels() {
    for (int i = 0; i < fkey_count; ++i) {
        std::string text = labels[i];
        text.resize(std::size_t(caps.lw), ' ');
        put_cap(tiparm(caps.pln.c_str(), i + 1, text.c_str()));
    }
    put_cap(caps.smln);
    std::fflush(stdout);
}

void set_label(int n, const char *text, bool mark) {
    if (n < 1 || n > fkey_count)
        return;
    std::string s = cut(text);
    if (labels[n - 1] == s)
        return;
    labels[n - 1] = s;
    if (mark)
        changed = true;
}

} // namespace

void fkey_init() {
    for (auto &l : labels)
        l.clear();
    drawn_valid = false;
    changed = true;
    mode = FKEY_OFF;
    wanted = std::getenv("NOLABELS") == nullptr;
}

void fkey_terminal_setup() {
    // The description curses has read, not a second reading of it.
    if (!wanted || !terminal_ready())
        return;
    int nlab = tigetnum("nlab");
    std::string pln = cap_str("pln");
    if (nlab > 0 && !pln.empty()) {
        mode = FKEY_OWN_LABELS;
        caps.pln = pln;
        caps.smln = cap_str("smln");
        caps.rmln = cap_str("rmln");
        int lw = tigetnum("lw");
        caps.lw = lw > 0 && lw < fkey_width ? lw : fkey_width;
    } else if (tigetflag("hs") > 0) {
        caps.tsl = cap_str("tsl");
        caps.fsl = cap_str("fsl");
        caps.dsl = cap_str("dsl");
        caps.home = cap_str("home");
        caps.smso = cap_str("smso");
        caps.rmso = cap_str("rmso");
        caps.eslok = tigetflag("eslok") > 0;
        if (!caps.tsl.empty() && !caps.fsl.empty() && !caps.dsl.empty()) {
            mode = FKEY_STATUS_LINE;
            put_cap(caps.dsl);
            std::fflush(stdout);
        }
    }
}

fkey_mode_kind fkey_mode() {
    return mode;
}

void fkey_set_label(int n, const char *text) {
    set_label(n, text, true);
}

void fkey_set_label_quiet(int n, const char *text) {
    set_label(n, text, mode == FKEY_OWN_LABELS);
}

const char *fkey_label(int n) {
    if (n < 1 || n > fkey_count)
        return "";
    return labels[n - 1].c_str();
}

void fkey_refresh() {
    if (mode == FKEY_OFF || !display_on || !changed || !terminal_ready())
        return;
    if (mode == FKEY_OWN_LABELS) {
        draw_own_labels();
    } else {
        draw_status_line();
    }
    changed = false;
}

void fkey_defaults() {
    if (!defaults_done) {
        defaults_done = true;
        fkey_set_label(1, msg_get(24, 5));
        fkey_set_label(2, msg_get(25, 5));
    }
    fkey_refresh();
}

void fkey_clear() {
    // Whatever was on the terminal is gone: the next refresh draws again.
    changed = true;
    drawn_valid = false;
    if (mode == FKEY_OFF || !terminal_ready())
        return;
    if (mode == FKEY_OWN_LABELS) {
        if (!caps.rmln.empty()) {
            put_cap(caps.rmln);
        } else {
            // No way to switch them off: blank them.
            for (int i = 0; i < fkey_count; ++i)
                put_cap(tiparm(caps.pln.c_str(), i + 1, std::string(std::size_t(caps.lw), ' ').c_str()));
        }
        std::fflush(stdout);
    } else {
        put_cap(caps.dsl);
        std::fflush(stdout);
    }
}

void fkey_save(char saved[fkey_count][fkey_width + 1]) {
    for (int i = 0; i < fkey_count; ++i) {
        std::memset(saved[i], 0, fkey_width + 1);
        std::memcpy(saved[i], labels[i].data(), labels[i].size());
    }
}

void fkey_restore(const char saved[fkey_count][fkey_width + 1]) {
    for (int i = 0; i < fkey_count; ++i) {
        char text[fkey_width + 1];
        std::memcpy(text, saved[i], fkey_width);
        text[fkey_width] = '\0';
        fkey_set_label(i + 1, text);
    }
}

void fkey_display(int on) {
    display_on = on != 0;
    if (display_on)
        changed = true;
}
