// The repetition control written out as the characters it stands for, with
// every other byte passed on unchanged and in order.  Only the plain form
// (digits, no private marker or intermediate) is expanded; a repetition with
// no graphic character before it is passed on as it came.
#include "tests/support/rep_expander.h"

namespace testsupport {

namespace {

// More than any screen row holds: a count beyond it is cut, not trusted.
constexpr long max_repeat = 4096;

bool plain_count(const std::string &params) {
    for (char c : params)
        if (c < '0' || c > '9')
            return false;
    return true;
}

} // namespace

std::string rep_expander::feed(const char *data, size_t len) {
    std::string out;
    for (size_t i = 0; i < len; ++i) {
        unsigned char c = static_cast<unsigned char>(data[i]);
        switch (mode_) {
        case mode::text:
            if (c == 0x1b) {
                utf8_left_ = 0;
                held_.assign(1, static_cast<char>(c));
                mode_ = mode::esc;
            } else if (utf8_left_ > 0 && (c & 0xc0) == 0x80) {
                utf8_ += static_cast<char>(c);
                out += static_cast<char>(c);
                if (--utf8_left_ == 0)
                    last_ = utf8_;
            } else {
                utf8_left_ = 0;
                out += static_cast<char>(c);
                if (c >= 0x20 && c < 0x7f) {
                    last_.assign(1, static_cast<char>(c));
                } else if (c >= 0xc0 && c < 0xf8) {
                    utf8_.assign(1, static_cast<char>(c));
                    utf8_left_ = c >= 0xf0 ? 3 : c >= 0xe0 ? 2 : 1;
                }
            }
            break;
        case mode::esc:
            held_ += static_cast<char>(c);
            if (c == '[') {
                mode_ = mode::csi;
            } else if (c == '(' || c == ')' || c == '*' || c == '+') {
                mode_ = mode::designate;
            } else if (c == ']' || c == 'P' || c == '_' || c == '^') {
                out += held_;
                held_.clear();
                mode_ = mode::string;
            } else {
                out += held_;
                held_.clear();
                mode_ = mode::text;
            }
            break;
        case mode::designate:
            held_ += static_cast<char>(c);
            out += held_;
            held_.clear();
            mode_ = mode::text;
            break;
        case mode::csi:
            held_ += static_cast<char>(c);
            if (c >= 0x40 && c <= 0x7e) {
                std::string params = held_.substr(2, held_.size() - 3);
                if (c == 'b' && plain_count(params) && !last_.empty()) {
                    long n = params.empty() ? 1 : std::stol(params.substr(0, 5));
                    if (n < 1)
                        n = 1;
                    if (n > max_repeat)
                        n = max_repeat;
                    for (long k = 0; k < n; ++k)
                        out += last_;
                } else {
                    out += held_;
                }
                held_.clear();
                mode_ = mode::text;
            }
            break;
        case mode::string:
            // Title and device strings end with BEL or with ESC and a backslash; an
            // escape inside one is read as a new escape, as terminals do.
            if (c == 0x1b) {
                held_.assign(1, static_cast<char>(c));
                mode_ = mode::esc;
            } else {
                out += static_cast<char>(c);
                if (c == 0x07)
                    mode_ = mode::text;
            }
            break;
        }
    }
    return out;
}

} // namespace testsupport
