/*
 * Turns file lines, words and directory entries into text for pick lists and form fields. A
 * typical path fills a syslist with file2array, cuts columns out of each line with array2select,
 * and hands the result on through syslist_pointers. Number lists such as those from parse_columns
 * steer both selectfield and iarray2enable, which demand strictly ascending numbers and end the
 * program otherwise. Functions that fill a list also set its width, so code that changes items
 * directly must keep the width in step. The functions keep no state between calls.
 */
#include "shlib/syslist.h"

#include "shlib/fatal_error.h"

#include <dirent.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>

namespace {

// An empty list still gets width 6.
void set_width(syslist &list) {
    size_t longest = 0;
    for (const auto &item : list.items)
        longest = std::max(longest, item.size());
    list.width = static_cast<int>(longest) + 6;
}

std::string expand_tabs(const std::string &line) {
    std::string out;
    for (char c : line) {
        // Fills up to the next multiple of 8, counted in the expanded text: after "ab" a tab adds
        // 6 blanks, and at column 8 it adds a full 8.
        if (c == '\t')
            out.append(8 - out.size() % 8, ' ');
        else
            out += c;
    }
    return out;
}

bool is_blank(char c) {
    // isspace is undefined for negative values, so a char with its high bit set must be cast
    // first.
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// The path's components, empty ones and "." left out.
std::vector<std::string> components(const std::string &path) {
    // "/usr//lib/." gives "usr" and "lib"; a ".." is kept as an ordinary component.
    std::vector<std::string> parts;
    std::istringstream in(path);
    for (std::string part; std::getline(in, part, '/');)
        if (!part.empty() && part != ".")
            parts.push_back(part);
    return parts;
}

std::string working_directory() {
    // getcwd allocates the buffer itself when given null, so it has to be released with free.
    std::unique_ptr<char, decltype(&std::free)> cwd(getcwd(nullptr, 0), std::free);
    return cwd ? cwd.get() : "";
}

} // namespace

std::vector<char *> syslist_pointers(syslist &list) {
    std::vector<char *> ptrs;
    ptrs.reserve(list.items.size() + 1);
    for (auto &item : list.items)
        ptrs.push_back(item.data());
    ptrs.push_back(nullptr);
    return ptrs;
}

void file2array(const char *path, syslist &out) {
    std::unique_ptr<std::FILE, decltype(&std::fclose)> fp(std::fopen(path, "r"), std::fclose);
    if (!fp)
        fatal_error(FATAL_FILE_OPEN, " file2array() ");
    out.items.clear();
    std::string line;
    bool more = true;
    while (more && out.count() < SYSLIST_MAX) {
        line.clear();
        int c;
        while ((c = std::getc(fp.get())) != EOF && c != '\n')
            line += static_cast<char>(c);
        more = c != EOF;
        // A last line without a newline still counts, but the nothing after a final newline does
        // not: "a\n\nb" gives "a", "" and "b", while "a\n" gives only "a".
        if (more || !line.empty())
            out.items.push_back(expand_tabs(line));
    }
    set_width(out);
}

void line2array(const char *line, syslist &out) {
    out.items.clear();
    std::istringstream in(line ? line : "");
    for (std::string word; out.count() < SYSLIST_MAX && in >> word;)
        out.items.push_back(word);
    set_width(out);
}

std::vector<int> parse_columns(const char *text, size_t most) {
    std::vector<int> numbers;
    const char *p = text ? text : "";
    while (numbers.size() < most) {
        char *end = nullptr;
        long n = std::strtol(p, &end, 10);
        // strtol leaves end at p when it finds no number, which also ends the loop at the end of
        // the text. "1 3 x" gives 1 and 3; a negative or too large number stops the reading as
        // well.
        if (end == p || n < 0 || n > INT_MAX)
            break;
        numbers.push_back(static_cast<int>(n));
        p = end;
    }
    return numbers;
}

std::string selectfield(const std::string &line, const std::vector<int> &columns, char sep) {
    if (!columns.empty() && columns.front() == 0)
        return line;
    std::string out;
    size_t pos = 0;
    int field = 1; // the field that starts at pos
    int previous = 0;
    for (int wanted : columns) {
        // Since previous starts at 0, this also catches a 0 after the first place and a negative
        // first number. The scan only moves forward, so it could not go back for an earlier field.
        if (wanted <= previous)
            fatal_error(FATAL_FIELD_LIST, "selectfield()");
        previous = wanted;
        // Passed-over fields end at white space too, but the wanted field is copied up to sep
        // alone. With sep ':' column 2 of "tty1a  on line" is "on line", its inner blank kept.
        for (; field < wanted; ++field) {
            while (pos < line.size() && is_blank(line[pos]))
                ++pos;
            while (pos < line.size() && line[pos] != sep && !is_blank(line[pos]))
                ++pos;
            if (pos < line.size() && line[pos] == sep)
                ++pos;
        }
        while (pos < line.size() && is_blank(line[pos]))
            ++pos;
        size_t end = line.find(sep, pos);
        if (end == std::string::npos)
            end = line.size();
        // For a line that has run out, pos equals its size and substr gives an empty text, so a
        // missing field adds only its blank: columns 1 and 3 of "a" give "a ".
        out += line.substr(pos, end - pos);
        out += ' ';
        // The copy stops on the separator; stepping over it starts the next
        // field, so "2 3" takes two neighbouring fields.
        pos = end < line.size() ? end + 1 : end;
        // With sep ':' and columns 1 and 3, "root:x:0:0" copies "root", passes over "x" and copies
        // "0", giving "root 0".
        field = wanted + 1;
    }
    if (!out.empty())
        out.pop_back();
    return out;
}

void array2select(const syslist &lines, syslist &out, const std::vector<int> &columns, char sep) {
    // `out` is emptied before `lines` is read, so the two must be different lists. One item comes
    // out for each line, which keeps the indexes of both lists equal.
    out.items.clear();
    out.items.reserve(lines.items.size());
    for (const auto &line : lines.items)
        out.items.push_back(selectfield(line, columns, sep));
    set_width(out);
}

std::string iarray2enable(const std::vector<int> &lines, int count) {
    if (lines.empty() || lines.front() == 0)
        return "";
    std::string mask(static_cast<size_t>(std::max(count, 0)), '\1');
    int previous = 0;
    for (int n : lines) {
        if (n <= previous)
            fatal_error(FATAL_FIELD_LIST, "iarray2enable()");
        previous = n;
        if (n <= count)
            mask[static_cast<size_t>(n - 1)] = '\0';
    }
    return mask;
}

void syslist_clear(syslist &list) {
    list.items.clear();
    list.width = 0;
}

// `other` must not be `list` itself, because appending can move the items being walked.
void syslist_concat(syslist &list, const syslist &other) {
    for (const auto &item : other.items) {
        if (list.count() >= SYSLIST_MAX)
            break;
        list.items.push_back(item);
    }
    list.width = std::max(list.width, other.width);
}

std::string array2line(const std::vector<std::string> &items, const std::vector<int> &indexes,
                       const std::string &sep) {
    std::string line;
    for (size_t i = 0; i < indexes.size(); ++i) {
        int index = indexes[i];
        if (index < 0 || index >= static_cast<int>(items.size()))
            continue;
        const std::string &item = items[static_cast<size_t>(index)];
        // Joining ends here for good; a shorter item further on is not tried.
        if (line.size() + item.size() > 255)
            break;
        line += item;
        if (i + 1 < indexes.size())
            line += sep;
    }
    return line;
}

std::string make_one_line(const std::vector<std::string> &names, const std::string &prefix) {
    std::string line;
    for (const auto &name : names) {
        if (!line.empty())
            line += ' ';
        line += prefix + name;
    }
    return line;
}

std::optional<std::string> list_dir(const char *dir) {
    struct dir_closer {
        void operator()(DIR *d) const { closedir(d); }
    };
    // A null `dir` becomes the empty path, which opendir refuses, so the result is nothing. A
    // directory without visible entries gives an empty text instead.
    std::unique_ptr<DIR, dir_closer> d(opendir(dir ? dir : ""));
    if (!d)
        return std::nullopt;
    std::string names;
    while (const dirent *e = readdir(d.get())) {
        if (e->d_name[0] == '.')
            continue;
        names += e->d_name;
        names += ' ';
    }
    return names;
}

std::optional<std::string> relative_path(const char *path) {
    std::string p = path ? path : "";
    if (p.empty() || p[0] != '/')
        return p;
    std::string cwd = working_directory();
    if (cwd.empty())
        return std::nullopt;
    std::vector<std::string> here = components(cwd);
    std::vector<std::string> there = components(p);
    size_t common = 0;
    // Components are compared as text, with no links or ".." resolved. From /usr/lib, /usr/bin/x
    // shares "usr", so one "../" and then "bin/x/" are added, and dropping the last slash leaves
    // "../bin/x".
    while (common < here.size() && common < there.size() && here[common] == there[common])
        ++common;
    std::string out;
    for (size_t i = common; i < here.size(); ++i)
        out += "../";
    for (size_t i = common; i < there.size(); ++i)
        out += there[i] + "/";
    if (out.empty())
        out = "./";
    out.pop_back();
    return out;
}
