// How every compiler in tools/ writes its output: the whole image into a
// temporary file from mkstemp beside the output, flushed to disk, then
// renamed over it, so a failed or interrupted run never leaves half a file
// that the build would take as up to date.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

// False with errno set when the output could not be written; the temporary
// file is gone then.
inline bool write_output_file(const std::string &path, const std::string &data) {
    size_t slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? "." : path.substr(0, slash);
    std::string tmp = dir + "/.tesvanXXXXXX";
    std::vector<char> name(tmp.begin(), tmp.end());
    name.push_back('\0');
    int fd = mkstemp(name.data());
    if (fd < 0)
        return false;
    bool ok = true;
    for (size_t done = 0; ok && done < data.size();) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            done += static_cast<size_t>(n);
    }
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::chmod(name.data(), 0644) == 0;
    ok = ok && std::rename(name.data(), path.c_str()) == 0;
    if (!ok) {
        int e = errno;
        ::unlink(name.data());
        errno = e;
    }
    return ok;
}
