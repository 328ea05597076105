// msgc: compiles a keyed message source into the binary message file the
// security layer reads (seclayer/msgfile_format.h).
//
// Usage: msgc SOURCE OUTPUT.  Every mistake is reported as `file:line:
// message` and nothing is written.
//
// Source: one message a line, the key, one tab, the text:
//
//   enter,cwd,kvf<TAB>Directory:\s
//
// A key is three words joined by commas (message, routine, module), without
// blanks.  Lines that are empty or start with "#" are skipped.  The text is
// taken as it is up to the end of the line, blanks included, with these
// escapes: \\ backslash, \n newline, \t tab, \s blank (for a text that ends
// in one, so it survives editors that trim lines), \xHH the byte HH (not 00).
// Names that carry the same text share one message.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/file_replace.h"
#include "seclayer/msgfile_format.h"

namespace {

[[noreturn]] void fail(const std::string &where, const std::string &why) {
    std::fprintf(stderr, "msgc: %s: %s\n", where.c_str(), why.c_str());
    std::exit(1);
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string unescape(const std::string &raw, const std::string &where) {
    std::string out;
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '\\') {
            out += raw[i];
            continue;
        }
        if (++i == raw.size())
            fail(where, "a backslash ends the line; write \\\\ for a backslash");
        switch (raw[i]) {
        case '\\':
            out += '\\';
            break;
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        case 's':
            out += ' ';
            break;
        case 'x': {
            int hi = i + 1 < raw.size() ? hex_digit(raw[i + 1]) : -1;
            int lo = i + 2 < raw.size() ? hex_digit(raw[i + 2]) : -1;
            if (hi < 0 || lo < 0)
                fail(where, "\\x needs two hexadecimal digits");
            if (hi == 0 && lo == 0)
                fail(where, "\\x00 would end the text early");
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
            break;
        }
        default:
            fail(where, std::string("unknown escape \\") + raw[i]);
        }
    }
    return out;
}

// "message,routine,module": three non-empty words, no blanks.
bool valid_key(const std::string &key) {
    size_t first = key.find(','), second = first == std::string::npos ? first : key.find(',', first + 1);
    if (second == std::string::npos || key.find(',', second + 1) != std::string::npos)
        return false;
    if (first == 0 || second == first + 1 || second + 1 == key.size())
        return false;
    return key.find_first_of(" \t\r\n") == std::string::npos;
}

void put(std::string &out, uint32_t v) {
    unsigned char b[4];
    mffmt::put32(b, v);
    out.append(reinterpret_cast<char *>(b), 4);
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: msgc SOURCE OUTPUT\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in)
        fail(argv[1], std::strerror(errno));

    std::map<std::string, std::pair<uint32_t, int>> names; // key -> message number, line
    std::map<std::string, uint32_t> numbers;               // text -> message number
    std::vector<std::string> texts;
    std::string line;
    int lineno = 0;
    while (std::getline(in, line)) {
        ++lineno;
        std::string where = std::string(argv[1]) + ":" + std::to_string(lineno);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        size_t tab = line.find('\t');
        if (tab == std::string::npos)
            fail(where, "a tab must separate the key from the text");
        std::string key = line.substr(0, tab);
        if (!valid_key(key))
            fail(where,
                 "the key \"" + key + "\" is not three words joined by commas (message,routine,module)");
        if (line.find('\0') != std::string::npos)
            fail(where, "the line holds a NUL byte");
        std::string text = unescape(line.substr(tab + 1), where);
        auto seen = names.find(key);
        if (seen != names.end())
            fail(where,
                 "the key \"" + key + "\" is already defined on line " + std::to_string(seen->second.second));
        auto [it, fresh] = numbers.emplace(text, static_cast<uint32_t>(texts.size() + 1));
        if (fresh)
            texts.push_back(text);
        names.emplace(key, std::make_pair(it->second, lineno));
    }
    if (in.bad())
        fail(argv[1], "read error");
    if (names.empty())
        fail(argv[1], "no messages: the reader refuses an empty file");

    uint64_t name_bytes = 0, text_bytes = 0;
    for (auto &[key, v] : names)
        name_bytes += key.size() + 1;
    for (auto &t : texts)
        text_bytes += t.size() + 1;
    uint64_t start = mffmt::strings_start(names.size(), name_bytes, texts.size());
    if (start + text_bytes + 4 > 0xffffffffu)
        fail(argv[1], "the file would pass 4 GiB");

    std::string out;
    put(out, mffmt::magic);
    put(out, static_cast<uint32_t>(names.size()));
    put(out, static_cast<uint32_t>(texts.size()));
    for (auto &[key, v] : names)
        put(out, static_cast<uint32_t>(key.size() + 1));
    for (auto &[key, v] : names)
        out.append(key.c_str(), key.size() + 1);
    for (auto &[key, v] : names)
        put(out, v.first);
    for (auto &t : texts)
        put(out, static_cast<uint32_t>(t.size() + 1));
    uint64_t offset = start;
    for (auto &t : texts) {
        put(out, static_cast<uint32_t>(offset));
        offset += t.size() + 1;
    }
    put(out, mffmt::checksum(0, out.data(), out.size()));
    std::string strings;
    for (auto &t : texts)
        strings.append(t.c_str(), t.size() + 1);
    out += strings;
    put(out, mffmt::checksum(0, strings.data(), strings.size()));

    if (int e = replace_file_contents(argv[2], out))
        fail(argv[2], std::string("cannot write the output: ") + std::strerror(e));
    return 0;
}
