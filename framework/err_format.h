// Layout of the binary error file, shared by the reader (errors.cpp) and the
// compiler (tools/errc.cpp) so the two cannot drift apart.  Error n has a
// 4-byte index entry at byte 4 * n: the help topic, then the byte offset of its
// NUL-terminated text, both 16-bit big-endian.  Offset 0 means "no text".
#pragma once

#include <cstdint>

namespace errfmt {

constexpr int entry_size = 4;          // bytes of one index entry
constexpr int text_max = 79;           // characters of one text, NUL not counted
constexpr int text_buffer = 80;        // bytes the reader reads for a text
constexpr long offset_max = 0xffff;    // the largest offset an entry can hold
constexpr int number_max = 0xffff / 4; // the largest error number whose entry fits below offset_max

inline void put16(unsigned char *p, unsigned v) {
    p[0] = static_cast<unsigned char>((v >> 8) & 0xff);
    p[1] = static_cast<unsigned char>(v & 0xff);
}
inline unsigned get16(const unsigned char *p) {
    return (static_cast<unsigned>(p[0]) << 8) | p[1];
}

} // namespace errfmt
