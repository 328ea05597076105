/*
 * Provides the shared steps for rewriting a system text file: hold the quiet zone, read the file
 * whole, split it into lines, and replace it through a new file. A file_rewrite goes through name,
 * create, open, write_and_close and put_in_place in that order, each step using the paths or
 * descriptor left by the one before. Its destructor cleans up after a rewrite that stopped early.
 */
#include "accounts/account_update_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/host_fs.h"
#include "platform/quiet_zone.h"
#include "platform/safe_replace.h"

quiet_scope::quiet_scope() {
    enter_quiet_zone();
}
quiet_scope::~quiet_scope() {
    exit_quiet_zone();
}

bool read_host_text(const std::string &host_path, std::string &out) {
    // O_NONBLOCK keeps the open from hanging if the path is a FIFO.
    int fd = host_open(host_path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    out.clear();
    char chunk[65536];
    for (;;) {
        ssize_t n = read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            close(fd);
            // End of file gives true and a read error false; after an error out may hold part of
            // the file.
            return n == 0;
        }
        out.append(chunk, static_cast<size_t>(n));
    }
}

// The views point into text, which must outlive them unchanged. "a\nb" gives two lines and false,
// "a\n" one line and true, and an empty text no lines and true.
std::vector<std::string_view> text_lines(const std::string &text, bool *ends_in_newline) {
    std::vector<std::string_view> lines;
    std::string_view rest(text);
    while (!rest.empty()) {
        size_t nl = rest.find('\n');
        if (nl == std::string_view::npos) {
            lines.push_back(rest);
            break;
        }
        lines.push_back(rest.substr(0, nl));
        rest.remove_prefix(nl + 1);
    }
    *ends_in_newline = text.empty() || text.back() == '\n';
    return lines;
}

bool is_comment_or_blank(std::string_view line) {
    size_t first = line.find_first_not_of(" \t");
    return first == std::string_view::npos || line[first] == '#';
}

file_rewrite::file_rewrite(const char *host_path) : path_(host_path) {}

file_rewrite::~file_rewrite() {
    if (fd_ >= 0)
        close(fd_);
    if (created_ && !replaced_)
        host_unlink(new_path_);
}

bool file_rewrite::name() {
    return make_transition_files(path_.c_str(), &new_path_, &old_path_) != 0;
}

int file_rewrite::create(const char *purpose) {
    int result = create_file_securely(new_path_.c_str(), 2, purpose);
    // Ownership is noted only on CREATE_GOOD, so the destructor does not remove a file this object
    // did not make.
    created_ = result == CREATE_GOOD;
    return result;
}

bool file_rewrite::open() {
    // Without O_CREAT this fails unless create has already made the file.
    fd_ = host_open(new_path_, O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
    return fd_ >= 0;
}

bool file_rewrite::write_and_close(const std::string &content) {
    bool ok = true;
    for (size_t done = 0; ok && done < content.size();) {
        ssize_t n = write(fd_, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            done += static_cast<size_t>(n);
    }
    // A delayed write error can surface at close, so its result counts as well. Clearing fd_ keeps
    // the destructor from closing the descriptor twice.
    if (close(fd_) != 0)
        ok = false;
    fd_ = -1;
    return ok;
}

bool file_rewrite::put_in_place() {
    replaced_ = replace_file(new_path_.c_str(), path_.c_str(), old_path_.c_str()) != 0;
    return replaced_;
}
