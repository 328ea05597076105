/*
 * Checks the arguments of four commands. For cpio and xrestore they become a sentence passed to
 * report_would, so no archive is opened. dtype_main instead looks at a placeholder or a file's
 * first bytes and answers through its exit status, and execbprg_main turns the process into the
 * program it is given.
 */
#include "platform/archive_commands.h"

#include "platform/device_placeholder.h"
#include "platform/substitute.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {
// The listing an archive of the sample host shows: the devices hold nothing.
const std::vector<std::string> sample_listing = {
    "-rw-r--r--   1 root     root         120 Jan  1 00:00 2000 ./etc/motd",
    "-rw-r--r--   1 root     root        1024 Jan  1 00:00 2000 ./usr/adm/messages",
};

// The value of the first argument that begins with `option` ("-O/dev/rct0"
// gives "/dev/rct0"), or "".
std::string joined(int argc, char **argv, std::string_view option) {
    // Option and value have to be one argument: "-O /dev/rct0" as two gives "", just as a missing
    // option does.
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]).substr(0, option.size()) == option)
            return argv[i] + option.size();
    return "";
}

bool has_letter(const char *arg, char c) {
    return arg[0] == '-' && std::strchr(arg + 1, c) != nullptr;
}
} // namespace

int cpio_main(int argc, char **argv) {
    if (argc < 2 || argv[1][0] != '-')
        return refuse_command(argc, argv, "usage: cpio -o|-i|-it … [-O|-I]DEVICE", 2);
    const char *mode = argv[1];
    if (has_letter(mode, 'o')) {
        long files = 0;
        // Each line of standard input counts as one file name, an empty line too; the names are
        // not kept.
        for (std::string line; std::getline(std::cin, line);)
            ++files;
        std::string volume = joined(argc, argv, "-K");
        return report_would(argc, argv,
                            "write " + std::to_string(files) + " files to " + joined(argc, argv, "-O") +
                                " (block " + joined(argc, argv, "-C") + ", volume " +
                                (volume.empty() ? "unlimited" : volume + " KB") + ")");
    }
    if (!has_letter(mode, 'i'))
        return refuse_command(argc, argv, std::string("bad mode ") + mode, 2);
    const std::string device = joined(argc, argv, "-I");
    if (has_letter(mode, 't'))
        return report_would(argc, argv, "list the archive on " + device, sample_listing);
    return report_would(argc, argv, "restore from " + device);
}

int xrestore_main(int argc, char **argv) {
    // The length test has to come before strchr, which also finds the null that ends its string: a
    // bare "f" would otherwise pass as a known letter.
    if (argc < 3 || std::strlen(argv[1]) != 2 || argv[1][0] != 'f' || !std::strchr("rxCT", argv[1][1]))
        return refuse_command(argc, argv, "usage: xrestore fr|fx|fC|fT DEVICE …", 2);
    const std::string device = argv[2];
    switch (argv[1][1]) {
    case 'r':
        return report_would(argc, argv,
                            "restore the file system " + std::string(argc > 3 ? argv[3] : "") + " from " +
                                device);
    case 'x':
        // Command, letters and device take three places: "xrestore fx /dev/rct0 a b" has argc 5
        // and reports 2 names.
        return report_would(argc, argv, "restore " + std::to_string(argc - 3) + " names from " + device);
    case 'C':
        return report_would(argc, argv, "compare " + device + " with " + std::string(argc > 3 ? argv[3] : ""),
                            sample_listing);
    default:
        return report_would(argc, argv, "list the dump on " + device, sample_listing);
    }
}

int dtype_main(int argc, char **argv) {
    if (argc != 3 || std::strcmp(argv[1], "-s") != 0) {
        std::fprintf(stderr, "usage: dtype -s PATH\n");
        return 1;
    }
    const std::string real = substitute_path(argv[2]);
    // A placeholder decides before any file content is read; one without a dtype gives 1, the
    // status for an unknown type.
    if (auto placeholder = read_device_placeholder(real))
        return placeholder->dtype.value_or(1);
    std::ifstream in(real, std::ios::binary);
    char magic[6] = {};
    // A file that is missing or shorter than six bytes fails here and counts as unknown.
    if (!in.read(magic, sizeof magic))
        return 1;
    const std::string_view m(magic, sizeof magic);
    if (m == "070707")
        return 72;
    if (m == "070701" || m == "070702")
        return 73;
    return 1;
}

int execbprg_main(int argc, char **argv) {
    if (argc < 2 || argv[1][0] != '/') {
        std::fprintf(stderr, "usage: execbprg PROGRAM [ARGUMENT ...]\n");
        return 1;
    }
    // Buffered output would be lost when execv replaces the process, so it goes out first. argv +
    // 1 makes PROGRAM the new argv[0]; the lines after execv run only if it fails.
    std::fflush(stdout);
    execv(argv[1], argv + 1);
    std::fprintf(stderr, "execbprg: cannot run %s: %s\n", argv[1], std::strerror(errno));
    return 1;
}
