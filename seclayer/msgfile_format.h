// Layout of the keyed message file, shared by the loader (msgfile.cpp) and
// the compiler (tools/msgc.cpp) so the two cannot drift apart.
//
// Every number is an unsigned 32-bit little-endian word.  With N names, M
// messages, L bytes of names and S bytes of texts:
//
//   0               magic
//   4               N
//   8               M (0 < M <= N)
//   12              N name lengths, each counting the NUL
//   12+4N           the names, NUL-terminated, ascending in strcmp order
//   12+4N+L         N message numbers (1 to M), one a name
//   12+8N+L         M message lengths, each counting the NUL
//   12+8N+L+4M      M absolute file offsets of the texts
//   12+8N+L+8M      check-sum of every byte before it
//   16+8N+L+8M      the texts, NUL-terminated, in message order
//   16+8N+L+8M+S    check-sum of the S bytes of texts (starting again at 0)
#pragma once

#include <cstddef>
#include <cstdint>

namespace mffmt {

constexpr uint32_t magic = 0x0D130773;

inline void put32(unsigned char *p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>((v >> (8 * i)) & 0xff);
}
inline uint32_t get32(const unsigned char *p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// One check-sum step over `len` bytes: rotate right by one, add the byte as a
// signed 8-bit number, clear bit 0.
inline uint32_t checksum(uint32_t v, const void *bytes, size_t len) {
    const auto *p = static_cast<const unsigned char *>(bytes);
    for (size_t i = 0; i < len; ++i) {
        v = (v >> 1) | (v << 31);
        v += static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(p[i])));
        v &= ~1u;
    }
    return v;
}

// Where the texts start: right after the index check-sum.
constexpr uint64_t strings_start(uint64_t names, uint64_t name_bytes, uint64_t messages) {
    return 16 + 8 * names + name_bytes + 8 * messages;
}

} // namespace mffmt
