// The main menu's tasks on removable media: writing, extracting and listing
// tar archives, formatting a medium, duplicating a volume and dumping a
// tape.  Each menu action returns MR_STAY; the builders below are what the
// actions run.
#pragma once

#include <optional>
#include <string>
#include <vector>

int write_archive(int);
int extract_archive(int);
int list_archive(int);
int format_medium(int);
int duplicate_volume(int);
int dump_tape(int);

// tar's key word and argument vector for writing an archive: "cvf", then
// "b" with a blocking factor, "k" with a volume size and "e" when a size
// is given and no file is to be split across volumes; the factor and the size
// follow the device in that order.
std::string archive_key(bool blocking, bool size, bool keep_files_whole);
std::vector<std::string> archive_argv(const std::string &device, const std::optional<std::string> &blocking,
                                      const std::optional<std::string> &size, bool keep_files_whole,
                                      const std::vector<std::string> &names);
// tar reading an archive with `key` ("xvf" or "tvf"): the words of `files`
// after the device, none for "all".
std::vector<std::string> read_archive_argv(const char *key, const std::string &device,
                                           const std::string &files);

// dd copying `from` into `to`, with "bs=<factor>b" when a factor is given.
std::vector<std::string> copy_volume_argv(const std::string &from, const std::string &to,
                                          const std::string &blocking);

// The commands that format `device`, in order, each with the program to
// run: a DOS format of the block device `block_device`, a mini-cartridge's
// servo pass and format, or the platform's format.
struct format_step {
    std::string path; // run in place of the first word; empty: along PATH
    std::vector<std::string> argv;
    bool quiet; // output to /dev/null, nothing shown
};
std::vector<format_step> format_steps(const std::string &device, bool dos, bool minicart_maintenance,
                                      const std::string &block_device);

// What tapedump is told beyond the device and the output file; the values
// of a second form that was not shown stay as they start.
struct tape_dump_options {
    std::string characters; // "-e", "-a" or empty
    std::string bytes;      // "-o", "-h" or empty
    std::string start = "0";
    std::string track = "0";
    std::string count; // blank or "0": the whole tape
};
std::vector<std::string> tape_dump_argv(const tape_dump_options &options, const std::string &blocking,
                                        const std::string &device, const std::string &output);
