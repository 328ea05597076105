// Reading and writing the record format.  A strict reader makes a damaged
// file unreadable as a whole, so that no caller acts on half of it; the
// lenient one (override mode) gives what can be read and says what it left.
#include "platform/record_file.h"

#include "platform/file_replace.h"
#include "platform/platform_log.h"
#include "platform/sys_path.h"

#include <cerrno>
#include <charconv>
#include <chrono>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace {

bool is_key(std::string_view k) {
    if (k.empty() || k[0] < 'a' || k[0] > 'z')
        return false;
    for (char c : k)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return true;
}

// An empty string is not a number, so "-" and "" both fail in record_integer.
bool all_digits(std::string_view s, bool (*digit)(char)) {
    if (s.empty())
        return false;
    for (char c : s)
        if (!digit(c))
            return false;
    return true;
}

bool decimal(char c) {
    return c >= '0' && c <= '9';
}
bool octal(char c) {
    return c >= '0' && c <= '7';
}
bool hex(char c) {
    return decimal(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Why `value` is not of the spec's type, or "" when it is.
std::string type_problem(const field_spec &spec, std::string_view value) {
    // Checks with the same record_* functions that convert values, so a value that passes here
    // also converts later. Both the parser and the formatter call it.
    switch (spec.type) {
    case field_type::text:
        // A limit of 0 means no limit. The size is that of the unescaped value in bytes.
        if (spec.max_length && value.size() > spec.max_length)
            return "longer than " + std::to_string(spec.max_length) + " characters";
        return "";
    case field_type::id:
        return record_id(value) ? "" : "not an id (0 to 4294967294)";
    case field_type::integer:
        return record_integer(value, spec.min, spec.max)
                   ? ""
                   : "not a number from " + std::to_string(spec.min) + " to " + std::to_string(spec.max);
    case field_type::time:
    case field_type::span:
        return record_integer(value, 0, LLONG_MAX) ? "" : "not a number of seconds";
    case field_type::mask:
        return record_mask(value) ? "" : "not a mask (0x and 1 to 8 hex digits)";
    case field_type::boolean:
        return record_bool(value) ? "" : "not yes or no";
    case field_type::mode:
        return record_mode(value) ? "" : "not an octal mode (0 to 07777)";
    case field_type::character:
        return value.size() == 1 && spec.characters.find(value[0]) != std::string_view::npos
                   ? ""
                   : "not one of \"" + std::string(spec.characters) + "\"";
    }
    return "";
}

// Undoes the escapes of a value; "" in `why` when it is sound.
std::string unescape(std::string_view in, std::string &why) {
    std::string out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '\\') {
            out += in[i];
            continue;
        }
        // The NUL only stands for "nothing follows"; it matches no escape, and the message below
        // then tells the two cases apart by position.
        char next = i + 1 < in.size() ? in[i + 1] : '\0';
        if (next == '\\')
            out += '\\';
        else if (next == 'n')
            out += '\n';
        else if (next == 't')
            out += '\t';
        else {
            why = i + 1 < in.size() ? std::string("bad escape \"\\") + next + "\""
                                    : "backslash at the end of the line";
            return out;
        }
        // Steps over the letter after the backslash, which is already used.
        ++i;
    }
    return out;
}

std::string quoted(std::string_view s) {
    return "\"" + std::string(s) + "\"";
}

// Applied on reading and on writing alike. A newline would split the header into two lines, and
// header lines have no escapes to carry one.
std::string name_problem(std::string_view name, const record_schema &schema) {
    if (name.empty())
        return "empty record name";
    if (name.find('\n') != std::string_view::npos || name.find('\0') != std::string_view::npos)
        return "record name with a newline or NUL byte";
    if (schema.max_name_length && name.size() > schema.max_name_length)
        return "record name longer than " + std::to_string(schema.max_name_length) + " characters";
    return "";
}

void log_db_error(const record_error &e) {
    append_log_line(audit_log_path, "db_error",
                    {{"file", e.path}, {"line", std::to_string(e.line)}, {"reason", e.reason}});
}

int read_whole(const std::string &real, std::string &text) {
    int fd = open(real.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    char buf[65536];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            // Saved first, because close may change errno.
            int e = errno;
            close(fd);
            return e;
        }
        if (n == 0)
            break;
        text.append(buf, static_cast<size_t>(n));
    }
    close(fd);
    return 0;
}

// Holds the writers' lock of one file for as long as it lives.
class writer_lock {
  public:
    writer_lock(const std::string &real, int wait_ms) {
        // The lock sits on a file beside the data, so it does not depend on the data file existing
        // or being replaced. O_NOFOLLOW makes the open fail if the last part of the path is a
        // symbolic link, and O_CLOEXEC keeps a program started meanwhile from inheriting the lock.
        fd_ = open((real + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd_ < 0) {
            error_ = errno;
            return;
        }
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
        // Tries without blocking and sleeps 5 ms between tries, so the wait can be bounded. The
        // deadline is checked after a try, so a wait of 0 still makes one attempt.
        while (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK && errno != EINTR) {
                error_ = errno;
                return;
            }
            if (std::chrono::steady_clock::now() >= deadline) {
                error_ = ETIMEDOUT;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    // Closing the descriptor releases the lock. The .lock file stays: removing it would let one
    // writer lock the old file while another locks a new one of the same name.
    ~writer_lock() {
        if (fd_ >= 0)
            close(fd_);
    }
    writer_lock(const writer_lock &) = delete;
    writer_lock &operator=(const writer_lock &) = delete;
    // 0 means the lock is held; anything else is an errno, and the file must not be written.
    int error() const { return error_; }

  private:
    int fd_ = -1;
    int error_ = 0;
};

} // namespace

const field_spec *record_schema::find(std::string_view key) const {
    for (const auto &f : fields)
        if (f.key == key)
            return &f;
    return nullptr;
}

// Gives the first value only; for a key the schema lets repeat, all() gives every one.
const std::string *record::get(std::string_view key) const {
    for (const auto &f : fields)
        if (f.key == key)
            return &f.value;
    return nullptr;
}

std::vector<std::string> record::all(std::string_view key) const {
    std::vector<std::string> out;
    for (const auto &f : fields)
        if (f.key == key)
            out.push_back(f.value);
    return out;
}

// Replaces the first field of that key and leaves later ones alone, whereas erase removes them
// all.
void record::set(std::string_view key, std::string_view value) {
    for (auto &f : fields)
        if (f.key == key) {
            f.value = value;
            return;
        }
    add(key, value);
}

void record::add(std::string_view key, std::string_view value) {
    fields.push_back({std::string(key), std::string(value), 0});
}

void record::erase(std::string_view key) {
    std::erase_if(fields, [key](const record_field &f) { return f.key == key; });
}

std::string record_error::text() const {
    return path + ":" + std::to_string(line) + ": " + reason;
}

// The pointer leads into the vector of records, so adding or removing a record may invalidate it.
record *record_file::find(std::string_view name) {
    for (auto &r : records)
        if (r.name == name)
            return &r;
    return nullptr;
}

const record *record_file::find(std::string_view name) const {
    for (const auto &r : records)
        if (r.name == name)
            return &r;
    return nullptr;
}

// Does not look for an existing record of that name; format_records refuses the duplicate later.
// The reference holds until the records change again.
record &record_file::add(std::string_view name) {
    records.push_back({std::string(name), 0, {}});
    return records.back();
}

bool record_file::remove(std::string_view name) {
    return std::erase_if(records, [name](const record &r) { return r.name == name; }) > 0;
}

// Each line either is taken or leaves its reason in `why`. A strict read stops at the first reason
// with `out` emptied and `error` set; a lenient one collects the reasons in `out.skipped`, goes on
// and returns true.
bool parse_records(std::string_view text, const std::string &path, const record_schema &schema,
                   record_file &out, record_error &error, bool lenient) {
    out = {};
    // Points into out.records. Growing that vector may move the records, but the only add here
    // sets this pointer anew.
    record *current = nullptr;
    bool skipping = false; // lenient: inside a record whose header was bad
    int line_no = 0;
    size_t at = 0;
    while (at < text.size()) {
        // The last line may lack its newline: the view then runs to the end of the text and `at`
        // is moved there to end the loop.
        size_t eol = text.find('\n', at);
        std::string_view line =
            text.substr(at, eol == std::string_view::npos ? std::string_view::npos : eol - at);
        at = eol == std::string_view::npos ? text.size() : eol + 1;
        ++line_no;

        std::string why;
        bool header = false;
        // Only blank lines and comments may be indented. Headers and fields must start in the
        // first column: " uid=1" has the key " uid", which is_key refuses.
        size_t first = line.find_first_not_of(" \t");
        if (line.find('\0') != std::string_view::npos) {
            why = "NUL byte in the line";
        } else if (first == std::string_view::npos || line[first] == '#') {
            continue;
        } else if (line[0] == '[') {
            header = true;
            // The last bracket counts and must end the line, so "[a]b]" names the record "a]b",
            // while "[a] " is refused for its trailing blank.
            size_t close = line.rfind(']');
            if (close == 0 || close == std::string_view::npos || close + 1 != line.size()) {
                why = "a record header must be \"[name]\"";
            } else {
                std::string_view name = line.substr(1, close - 1);
                why = name_problem(name, schema);
                if (why.empty() && out.find(name))
                    why = "duplicate record " + quoted(name);
                if (why.empty()) {
                    current = &out.add(name);
                    current->line = line_no;
                    skipping = false;
                }
            }
        } else {
            // Splits at the first '=', so a value may contain more of them and may be empty.
            size_t eq = line.find('=');
            std::string_view key = line.substr(0, eq);
            const field_spec *spec = nullptr;
            // The order matters. The shape is checked first, so a malformed line is reported even
            // inside a skipped record. Skipping comes before the test of `current`, which is null
            // then and would otherwise give a misleading reason for each field. `spec` is set by
            // its own condition and is valid once `why` is still empty.
            if (eq == std::string_view::npos || !is_key(key))
                why = "not a comment, a record header or a key=value field";
            else if (skipping)
                continue;
            else if (!current)
                why = "field before the first record header";
            else if (!(spec = schema.find(key)))
                why = "unknown key " + quoted(key);
            else if (!spec->repeated && current->get(key))
                why = "duplicate key " + quoted(key);
            if (why.empty()) {
                // Escapes are undone before the type check, so a length limit counts the real
                // characters: the escape \t counts as one.
                std::string value = unescape(line.substr(eq + 1), why);
                if (why.empty()) {
                    std::string bad = type_problem(*spec, value);
                    if (!bad.empty())
                        why = "value of " + quoted(key) + " is " + bad;
                }
                if (why.empty())
                    current->fields.push_back({std::string(key), std::move(value), line_no});
            }
        }
        if (why.empty())
            continue;
        record_error e{path, line_no, why};
        if (!lenient) {
            error = e;
            out = {};
            return false;
        }
        out.skipped.push_back(e);
        // The fields under a bad header belong to no accepted record. Without this they would be
        // added to the record before it; a sound header ends the skipping.
        if (header) {
            skipping = true;
            current = nullptr;
        }
    }
    return true;
}

bool format_records(const record_file &file, const std::string &path, const record_schema &schema,
                    std::string &out, record_error &error) {
    out.clear();
    auto fail = [&](const std::string &why) {
        error = {path, 0, why};
        out.clear();
        return false;
    };
    for (size_t i = 0; i < file.records.size(); ++i) {
        const record &r = file.records[i];
        std::string bad = name_problem(r.name, schema);
        if (!bad.empty())
            return fail(bad + ": " + quoted(r.name));
        for (size_t j = 0; j < i; ++j)
            if (file.records[j].name == r.name)
                return fail("duplicate record " + quoted(r.name));
        // Needed before the loop below, which goes by the schema's keys and would silently drop a
        // field it does not know.
        for (const auto &f : r.fields)
            if (!schema.find(f.key))
                return fail("unknown key " + quoted(f.key) + " in record " + quoted(r.name));
        if (i > 0)
            out += '\n';
        out += "[" + r.name + "]\n";
        // Fields come out in the schema's order whatever order they were set in; the values of a
        // repeated key keep their order among themselves.
        for (const auto &spec : schema.fields) {
            int count = 0;
            for (const auto &f : r.fields) {
                if (f.key != spec.key)
                    continue;
                if (++count > 1 && !spec.repeated)
                    return fail("duplicate key " + quoted(f.key) + " in record " + quoted(r.name));
                // A NUL has no escape, and the parser refuses a line that holds one.
                if (f.value.find('\0') != std::string::npos)
                    return fail("value of " + quoted(f.key) + " has a NUL byte");
                bad = type_problem(spec, f.value);
                if (!bad.empty())
                    return fail("value of " + quoted(f.key) + " in record " + quoted(r.name) + " is " + bad);
                out += f.key + "=";
                append_escaped(out, f.value);
                out += '\n';
            }
        }
    }
    return true;
}

// Returns 0, the errno of opening or reading, or EBADMSG for a file that breaks the format.
// `error` is filled only in the last case, so callers must not read a reason from it after a plain
// errno.
int read_records(const std::string &host_path, const record_schema &schema, record_file &out,
                 record_error &error, bool lenient) {
    out = {};
    std::string text;
    if (int e = read_whole(sys_path(host_path), text))
        return e;
    bool ok = parse_records(text, host_path, schema, out, error, lenient);
    if (!ok)
        log_db_error(error);
    // A lenient read succeeds, yet each line it left out is still logged.
    for (const auto &e : out.skipped)
        log_db_error(e);
    return ok ? 0 : EBADMSG;
}

int update_records(const std::string &host_path, const record_schema &schema,
                   const std::function<int(record_file &)> &change, record_error &error, int lock_wait_ms) {
    std::string real = sys_path(host_path);
    // Taken before the read and held until the function returns. Two writers that both read first
    // would each write back a file without the other's change.
    writer_lock lock(real, lock_wait_ms);
    if (lock.error())
        return lock.error();
    record_file file;
    // Strict on purpose: rewriting from a lenient read would lose the lines it skipped. A missing
    // file is no error and starts as an empty set of records.
    int rc = read_records(host_path, schema, file, error);
    if (rc != 0 && rc != ENOENT)
        return rc;
    // A non-zero result from the callback cancels the update and is returned as it is, with the
    // file untouched.
    if ((rc = change(file)) != 0)
        return rc;
    // The whole text is built and checked before the file is replaced, so a bad record leaves the
    // old contents in place.
    std::string text;
    if (!format_records(file, host_path, schema, text, error))
        return EBADMSG;
    ReplaceOptions options;
    options.new_file_mode = 0660;
    return replace_file_contents(real, text, options);
}

std::optional<uint32_t> record_id(std::string_view v) {
    // The highest id is 4294967294 because 4294967295 is (uid_t)-1, which the system calls take as
    // "no id". The sign is tested apart since "-0" converts to 0 and would be in range.
    auto n = record_integer(v, 0, 4294967294LL);
    if (!n || v[0] == '-')
        return std::nullopt;
    return static_cast<uint32_t>(*n);
}

std::optional<long long> record_integer(std::string_view v, long long min, long long max) {
    std::string_view digits = !v.empty() && v[0] == '-' ? v.substr(1) : v;
    if (!all_digits(digits, decimal))
        return std::nullopt;
    long long n = 0;
    // A number too large for long long sets `ec` and is refused, not clipped. Leading zeros are
    // allowed, so "007" gives 7, but a plus sign is not.
    auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    if (ec != std::errc() || p != v.data() + v.size() || n < min || n > max)
        return std::nullopt;
    return n;
}

std::optional<uint32_t> record_mask(std::string_view v) {
    // Sizes 3 to 10 mean "0x" and one to eight digits, which always fit 32 bits, so the conversion
    // below needs no check. "0X1" is refused.
    if (v.size() < 3 || v.size() > 10 || v.substr(0, 2) != "0x" || !all_digits(v.substr(2), hex))
        return std::nullopt;
    uint32_t n = 0;
    std::from_chars(v.data() + 2, v.data() + v.size(), n, 16);
    return n;
}

std::optional<bool> record_bool(std::string_view v) {
    if (v == "yes")
        return true;
    if (v == "no")
        return false;
    return std::nullopt;
}

std::optional<mode_t> record_mode(std::string_view v) {
    // The leading 0 is required: "0644" is a mode and "644" is not. The length cap keeps the
    // conversion within 33 bits before the range test.
    if (v.empty() || v[0] != '0' || !all_digits(v, octal) || v.size() > 12)
        return std::nullopt;
    unsigned long n = 0;
    std::from_chars(v.data(), v.data() + v.size(), n, 8);
    if (n > 07777)
        return std::nullopt;
    return static_cast<mode_t>(n);
}

// The reverse of unescape. The backslash must be escaped too, or a value holding a backslash and
// an n would come back as a newline.
void append_escaped(std::string &out, std::string_view value) {
    for (char c : value) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else
            out += c;
    }
}

std::string format_mask(uint32_t mask) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%x", mask);
    return buf;
}

std::string format_mode(mode_t mode) {
    char buf[16];
    // The 0 in front is what record_mode demands; mode 0 gives "00", which it reads back as 0.
    std::snprintf(buf, sizeof buf, "0%o", static_cast<unsigned>(mode & 07777));
    return buf;
}
