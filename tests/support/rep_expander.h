// Expands the "repeat the preceding character" control (CSI n b) in a
// program's output before libvterm sees it.  libvterm 0.1.x gets that control
// wrong when a repetition ends one cell short of the right margin: it
// behaves as if the margin had been passed, so the next character lands on
// the next line and a frame drawn to the screen's last column loses its
// right corner (or scrolls the screen).  curses uses the control for every
// long run of one character, borders included, whenever the terminal
// description offers it; the characters themselves are what any terminal
// shows, so expanding them keeps the screen exact.
#pragma once

#include <cstddef>
#include <string>

namespace testsupport {

class rep_expander {
  public:
    // The bytes to hand on for `len` more bytes of output; a control split
    // between two calls is held back until it is whole.
    std::string feed(const char *data, size_t len);

  private:
    enum class mode { text, esc, csi, designate, string };
    mode mode_ = mode::text;
    std::string held_;     // an escape sequence not yet finished
    std::string last_;     // the last graphic character (UTF-8 bytes)
    std::string utf8_;     // a multi-byte character being read
    size_t utf8_left_ = 0; // its bytes still to come
};

} // namespace testsupport
