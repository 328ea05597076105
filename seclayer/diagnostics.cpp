/*
 * Formats printf-style reports, puts the command name in front and writes them to standard error.
 * A warning is printed at once, or joins a held list while the curses screen is up. Reports that
 * end the run meet in one routine, which takes the screen down, prints the held list and then its
 * own text, and calls the installed exit handler. The held list, the handler and the detached flag
 * are shared by the whole process.
 */
#include "seclayer/diagnostics.h"

#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "framework/app_start.h"
#include "framework/messages.h"
#include "platform/process_ids.h"

namespace {

exit_handler_fn exit_handler = std::exit;
bool screen_detached = false;
std::vector<std::string> held_warnings;

bool screen_up() {
    // Once detached, the flag overrides whatever the framework says about the screen.
    return !screen_detached && ap_curses_started();
}

std::string vformat(const char *format, va_list ap) {
    va_list copy;
    // Measuring uses up an argument list, so it works on a copy and leaves the real one for the
    // second pass. For "ab" n is 2, the buffer gets 3 bytes for the terminator, and the string is
    // cut back to 2.
    va_copy(copy, ap);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n < 0)
        return format;
    std::string out(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(out.data(), out.size(), format, ap);
    out.resize(static_cast<size_t>(n));
    return out;
}

std::string with_command(const std::string &text) {
    const char *name = command_name();
    return name ? std::string(name) + ": " + text : text;
}

void print_line(const std::string &line) {
    std::fputs((line + "\n").c_str(), stderr);
}

void print_held_warnings() {
    for (auto &w : held_warnings)
        print_line(w);
    // Both the ending report and the atexit hook come here, so emptying the list keeps a warning
    // from being printed twice.
    held_warnings.clear();
}

// The report that ends the run: the screen goes first, so every held
// warning and the text land on a normal terminal.
[[noreturn]] void finish(const std::string *text, int status) {
    if (screen_up())
        ap_end_clear();
    print_held_warnings();
    if (text)
        print_line(with_command(*text));
    std::fflush(stderr);
    exit_handler(status);
    _exit(status); // a handler that returned
}

} // namespace

exit_handler_fn set_exit_handler(exit_handler_fn handler) {
    exit_handler_fn old = exit_handler;
    exit_handler = handler;
    return old;
}

void diag_warn(const char *format, ...) {
    va_list ap;
    va_start(ap, format);
    std::string line = with_command(vformat(format, ap));
    va_end(ap);
    if (!screen_up()) {
        print_line(line);
        return;
    }
    // Registered only when the list goes from empty to filled, so a series of held warnings shares
    // one hook.
    if (held_warnings.empty())
        std::atexit(print_held_warnings);
    held_warnings.push_back(line);
}

void diag_fatal(const char *format, ...) {
    if (!format)
        finish(nullptr, 3);
    va_list ap;
    va_start(ap, format);
    std::string text = vformat(format, ap);
    va_end(ap);
    finish(&text, 3);
}

void diag_fatal_errno(int err, const char *format, ...) {
    va_list ap;
    va_start(ap, format);
    std::string text = vformat(format, ap);
    va_end(ap);
    text += ": ";
    text += errno_text(err);
    finish(&text, 4);
}

void diag_exit(int status) {
    finish(nullptr, status);
}

const char *errno_text(int err) {
    static char buf[128];
    // The name lookup serves as the test for a known number, since strerror gives a text for
    // unknown ones too. Zero and negative numbers count as unknown.
    const char *known = err > 0 ? strerrorname_np(err) : nullptr;
    if (known)
        std::snprintf(buf, sizeof buf, "%s (error %d)", std::strerror(err), err);
    else
        std::snprintf(buf, sizeof buf, "Unknown system error %d", err);
    return buf;
}

void diag_detach_screen() {
    screen_detached = true;
}

std::string format_message(const char *text, const char *conversions, ...) {
    if (!text)
        return "";
    if (!msg_format_matches(text, conversions))
        return text;
    va_list ap;
    va_start(ap, conversions);
    std::string out = vformat(text, ap);
    va_end(ap);
    return out;
}
