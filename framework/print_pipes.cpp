// Print pipes and printer definition files.  Printer, file and directory
// names go into the shell lines only through shell_quote; the pipe's shell
// runs with the user's real ids (each drop checked) and inherits no other
// descriptor.  A definition line's value loses only a real newline.
#include "framework/print_pipes.h"

#include "framework/app_start.h"
#include "framework/command.h"
#include "framework/lib_path.h"
#include "framework/messages.h"
#include "framework/prompts.h"
#include "platform/regular_open.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace {

constexpr int SECTION_GENERAL = 5;
constexpr int MSG_SENT = 6;
constexpr size_t line_max = 79;

std::string g_current;
// Kept apart from the name, so that an empty name that was set still differs from no name at all.
bool g_has_current = false;
int g_chosen = 0;
DIR *g_dir = nullptr;
std::string g_dir_path;
FILE *g_def = nullptr;
// Backs the pointer prt_def_value returns, so each successful lookup overwrites the previous
// answer; g_name does the same for prt_dir_next.
std::string g_value;
std::string g_name;
// Pairs each stream with its shell's process id, which prt_close_pipe needs to wait for the right
// child.
std::vector<std::pair<FILE *, pid_t>> g_pipes;

void flash_sent() {
    const char *m = msg_get(MSG_SENT, SECTION_GENERAL);
    prompt_flash(m ? m : "");
}

// Accepts a single path component only, so a name joined to the printers directory cannot lead out
// of it.
bool valid_name(const char *name) {
    return name && *name && std::strchr(name, '/') == nullptr && std::strcmp(name, ".") != 0 &&
           std::strcmp(name, "..") != 0;
}

std::string program(const char *name) {
    return shell_quote(lib_dir() + "/" + name);
}

void close_def() {
    if (g_def) {
        std::fclose(g_def);
        g_def = nullptr;
    }
}

} // namespace

// The options come first and "--" ends them, so a printer or file name
// that begins with "-" is still read as a name.
std::string prt_pipe_line(const char *printer, int landscape) {
    std::string line = program("qvprint");
    if (printer && *printer) {
        if (landscape)
            line += " -ol";
        return line + " -- " + shell_quote(printer) + " -";
    }
    // With no printer named, the formatted text goes on to lp, and landscape becomes an option of
    // lp instead of qvprint.
    line += " | lp";
    if (landscape)
        line += " -ol";
    return line + " >/dev/null 2>&1";
}

std::string prt_file_line(const char *printer, const char *file, int landscape, int raw) {
    std::string opts;
    if (landscape)
        opts += " -ol";
    if (raw)
        opts += " -r";
    std::string f = shell_quote(file ? file : "");
    if (printer && *printer)
        return program("qvprint") + opts + " -- " + shell_quote(printer) + " " + f;
    // The file is a redirection here, never an argument.
    return program("qvfprint") + " < " + f + " | lp" + opts + " >/dev/null 2>&1";
}

FILE *prt_open_pipe(const char *printer, int landscape) {
    std::string line = prt_pipe_line(printer, landscape);
    char sh[] = "/bin/sh", dash_c[] = "-c";
    char *argv[] = {sh, dash_c, line.data(), nullptr};
    int p[2];
    // Close-on-exec keeps the write end out of the shell; a shell holding its own input open would
    // never see end of file.
    if (pipe2(p, O_CLOEXEC) != 0)
        return nullptr;
    child_setup setup;
    std::fflush(stdout);
    std::fflush(stderr);
    pid_t pid = fork();
    if (pid < 0) {
        close(p[0]);
        close(p[1]);
        return nullptr;
    }
    if (pid == 0) {
        // A failed step ends the child before any command runs. The 127 reaches the caller through
        // prt_close_pipe as the raw wait status 32512 (127 * 256).
        if (dup2(p[0], 0) < 0 || !setup.apply())
            _exit(127);
        execv(argv[0], argv);
        _exit(127);
    }
    // The parent must not keep the read end, or writes after the shell has gone would fill the
    // pipe and block instead of failing.
    close(p[0]);
    FILE *fp = fdopen(p[1], "w");
    if (!fp) {
        // Closing the write end first gives the shell end of file, so the wait below can finish.
        close(p[1]);
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        return nullptr;
    }
    g_pipes.emplace_back(fp, pid);
    flash_sent();
    return fp;
}

FILE *prt_open_default_pipe(int landscape) {
    return prt_open_pipe(g_chosen ? prt_current() : nullptr, landscape);
}

int prt_close_pipe(FILE *pipe) {
    for (auto it = g_pipes.begin(); it != g_pipes.end(); ++it) {
        if (it->first != pipe)
            continue;
        pid_t pid = it->second;
        // The process id is copied out beforehand because erasing invalidates the iterator.
        g_pipes.erase(it);
        // Flushes the last output and signals end of file. It must come before waitpid, since a
        // shell still reading its input would not exit.
        std::fclose(pipe);
        int status = -1;
        while (waitpid(pid, &status, 0) < 0) {
            if (errno != EINTR)
                return -1;
        }
        // This is the undecoded wait status: an exit code of 1 arrives as 256.
        return status;
    }
    return -1;
}

int prt_file(const char *file, int landscape, int raw) {
    std::string line = prt_file_line(g_chosen ? prt_current() : nullptr, file, landscape, raw);
    int status = run_cmd(line.c_str(), 1, 0);
    flash_sent();
    return status;
}

const char *prt_current() {
    return g_has_current ? g_current.c_str() : nullptr;
}

char *prt_set_current(const char *name) {
    // The old name is copied before it is overwritten, and the caller must free the copy. Null
    // means no name was set or the copy failed.
    char *old = g_has_current ? strdup(g_current.c_str()) : nullptr;
    g_has_current = name != nullptr;
    g_current = name ? name : "";
    return old;
}

int prt_chosen() {
    return g_chosen;
}

void prt_set_chosen(int flag) {
    g_chosen = flag;
}

std::string prt_dir_path() {
    std::string zub = ap_user.zublib;
    if (zub.empty()) {
        const char *env = std::getenv("ZUBLIB");
        // An empty ZUBLIB counts as unset.
        zub = env && *env ? env : "/usr/lib/zub";
    }
    return zub + "/printers";
}

std::string prt_def_path() {
    if (!g_has_current)
        return {};
    return prt_dir_path() + "/" + g_current;
}

int prt_exists(const char *name) {
    if (!valid_name(name))
        return 0;
    std::string path = prt_dir_path() + "/" + name;
    int fd = open_regular(path.c_str(), O_RDONLY);
    if (fd < 0)
        return 0;
    close(fd);
    return 1;
}

int prt_dir_open(const char *path) {
    prt_dir_close();
    if (!path)
        return -1;
    DIR *d = opendir(path);
    if (!d)
        return -1;
    // The count takes in "." and ".." and other dot entries, which prt_dir_next skips, so it is an
    // upper bound: two definitions normally give 4.
    int count = 0;
    while (readdir(d))
        ++count;
    // Counting used up the entries; without the rewind prt_dir_next would find none.
    rewinddir(d);
    g_dir = d;
    g_dir_path = path;
    return count;
}

const char *prt_dir_next() {
    if (!g_dir)
        return nullptr;
    while (struct dirent *e = readdir(g_dir)) {
        if (e->d_name[0] != '.') {
            g_name = e->d_name;
            return g_name.c_str();
        }
    }
    // Running off the end closes the directory, so prt_def_open fails from then on until
    // prt_dir_open is called again. A definition already open stays readable.
    closedir(g_dir);
    g_dir = nullptr;
    return nullptr;
}

void prt_dir_close() {
    if (g_dir) {
        closedir(g_dir);
        g_dir = nullptr;
    }
    close_def();
}

int prt_def_open(const char *name) {
    // The previous definition is closed even when the new name is then refused.
    close_def();
    if (!g_dir || !valid_name(name))
        return -1;
    // The name is resolved against the open directory's descriptor, so a definition can be opened
    // only between prt_dir_open and the end of the listing.
    int fd = open_regular(name, O_RDONLY, 0, dirfd(g_dir));
    if (fd < 0)
        return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return -1;
    }
    g_def = fdopen(fd, "r");
    if (!g_def) {
        close(fd);
        return -1;
    }
    return 0;
}

const char *prt_def_value(const char *key) {
    if (!g_def || !key || !*key)
        return nullptr;
    // Each lookup starts from the top, so keys may be asked for in any order, and the first
    // matching line wins.
    std::rewind(g_def);
    size_t klen = std::strlen(key);
    std::string line;
    for (;;) {
        line.clear();
        int c;
        bool ended = false;
        while ((c = std::fgetc(g_def)) != EOF) {
            if (c == '\n') {
                ended = true;
                break;
            }
            // Only the first 79 characters of a line count; the rest of it
            // is never read as a line of its own.
            if (line.size() < line_max)
                line.push_back(static_cast<char>(c));
        }
        if (!ended && line.empty() && c == EOF)
            return nullptr;
        if (line.compare(0, klen, key) == 0)
            break;
        // A last line without a newline is still compared above before the search gives up.
        if (!ended)
            return nullptr;
    }
    std::string v = line.substr(klen);
    // The key may be given with or without its "=": for "form_length=72", the key "form_length"
    // leaves "=72", which becomes "72" here.
    if (key[klen - 1] != '=' && !v.empty() && v[0] == '=')
        v.erase(0, 1);
    if (!v.empty() && (v[0] == '"' || v[0] == '\'')) {
        // Cuts at the last matching quote and drops what follows: "Laser" x has its quotes at 0
        // and 6, so five characters from 1 give Laser. With no closing quote, last is 0 and only
        // the opening one goes.
        size_t last = v.rfind(v[0]);
        v = last > 0 ? v.substr(1, last - 1) : v.substr(1);
    }
    g_value = v;
    return g_value.c_str();
}

const char *prt_description_in(const char *locale) {
    std::string lang = locale ? locale : "";
    size_t dot = lang.find('.');
    if (dot != std::string::npos)
        lang.resize(dot);
    // "de_DE.UTF-8" looks up "pdes_de_DE=" and then falls back to "pdes=", whose "=" keeps it from
    // matching another language's line.
    std::string key = "pdes_" + lang + "=";
    const char *v = prt_def_value(key.c_str());
    return v ? v : prt_def_value("pdes=");
}

const char *prt_description() {
    return prt_description_in(std::setlocale(LC_MESSAGES, nullptr));
}

int prt_form_length() {
    const char *v = prt_def_value("form_length");
    int n = v ? std::atoi(v) : 0;
    // A missing, non-numeric, zero or negative value gives 66.
    return n > 0 ? n : 66;
}
