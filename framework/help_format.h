// The binary layout of a help file, shared by the reader (framework/help.cpp)
// and the compiler (tools/helpc.cpp) so that the two cannot drift apart.
// The topic count is big-endian; every number inside a topic record is low
// byte first; text offsets are absolute byte offsets into the file.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

// File layout:
//
//   byte  HP_MAGIC
//   word  N, the number of the last topic, high byte first
//   N + 1 records of HP_RECORD_SIZE bytes: topic 0 (the index) to topic N
//   the topic texts, each topic's short text followed by its full text
//
// Topic record (HP_RECORD_SIZE bytes, low byte first):
//
//   0   31  title, NUL-terminated (at most HP_TITLE_MAX characters)
//   31   1  kind (HP_KIND_*)
//   32   2  pop-up text height in rows
//   34   2  pop-up text width in columns
//   36   4  offset of the short text
//   40   4  offset of the full text (equal to the end when there is none)
//   44   4  offset of the end of the topic's text
//   48  44  HP_MAX_RELATED related topic numbers (signed 16-bit), ended by
//           the first value not above 0; the first is also the link of
//           kinds 2 and 4

inline constexpr int HP_MAGIC = 31;
inline constexpr int HP_HEADER_SIZE = 3;
inline constexpr int HP_RECORD_SIZE = 92;
inline constexpr int HP_TITLE_FIELD = 31;
inline constexpr int HP_TITLE_MAX = HP_TITLE_FIELD - 1;
inline constexpr int HP_MAX_RELATED = 22;
inline constexpr int HP_MAX_TOPIC = 32767; // topic numbers are signed words

inline constexpr int HP_KIND_PLAIN = 0;
inline constexpr int HP_KIND_LINK_FULL = 2; // the full screen shows the linked topic
inline constexpr int HP_KIND_FULL = 3;      // no pop-up: the full screen at once
inline constexpr int HP_KIND_ALIAS = 4;     // always the linked topic; never found by a search

// Topic 0 is the index; topic 1 is the help on help.
inline constexpr int HP_INDEX_TOPIC = 0;
inline constexpr int HP_HELP_ON_HELP = 1;

struct hp_topic {
    char title[HP_TITLE_FIELD];
    int kind;
    int height;
    int width;
    uint32_t short_off;
    uint32_t full_off;
    uint32_t end_off;
    int related[HP_MAX_RELATED];
};

inline long hp_record_offset(int topic) {
    return HP_HEADER_SIZE + static_cast<long>(HP_RECORD_SIZE) * topic;
}

// The first related topic, which kinds 2 and 4 link to; 0 when there is none.
inline int hp_link(const hp_topic &t) {
    return t.related[0] > 0 ? t.related[0] : 0;
}

// The number of related topics before the first value not above 0.
inline int hp_related_count(const hp_topic &t) {
    int n = 0;
    while (n < HP_MAX_RELATED && t.related[n] > 0)
        ++n;
    return n;
}

namespace hp_detail {
inline int get16(const unsigned char *p) {
    return static_cast<int16_t>(p[0] | (p[1] << 8));
}
inline uint32_t get32(const unsigned char *p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline void put16(unsigned char *p, int v) {
    auto u = static_cast<uint16_t>(v);
    p[0] = static_cast<unsigned char>(u & 0xff);
    p[1] = static_cast<unsigned char>(u >> 8);
}
inline void put32(unsigned char *p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>((v >> (8 * i)) & 0xff);
}
} // namespace hp_detail

// Decodes a record; the title is always NUL-terminated, whatever the file holds.
inline void hp_decode_topic(const unsigned char *rec, hp_topic *t) {
    std::memcpy(t->title, rec, HP_TITLE_FIELD);
    t->title[HP_TITLE_MAX] = '\0';
    t->kind = rec[31];
    t->height = hp_detail::get16(rec + 32);
    t->width = hp_detail::get16(rec + 34);
    t->short_off = hp_detail::get32(rec + 36);
    t->full_off = hp_detail::get32(rec + 40);
    t->end_off = hp_detail::get32(rec + 44);
    for (int i = 0; i < HP_MAX_RELATED; ++i)
        t->related[i] = hp_detail::get16(rec + 48 + 2 * i);
}

inline void hp_encode_topic(const hp_topic &t, unsigned char *rec) {
    std::memset(rec, 0, HP_RECORD_SIZE);
    std::memcpy(rec, t.title, strnlen(t.title, HP_TITLE_MAX)); // byte 30 stays NUL
    rec[31] = static_cast<unsigned char>(t.kind);
    hp_detail::put16(rec + 32, t.height);
    hp_detail::put16(rec + 34, t.width);
    hp_detail::put32(rec + 36, t.short_off);
    hp_detail::put32(rec + 40, t.full_off);
    hp_detail::put32(rec + 44, t.end_off);
    for (int i = 0; i < HP_MAX_RELATED; ++i)
        hp_detail::put16(rec + 48 + 2 * i, t.related[i]);
}

inline void hp_encode_header(int last_topic, unsigned char *hdr) {
    hdr[0] = HP_MAGIC;
    hdr[1] = static_cast<unsigned char>((last_topic >> 8) & 0xff);
    hdr[2] = static_cast<unsigned char>(last_topic & 0xff);
}

// The topic count N of a header, or -1 when the magic byte is wrong.
inline int hp_decode_header(const unsigned char *hdr) {
    if (hdr[0] != HP_MAGIC)
        return -1;
    return static_cast<int16_t>((hdr[1] << 8) | hdr[2]);
}
