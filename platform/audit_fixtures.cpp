/*
 * Builds two kinds of binary audit file from KEY=VALUE arguments. Both mains fill a fixture
 * structure through parse_arguments, which calls their lambda for each argument, then turn it into
 * bytes and hand these to write_fixture. Parsing comes first, so a bad argument means that nothing
 * is written. Status 2 stands for bad arguments and 1 for a failed write; numbers are stored low
 * byte first.
 */
#include "platform/audit_fixtures.h"

#include "platform/file_replace.h"
#include "platform/record_file.h"
#include "platform/substitute.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <string_view>

namespace {
// Overwrites four bytes in place, so the string must already reach offset + 4. Going through
// unsigned gives negative values their two's complement bytes: -2 becomes FE FF FF FF.
void put32(std::string &out, size_t offset, int32_t value) {
    auto v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        out[offset + i] = static_cast<char>((v >> (8 * i)) & 0xff);
}

void append16(std::string &out, uint16_t value) {
    out += static_cast<char>(value & 0xff);
    out += static_cast<char>(value >> 8);
}

// The words a fixture may set; the others follow from the tables.
bool settable_word(long long offset) {
    // The size at 0 and the counts and offsets from 32 to 52 are left out, as audit_parms_bytes
    // works them out.
    for (int o : {4, 8, 12, 16, 20, 24, 28, 56, 60, 64})
        if (o == offset)
            return true;
    return false;
}

// Runs `take` on each KEY=VALUE argument after the path; 2 on a bad one.
int parse_arguments(int argc, char **argv,
                    const std::function<bool(std::string_view, std::string_view)> &take) {
    for (int i = 2; i < argc; ++i) {
        std::string_view arg = argv[i];
        size_t eq = arg.find('=');
        // Splits at the first "=", so a value may contain more: dir=/a=b gives the value /a=b.
        if (eq == std::string_view::npos || !take(arg.substr(0, eq), arg.substr(eq + 1))) {
            std::fprintf(stderr, "%s: bad argument: %s\n", argv[0], argv[i]);
            return 2;
        }
    }
    return 0;
}

std::optional<int32_t> int32_of(std::string_view text) {
    if (text.substr(0, 2) == "0x")
        if (auto m = record_mask(text))
            return static_cast<int32_t>(*m);
    if (auto v = record_integer(text, INT32_MIN, INT32_MAX))
        return static_cast<int32_t>(*v);
    return std::nullopt;
}

bool take_id(std::vector<uint16_t> &ids, std::string_view text) {
    // The upper limit is what the two bytes written by append16 can hold.
    auto v = record_integer(text, 0, 65535);
    if (v)
        ids.push_back(static_cast<uint16_t>(*v));
    return v.has_value();
}

int write_fixture(int argc, char **argv, const std::string &bytes) {
    if (argc < 2 || argv[1][0] != '/') {
        std::fprintf(stderr, "usage: %s HOST-PATH [KEY=VALUE ...]\n", argv[0]);
        return 2;
    }
    ReplaceOptions options;
    options.new_file_mode = 0660;
    if (int e = replace_file_contents(substitute_path(argv[1]), bytes, options)) {
        std::fprintf(stderr, "%s: cannot write %s: %s\n", argv[0], argv[1], std::strerror(e));
        return 1;
    }
    return 0;
}
} // namespace

std::string audit_parms_bytes(const audit_parms_fixture &f) {
    std::string out(68, '\0');
    for (const auto &[offset, value] : f.words)
        put32(out, static_cast<size_t>(offset), value);
    const int32_t users = static_cast<int32_t>(f.uids.size()), groups = static_cast<int32_t>(f.gids.size());
    put32(out, 32, static_cast<int32_t>(f.dirs.size()));
    put32(out, 36, users);
    put32(out, 40, groups);
    // The tables follow the 68-byte header as users, groups, directories, and the appends below
    // must keep that order. With 2 users, 1 group and the directory /etc, users start at 68,
    // groups at 72, directories at 74, and the total is 79.
    put32(out, 48, 68);
    put32(out, 52, 68 + 2 * users);
    put32(out, 44, 68 + 2 * users + 2 * groups);
    for (uint16_t id : f.uids)
        append16(out, id);
    for (uint16_t id : f.gids)
        append16(out, id);
    for (const auto &d : f.dirs)
        out.append(d.c_str(), d.size() + 1);
    put32(out, 0, static_cast<int32_t>(out.size()));
    return out;
}

std::string caflog_bytes(const caflog_fixture &f) {
    std::string out(64, '\0');
    out.replace(0, 8, "AUDITLOG");
    put32(out, 24, f.session);
    put32(out, 28, static_cast<int32_t>(f.files.size()));
    put32(out, 40, f.start);
    put32(out, 44, f.end);
    put32(out, 48, f.first_count);
    put32(out, 52, f.second_count);
    for (const auto &path : f.files) {
        std::string record(1024, '\0');
        // Cutting the path to 1023 bytes leaves at least one null in its 1024-byte record. Two
        // paths give 64 + 2 * 1024 = 2112 bytes.
        record.replace(0, std::min(path.size(), size_t{1023}), path.substr(0, 1023));
        out += record;
    }
    return out;
}

int fixture_parms_main(int argc, char **argv) {
    audit_parms_fixture f;
    int rc = parse_arguments(argc, argv, [&](std::string_view key, std::string_view value) {
        if (key == "uid")
            return take_id(f.uids, value);
        if (key == "gid")
            return take_id(f.gids, value);
        if (key == "dir") {
            f.dirs.emplace_back(value);
            return true;
        }
        // "mask" is another name for the word at 8, so mask=0x6 and w8=0x6 do the same. A word
        // given twice keeps the last value, whereas uid, gid and dir collect.
        long long offset = 8;
        if (key != "mask") {
            auto o = key.size() > 1 && key[0] == 'w' ? record_integer(key.substr(1), 0, 64) : std::nullopt;
            if (!o || !settable_word(*o))
                return false;
            offset = *o;
        }
        auto v = int32_of(value);
        if (v)
            f.words[static_cast<int>(offset)] = *v;
        return v.has_value();
    });
    return rc ? rc : write_fixture(argc, argv, audit_parms_bytes(f));
}

int fixture_caflog_main(int argc, char **argv) {
    caflog_fixture f;
    const std::pair<std::string_view, int32_t *> numbers[] = {{"session", &f.session},
                                                              {"start", &f.start},
                                                              {"end", &f.end},
                                                              {"first", &f.first_count},
                                                              {"second", &f.second_count}};
    int rc = parse_arguments(argc, argv, [&](std::string_view key, std::string_view value) {
        if (key == "file") {
            f.files.emplace_back(value);
            return true;
        }
        for (const auto &[name, target] : numbers)
            if (key == name)
                if (auto v = int32_of(value)) {
                    *target = *v;
                    // A known key with an unreadable number does not get here and ends in false
                    // below, like an unknown key.
                    return true;
                }
        return false;
    });
    return rc ? rc : write_fixture(argc, argv, caflog_bytes(f));
}
