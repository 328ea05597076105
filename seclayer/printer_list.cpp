#include "seclayer/printer_list.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "seclayer/child_settings.h"
#include "seclayer/plist.h"
#include "seclayer/runcmd.h"

namespace {

constexpr size_t lpstat_line_max = 99;

plist *printers = nullptr;

// Runs lpstat with one option under the clean environment and hands each
// line of its standard output (cut to 99 characters, without the newline)
// to `line` until it returns false; the rest is read and dropped.  Its
// standard error is never read: a complaint is not a printer.
template <class F> void read_lpstat(const char *option, F line) {
    char program[] = "lpstat";
    std::string opt = option;
    char *argv[] = {program, opt.data(), nullptr};
    pid_t pid = -1;
    std::FILE *out = cmd_open(RC_STDERR_NULL, nullptr, program, argv, wem_clean_env(), &pid);
    if (!out)
        return;
    char *buf = nullptr;
    size_t cap = 0;
    bool wanted = true;
    for (ssize_t n; (n = getline(&buf, &cap, out)) >= 0;) {
        if (!wanted)
            continue;
        std::string text(buf, static_cast<size_t>(n));
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        if (text.size() > lpstat_line_max)
            text.resize(lpstat_line_max);
        wanted = line(text);
    }
    std::free(buf);
    cmd_close(out, pid);
}

// The name in "members of class X:" and "device for X: <device>", taken at
// the first ':' so a device URI with colons of its own does not move it.
std::string listed_name(const std::string &line) {
    static const char *const shapes[] = {"members of class ", "device for "};
    for (const char *shape : shapes) {
        size_t len = std::strlen(shape);
        if (line.compare(0, len, shape) != 0)
            continue;
        size_t colon = line.find(':', len);
        if (colon == std::string::npos)
            return "";
        std::string before = line.substr(0, colon);
        return before.substr(before.find_last_of(' ') + 1);
    }
    return "";
}

} // namespace

plist *printer_list() {
    if (printers)
        return printers;
    printers = plist_new_strs(16, 16);
    for (const char *option : {"-c", "-v"})
        read_lpstat(option, [](const std::string &line) {
            std::string name = line.empty() || line[0] == '\t' ? "" : listed_name(line);
            if (!name.empty())
                plist_append(printers, name.c_str());
            return true;
        });
    if (const char *dflt = default_printer())
        plist_append(printers, dflt);
    plist_sort(printers, plist_strcmp);
    plist_unique(printers, plist_strcmp);
    return printers;
}

const char *default_printer() {
    static std::string name;
    if (const char *lpdest = std::getenv("LPDEST"); lpdest && *lpdest) {
        name = lpdest;
        return name.c_str();
    }
    name.clear();
    bool first = true;
    read_lpstat("-d", [&](const std::string &line) {
        if (first) {
            size_t colon = line.rfind(':');
            if (colon != std::string::npos && colon + 1 < line.size() && line[colon + 1] == ' ')
                name = line.substr(colon + 2);
        }
        first = false;
        return false;
    });
    return name.empty() ? nullptr : name.c_str();
}

const char *first_printer() {
    if (const char *dflt = default_printer())
        return dflt;
    return plist_count(printer_list()) > 0 ? plist_at(printer_list(), 0) : nullptr;
}

int printer_count() {
    return plist_count(printer_list());
}

int printer_exists(const char *name) {
    return name && plist_bsearch(printer_list(), name, plist_strcmp) >= 0;
}

const char *lp_args(const char *printer, std::vector<std::string> &argv) {
    argv = {"lp", "-c"};
    if (printer)
        argv.push_back(std::string("-d") + printer);
    return "lp";
}
