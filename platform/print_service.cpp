/*
 * Emulates the print service's commands on a tree of small text files. lpadmin_main parses its
 * options into a change, has check test it and apply carry it out; an error text travels back
 * through these steps, and an empty one means success. lpforms_main keeps form descriptions in the
 * same tree, and lpstat_main prints what the files hold. lp_main works out a destination and a
 * request id but only reports what it would print.
 */
#include "platform/print_service.h"

#include "platform/host_fs.h"
#include "platform/substitute.h"
#include "platform/sys_path.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {
// These strings are built from one another and are initialised in the order written, so each must
// stay below the ones it uses.
const std::string spool = "/usr/spool/lp";
const std::string admins = spool + "/admins/lp";
const std::string printers_dir = admins + "/printers";
const std::string classes_dir = admins + "/classes";
const std::string default_path = admins + "/default";
const std::string requests_path = spool + "/requests";
constexpr size_t line_limit = 80; // configuration lines are shorter

// Names in a spool directory, sorted.
std::vector<std::string> names_in(const std::string &host_dir) {
    std::vector<std::string> out;
    if (DIR *d = host_opendir(host_dir)) {
        // Skipping names with a leading dot also drops "." and "..". A directory that cannot be
        // opened gives an empty list.
        while (dirent *e = readdir(d))
            if (e->d_name[0] != '.')
                out.emplace_back(e->d_name);
        closedir(d);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// A missing file reads as no lines, which callers take as an empty class, configuration or request
// list, or as no default.
std::vector<std::string> read_lines(const std::string &host_path) {
    std::ifstream in(sys_path(host_path));
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

bool write_lines(const std::string &host_path, const std::vector<std::string> &lines) {
    std::ofstream out(sys_path(host_path), std::ios::trunc);
    for (const auto &l : lines)
        out << l << '\n';
    // The flush comes before the test, so a write error still held in the buffer is seen as well.
    return static_cast<bool>(out.flush());
}

bool exists(const std::string &host_path) {
    struct stat st {};
    return host_stat(host_path, &st) == 0;
}

// A printer, class or form name: a plain file name that is not an option.
bool good_name(const std::string &name) {
    return !name.empty() && name.size() <= 14 && name[0] != '-' &&
           name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-") ==
               std::string::npos;
}

// What one lpadmin command line asks for. An empty string means that the option was not given; the
// description has its own flag because an empty description is a valid request.
struct change {
    std::string printer, description, add_class, remove_class, interface, device, dial, banner, remove, dflt;
    bool has_description = false, login = false, hardwired = false, set_default = false;
};

// The lines of a configuration with the line `prefix` set to `line` (empty:
// removed).
void set_line(std::vector<std::string> &config, const std::string &prefix, const std::string &line) {
    auto it = std::find_if(config.begin(), config.end(),
                           [&](const std::string &l) { return l.rfind(prefix, 0) == 0; });
    // Only the first line with the prefix goes, and the new one is added at the end, so the order
    // of the lines can change.
    if (it != config.end())
        config.erase(it);
    if (!line.empty())
        config.push_back(line);
}

std::string class_path(const std::string &c) {
    return classes_dir + "/" + c;
}

// Takes `printer` out of every class (or only `only`), removing a class left
// empty.
void leave_classes(const std::string &printer, const std::string &only = "") {
    for (const auto &c : names_in(classes_dir)) {
        if (!only.empty() && c != only)
            continue;
        auto members = read_lines(class_path(c));
        auto end = std::remove(members.begin(), members.end(), printer);
        // Nothing was removed, so the printer is no member and the class file is left untouched.
        if (end == members.end())
            continue;
        members.erase(end, members.end());
        if (members.empty())
            host_unlink(class_path(c));
        else
            write_lines(class_path(c), members);
    }
}

// Returns the reason for a failure, or an empty string. Removal and the default are complete
// actions that return early; what follows them creates or changes the printer named with -p.
std::string apply(const change &c) {
    if (!c.remove.empty()) {
        // A printer is looked for before a class, so when both have the name, the printer is the
        // one removed.
        const std::string p = printers_dir + "/" + c.remove;
        if (exists(p)) {
            std::error_code ec;
            std::filesystem::remove_all(sys_path(p), ec);
            leave_classes(c.remove);
        } else if (exists(class_path(c.remove))) {
            host_unlink(class_path(c.remove));
        } else {
            return c.remove + ": no such printer or class";
        }
        // The default must not go on naming a printer or class that has just been removed.
        auto d = read_lines(default_path);
        if (!d.empty() && d[0] == c.remove)
            host_unlink(default_path);
        return "";
    }
    if (c.set_default) {
        // A -d without a name clears the default. A file that is not there is already the wanted
        // state, so ENOENT counts as success.
        if (c.dflt.empty())
            return host_unlink(default_path) == 0 || errno == ENOENT ? "" : "cannot clear the default";
        if (!exists(printers_dir + "/" + c.dflt) && !exists(class_path(c.dflt)))
            return c.dflt + ": no such printer or class";
        return write_lines(default_path, {c.dflt}) ? "" : "cannot write the default";
    }
    const std::string dir = printers_dir + "/" + c.printer;
    const std::string config_path = dir + "/configuration";
    // Starts from the present lines, so settings not named on the command line survive. A new
    // printer starts with none.
    std::vector<std::string> config = read_lines(config_path);
    if (!c.interface.empty())
        set_line(config, "Interface: ", "Interface: " + c.interface);
    // A printer has either a device or a dial-up line, so setting one removes the other. When both
    // are given, the dial-up line wins because it is handled second.
    if (!c.device.empty()) {
        set_line(config, "Device: ", "Device: " + c.device);
        set_line(config, "Dial: ", "");
    }
    if (!c.dial.empty()) {
        set_line(config, "Dial: ", "Dial: " + c.dial);
        set_line(config, "Device: ", "");
    }
    // With both -l and -h the login line stays. For -h alone the empty text removes it.
    if (c.login || c.hardwired)
        set_line(config, "Login:", c.login ? "Login: login" : "");
    if (!c.banner.empty())
        set_line(config, "Banner: ", "Banner: " + c.banner);
    // The length checks come before anything is created or written, so a refusal here leaves the
    // printer as it was. The added 1 counts the newline: 78 characters pass and 79 are refused.
    for (const auto &l : config)
        if (l.size() + 1 >= line_limit)
            return "configuration line too long: " + l;
    if (c.has_description && c.description.size() + 1 >= line_limit)
        return "description too long";
    if (!exists(dir) && host_mkdir(dir, 0775) != 0)
        return "cannot make " + dir + ": " + std::strerror(errno);
    if (!write_lines(config_path, config))
        return "cannot write " + config_path;
    if (c.has_description && !write_lines(dir + "/comment", {c.description}))
        return "cannot write the description";
    // Leaving comes before joining, so a printer given the same class for -r and -c ends up as a
    // member.
    if (!c.remove_class.empty())
        leave_classes(c.printer, c.remove_class);
    if (!c.add_class.empty()) {
        auto members = read_lines(class_path(c.add_class));
        // Joins only once: a printer already in the class is not added again.
        if (std::find(members.begin(), members.end(), c.printer) == members.end())
            members.push_back(c.printer);
        if (!write_lines(class_path(c.add_class), members))
            return "cannot write the class " + c.add_class;
    }
    return "";
}

// Reads lpadmin's command line; false for one that has an option this host
// only reports.
bool parse(int argc, char **argv, change &c, std::string &bad) {
    for (int i = 1; i < argc; ++i) {
        const std::string opt = argv[i];
        // Takes the next argument and moves i past it. When there is none, it notes the error in
        // bad and returns an empty string, and parsing still returns true; the caller has to look
        // at bad.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                bad = opt + " needs a value";
                return "";
            }
            return argv[++i];
        };
        if (opt == "-p")
            c.printer = value();
        else if (opt == "-D")
            c.description = value(), c.has_description = true;
        else if (opt == "-c")
            c.add_class = value();
        else if (opt == "-r")
            c.remove_class = value();
        else if (opt == "-m")
            c.interface = spool + "/model/" + value();
        else if (opt == "-e")
            c.interface = admins + "/interfaces/" + value();
        else if (opt == "-i")
            c.interface = value();
        else if (opt == "-v")
            c.device = value();
        else if (opt == "-U")
            c.dial = value();
        else if (opt == "-l")
            c.login = true;
        else if (opt == "-h")
            c.hardwired = true;
        else if (opt == "-x")
            c.remove = value();
        else if (opt == "-d") {
            c.set_default = true;
            // The name after -d is optional, so a following word with a dash is left to be read as
            // the next option.
            if (i + 1 < argc && argv[i + 1][0] != '-')
                c.dflt = argv[++i];
        } else if (opt == "-o" && i + 1 < argc &&
                   (std::strcmp(argv[i + 1], "banner") == 0 || std::strcmp(argv[i + 1], "nobanner") == 0))
            c.banner = std::strcmp(argv[++i], "banner") == 0 ? "Always" : "Optional";
        else
            return false;
    }
    return true;
}

std::string check(const change &c) {
    // Names become parts of paths in apply, so they are checked here first. The allowed characters
    // include neither '/' nor '.', which keeps a name a single path component.
    for (const std::string *name : {&c.printer, &c.add_class, &c.remove_class, &c.remove, &c.dflt})
        if (!name->empty() && !good_name(*name))
            return "not a printer or class name: '" + *name + "'";
    // Each comparison adds 0 or 1. Using -p together with -x gives 2 and no action gives 0, and
    // both are refused.
    const int actions = !c.printer.empty() + !c.remove.empty() + c.set_default;
    if (actions != 1)
        return "give one of -p, -x and -d";
    // The prefix recognises a model, so an interface from -e or -i that lies elsewhere is not
    // tested for existence.
    if (c.interface.rfind(spool + "/model/", 0) == 0 && !exists(c.interface))
        return c.interface + ": no such model";
    return "";
}

void print_classes() {
    for (const auto &c : names_in(classes_dir)) {
        std::printf("members of class %s:\n", c.c_str());
        for (const auto &m : read_lines(class_path(c)))
            std::printf("\t%s\n", m.c_str());
    }
}

void print_devices() {
    for (const auto &p : names_in(printers_dir)) {
        // Stays "none" when the configuration has neither line. The number of a dial-up line is
        // not shown.
        std::string device = "none";
        for (const auto &l : read_lines(printers_dir + "/" + p + "/configuration"))
            if (l.rfind("Device: ", 0) == 0)
                device = l.substr(8);
            else if (l.rfind("Dial: ", 0) == 0)
                device = "dial-up line";
        std::printf("device for %s: %s\n", p.c_str(), device.c_str());
    }
}

void print_default() {
    // Only the first line counts; an empty file and an empty first line both mean no default.
    auto d = read_lines(default_path);
    if (d.empty() || d[0].empty())
        std::printf("no system default destination\n");
    else
        std::printf("system default destination: %s\n", d[0].c_str());
}

void print_requests() {
    for (const auto &l : read_lines(requests_path))
        std::printf("%s\n", l.c_str());
}
} // namespace

int lpadmin_main(int argc, char **argv) {
    change c;
    std::string bad;
    // An option that parse does not know sends the whole command to the report, before anything is
    // changed and ahead of any missing value noted in bad.
    if (!parse(argc, argv, c, bad))
        return report_command(argc, argv);
    if (bad.empty())
        bad = check(c);
    if (bad.empty())
        bad = apply(c);
    if (!bad.empty())
        return refuse_command(argc, argv, bad);
    log_command(argc, argv, "done");
    return 0;
}

int lpforms_main(int argc, char **argv) {
    if (argc < 4 || std::strcmp(argv[1], "-f") != 0)
        return report_command(argc, argv);
    const std::string name = argv[2], dir = admins + "/forms/" + name;
    // The path above is only text so far; the name is checked before the file system is touched.
    if (!good_name(name))
        return refuse_command(argc, argv, "not a form name: '" + name + "'");
    if (argc == 4 && std::strcmp(argv[3], "-x") == 0) {
        std::error_code ec;
        if (!exists(dir))
            return refuse_command(argc, argv, name + ": no such form");
        std::filesystem::remove_all(sys_path(dir), ec);
    } else if (std::strcmp(argv[3], "-F") == 0 && argc >= 5) {
        std::ifstream in(substitute_path(argv[4]));
        if (!in)
            return refuse_command(argc, argv, std::string("cannot read ") + argv[4]);
        std::ostringstream text;
        text << in.rdbuf();
        // An existing form directory is reused and its description overwritten.
        if ((!exists(dir) && host_mkdir(dir, 0775) != 0) || !write_lines(dir + "/describe", {text.str()}))
            return refuse_command(argc, argv, "cannot write the form " + name);
    } else {
        return report_command(argc, argv);
    }
    log_command(argc, argv, "done");
    return 0;
}

int lpstat_main(int argc, char **argv) {
    if (argc == 1)
        print_requests();
    // Options are answered in the order given, so what came before an unknown one has already been
    // printed.
    for (int i = 1; i < argc; ++i) {
        const std::string opt = argv[i];
        if (opt == "-c")
            print_classes();
        else if (opt == "-v")
            print_devices();
        else if (opt == "-d")
            print_default();
        else if (opt == "-o")
            print_requests();
        else if (opt == "-t") {
            // A fixed line; no scheduler is asked.
            std::printf("scheduler is running\n");
            print_default();
            print_classes();
            print_devices();
            print_requests();
        } else {
            std::fprintf(stderr, "lpstat: unknown option %s\n", argv[i]);
            return 1;
        }
    }
    return 0;
}

int lp_main(int argc, char **argv) {
    std::string dest;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Accepts "-d name" and "-dname". A lone -d at the end leaves the destination empty, so
        // the later sources apply. Other dash options are ignored.
        if (a == "-d" && i + 1 < argc)
            dest = argv[++i];
        else if (a.rfind("-d", 0) == 0)
            dest = a.substr(2);
        else if (a[0] != '-')
            files.push_back(a);
    }
    // The option comes first, then LPDEST, then the default file; an empty LPDEST falls through as
    // well.
    if (dest.empty())
        if (const char *env = std::getenv("LPDEST"))
            dest = env;
    if (dest.empty()) {
        auto d = read_lines(default_path);
        dest = d.empty() ? "" : d[0];
    }
    if (dest.empty())
        return refuse_command(argc, argv, "no system default destination");
    size_t bytes = 0;
    std::string chunk(4096, '\0');
    // Standard input is read only when no file is named, and only its size is kept. The last short
    // block fails the read but still has a count: 5000 bytes arrive as 4096, then 904, then 0,
    // which ends the loop.
    if (files.empty())
        while (std::cin.read(chunk.data(), chunk.size()) || std::cin.gcount() > 0)
            bytes += static_cast<size_t>(std::cin.gcount());
    // The number is one more than the lines in the request list: with two lines, destination lp
    // gives "lp-3".
    const std::string id = dest + "-" + std::to_string(read_lines(requests_path).size() + 1);
    return report_would(
        argc, argv,
        "print " +
            (files.empty() ? std::to_string(bytes) + " bytes" : std::to_string(files.size()) + " files") +
            " on " + dest,
        {"request id is " + id});
}
