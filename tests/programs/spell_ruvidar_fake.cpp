// A stand-in spelling program for the tests, speaking the checker's 128-byte
// records on standard input and output.  Its dictionary is a file of lines:
// "word" is known, "bad:s1:s2..." is unknown with those suggestions; any
// other word is unknown without suggestions.  The user's own word list (one
// word a line) is opened without following a final symlink.
//
//   ruvidar " 1P"       RUVIDAR_DICT (default $HOME/ruvidar.dict)
//                       RUVIDAR_WORDS (default $HOME/.ruvidar_words)
// The word "die" ends it without an answer; "quit" answers "known", then ends.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

// Answers one request after another in a single loop until input ends, a record is cut short or a
// special word stops it. The dictionary is read once at the start, while the user's list is loaded
// from disk for each request that needs it, so an added or deleted word counts from the next check
// on. Requests and replies pass through one pair of record helpers, which hide short reads and
// writes.
void app_cleanup() {}

namespace {

constexpr size_t record = 128;

// A variable that is set but empty counts as unset; without HOME the file is looked for in the
// current directory.
std::string env_path(const char *var, const char *name) {
    const char *v = std::getenv(var);
    if (v && *v)
        return v;
    const char *home = std::getenv("HOME");
    return std::string(home ? home : ".") + "/" + name;
}

// The text ends at the first NUL, or fills all 128 bytes if there is none. End of input or an
// error partway through a record also gives false.
bool read_record(std::string &out) {
    char buf[record];
    size_t done = 0;
    while (done < record) {
        ssize_t n = read(0, buf + done, record - done);
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    out.assign(buf, strnlen(buf, record));
    return true;
}

void write_record(const std::string &text) {
    char buf[record] = {};
    // At most 127 bytes are copied into the zeroed buffer, so a record always ends in NUL; a
    // 200-byte text loses its last 73 bytes.
    std::memcpy(buf, text.data(), std::min(text.size(), record - 1));
    size_t done = 0;
    while (done < record) {
        ssize_t n = write(1, buf + done, record - done);
        if (n <= 0)
            std::exit(3);
        done += static_cast<size_t>(n);
    }
}

std::vector<std::string> load_words(const std::string &path) {
    std::vector<std::string> words;
    int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    // A missing file, like a refused symlink, gives an empty list, not an error.
    if (fd < 0)
        return words;
    std::string text;
    char buf[4096];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0)
        text.append(buf, static_cast<size_t>(n));
    close(fd);
    std::istringstream in(text);
    std::string w;
    while (std::getline(in, w))
        if (!w.empty())
            words.push_back(w);
    return words;
}

void save_words(const std::string &path, const std::vector<std::string> &words) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    std::string text;
    for (const auto &w : words)
        text += w + "\n";
    if (write(fd, text.data(), text.size()) < 0)
        std::exit(3);
    close(fd);
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2 || std::strcmp(argv[1], " 1P") != 0)
        return 2;
    std::set<std::string> known;
    std::map<std::string, std::string> suggest;
    std::ifstream dict(env_path("RUVIDAR_DICT", "ruvidar.dict"));
    for (std::string line; std::getline(dict, line);) {
        size_t c = line.find(':');
        // Only the first colon splits: "bad:s1:s2" is stored as "bad" with "s1:s2", and a check of
        // "bad" then answers "Xs1:s2" and a newline.
        if (c == std::string::npos)
            known.insert(line);
        else
            suggest[line.substr(0, c)] = line.substr(c + 1);
    }
    const std::string words_path = env_path("RUVIDAR_WORDS", ".ruvidar_words");

    std::string req, arg;
    while (read_record(req)) {
        // This request carries a newline, unlike the others, and the comparison is exact.
        if (req == "-c\n") {
            if (!read_record(arg))
                return 1;
            if (!arg.empty() && arg.back() == '\n')
                arg.pop_back();
            if (arg == "die")
                return 0;
            auto own = load_words(words_path);
            if (known.count(arg) || std::find(own.begin(), own.end(), arg) != own.end() || arg == "quit") {
                write_record("ok");
                if (arg == "quit")
                    return 0;
            } else {
                auto s = suggest.find(arg);
                write_record("X" + (s == suggest.end() ? std::string() : s->second) + "\n");
            }
        } else if (req == "-s") {
            std::string pending;
            for (const auto &w : load_words(words_path)) {
                // Words are packed while they fit in 127 bytes with a separator: 120 pending bytes
                // take a 6-letter word, but a 7-letter one starts a new record.
                if (pending.size() + w.size() + 1 > record - 1) {
                    write_record(pending);
                    pending.clear();
                }
                // The separator depends on the length so far, newline after an odd one and space
                // after an even one, so a reader meets both.
                pending += (pending.empty() ? "" : (pending.size() % 2 ? "\n" : " ")) + w;
            }
            if (!pending.empty())
                write_record(pending);
            // The empty record marks the end of the list and is sent even when there are no words.
            write_record("");
        } else if (req == "-a") {
            if (!read_record(arg))
                return 1;
            auto own = load_words(words_path);
            own.push_back(arg);
            save_words(words_path, own);
        } else if (req == "-d") {
            auto own = load_words(words_path);
            // Words to delete follow one per record until a lone newline or the end of input; each
            // removes all its duplicates, and the file is written once afterwards.
            while (read_record(arg) && arg != "\n")
                own.erase(std::remove(own.begin(), own.end(), arg), own.end());
            save_words(words_path, own);
        }
    }
    return 0;
}
