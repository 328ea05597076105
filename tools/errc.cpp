// errc: compiles an error-text source into the binary error file.
//
// Source: one error a line, "N text" or "N/T text" (T the help topic shown
// when help is pressed in the error box); blank lines and lines starting with
// "#" are skipped.  Every error is refused that the reader could not hand back
// whole: texts over 79 characters, duplicate numbers, offsets past 16 bits.
#include "framework/err_format.h"
#include "platform/file_replace.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

// Turns a text list of numbered errors into one binary image: a table indexed by error number,
// followed by the texts. Source lines are checked as they are read and collected in a map ordered
// by number; a second pass lays out the image from the map. The first mistake ends the program
// through fail, and the output is replaced only after the whole image is built, so a refused
// source writes nothing.
struct entry {
    unsigned topic = 0;
    std::string text;
    int line = 0;
};

// Exits with status 1, apart from the 2 used for a wrong argument count.
[[noreturn]] void fail(const std::string &where, const std::string &why) {
    std::fprintf(stderr, "errc: %s: %s\n", where.c_str(), why.c_str());
    std::exit(1);
}

// Reads a decimal number from s at i; -1 when there is none or it is too big.
long read_number(const std::string &s, size_t &i) {
    // On success i is left on the first character after the digits, where the caller goes on
    // parsing. A sign is not a digit, so "-3" gives -1.
    size_t start = i;
    long v = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        v = v * 10 + (s[i] - '0');
        // Checked after each digit, so v is at most 65535 before the next multiplication and
        // cannot overflow a long.
        if (v > 0xffff)
            return -1;
        ++i;
    }
    return i == start ? -1 : v;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: errc SOURCE OUTPUT\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in)
        fail(argv[1], std::strerror(errno));

    // Ordered by number, which gives the highest number at its end and a layout that does not
    // depend on the order of the source lines.
    std::map<long, entry> errors;
    std::string line;
    int lineno = 0;
    while (std::getline(in, line)) {
        ++lineno;
        std::string where = std::string(argv[1]) + ":" + std::to_string(lineno);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.pop_back();
        size_t i = 0;
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        if (i == line.size() || line[i] == '#')
            continue;
        // Numbers over 65535 also come back as -1 and get the general message; 20000 is read and
        // then refused by the index limit.
        long n = read_number(line, i);
        if (n <= 0)
            fail(where, "an error line must start with a number from 1 to 16383");
        if (n > errfmt::number_max)
            fail(where, "error number " + std::to_string(n) + " is past the largest the file can index (" +
                            std::to_string(errfmt::number_max) + ")");
        // Stays 0 without a "/T" part, so "1 text" and "1/0 text" compile alike.
        long topic = 0;
        if (i < line.size() && line[i] == '/') {
            ++i;
            topic = read_number(line, i);
            if (topic < 0)
                fail(where, "a help topic from 0 to 65535 must follow \"/\"");
        }
        if (i < line.size() && line[i] != ' ' && line[i] != '\t')
            fail(where, "a blank must separate the number from the text");
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        std::string text = line.substr(i);
        if (text.empty())
            fail(where, "error " + std::to_string(n) + " has no text");
        // Texts are stored up to a NUL, so one inside would cut the text short for the reader.
        if (text.find('\0') != std::string::npos)
            fail(where, "the text holds a NUL byte");
        if (text.size() > static_cast<size_t>(errfmt::text_max))
            fail(where, "the text of error " + std::to_string(n) + " has " + std::to_string(text.size()) +
                            " characters; at most " + std::to_string(errfmt::text_max) + " fit");
        auto it = errors.find(n);
        if (it != errors.end())
            fail(where, "error " + std::to_string(n) + " is already defined on line " +
                            std::to_string(it->second.line));
        errors[n] = entry{static_cast<unsigned>(topic), text, lineno};
    }
    // The loop ends the same way at end of file and on a read failure; this tells them apart
    // before anything is written.
    if (in.bad())
        fail(argv[1], "read error");

    // One slot for each number from 0 to the highest, all zero at first. Numbers without a text
    // keep offset 0, which the reader takes as no text; slot 0 ensures that no real text starts
    // there.
    long highest = errors.empty() ? 0 : errors.rbegin()->first;
    std::vector<unsigned char> out(static_cast<size_t>((highest + 1) * errfmt::entry_size), 0);
    for (auto &[n, e] : errors) {
        size_t offset = out.size();
        // Only the start of a text must fit in 16 bits; the last text may run on past 65535.
        if (offset > static_cast<size_t>(errfmt::offset_max))
            fail(std::string(argv[1]) + ":" + std::to_string(e.line),
                 "the file grows past 65535 bytes: error " + std::to_string(n) +
                     "'s text cannot be addressed");
        // Worked out again each round, because the insert below may move the vector's storage.
        unsigned char *p = out.data() + n * errfmt::entry_size;
        errfmt::put16(p, e.topic);
        errfmt::put16(p + 2, static_cast<unsigned>(offset));
        out.insert(out.end(), e.text.begin(), e.text.end());
        out.push_back(0);
    }

    if (int e = replace_file_contents(
            argv[2], std::string_view(reinterpret_cast<const char *>(out.data()), out.size())))
        fail(argv[2], std::string("cannot write the output: ") + std::strerror(e));
    return 0;
}
