// The sample host's backup commands: the mount table as the backup program
// and the main menu use it, the archive types dtype tells, and the archive
// commands that only say what they would do.
#include <gtest/gtest.h>

#include <string>

#include "tests/platform/sample_run.h"
#include "tests/support/sandbox.h"

namespace {

using testsupport::Sandbox;

// The mount points /etc/mount lists (each line's first word), one a line.
std::string mount_points(const Sandbox &sb) {
    // Mount lines read "/u on /dev/u ...", so the first and third words give "/u@/dev/u". The rest
    // of the line, such as "read only", is left out of the comparison.
    auto r = run_script(sb, "\"$PLATFORM_ROOT\"/etc/mount | awk '{ print $1 \"@\" $3 }'");
    return r.output;
}

TEST(SampleMounts, MntAndMountKeepTheTableThatEtcMountShows) {
    Sandbox sb;
    // The table carries over from step to step. A refused command must leave it as it was, which
    // is why failing steps repeat the previous text. mnt is given just the mount point and finds
    // the resource itself, mount is given both, and umount accepts either the resource or the
    // mount point.
    struct {
        const char *command;
        int status;
        const char *table; // mount point @ resource, as /etc/mount shows them
    } steps[] = {
        {"", 0, "/@/dev/root\n"},
        {"/usr/bin/mnt /u", 0, "/@/dev/root\n/u@/dev/u\n"},
        {"/usr/bin/mnt /u", 1, "/@/dev/root\n/u@/dev/u\n"}, // already mounted
        {"/usr/bin/mnt /nowhere", 1, "/@/dev/root\n/u@/dev/u\n"},
        {"/usr/bin/mnt -u /u", 0, "/@/dev/root\n"},
        {"/usr/bin/mnt -u /u", 1, "/@/dev/root\n"},
        {"/usr/bin/mnt /usr/data", 0, "/@/dev/root\n/usr/data@/dev/hd0a\n"}, // a continued entry
        {"/bin/umount /dev/hd0a", 0, "/@/dev/root\n"},
        {"/bin/mount -r /dev/u /u", 0, "/@/dev/root\n/u@/dev/u\n"},
        {"/bin/mount /dev/hd0a /no/such/dir", 1, "/@/dev/root\n/u@/dev/u\n"},
        {"/bin/umount /u", 0, "/@/dev/root\n"},
    };
    for (const auto &step : steps) {
        if (*step.command) {
            auto r = run_script(sb, std::string("\"$PLATFORM_ROOT\"") + step.command);
            EXPECT_EQ(r.status, step.status) << step.command << ": " << r.output;
        }
        // Compared after failing commands too, and for the first row, which runs nothing and shows
        // that the root is already mounted.
        EXPECT_EQ(mount_points(sb), step.table) << "after '" << step.command << "'";
    }
    // The last step unmounted /u, so it can be mounted again. The listing runs only if the mount
    // succeeded, and its full text is needed here because mount_points() drops the read-only note.
    auto r = run_script(sb, "\"$PLATFORM_ROOT\"/bin/mount -r /dev/u /u && \"$PLATFORM_ROOT\"/etc/mount");
    EXPECT_NE(r.output.find("/u on /dev/u read only on "), std::string::npos) << r.output;
}

TEST(SampleMounts, DtypeTellsArchivesAndFileSystems) {
    Sandbox sb;
    // cpio archives in the two ASCII formats begin with 070707 and 070701. These few characters
    // are enough for dtype to tell them apart, as 72 and 73.
    sb.write_file(sb.host("/tmp/old.cpio"), "070707000001");
    sb.write_file(sb.host("/tmp/new.cpio"), "070701000001");
    struct {
        const char *path;
        int status;
    } cases[] = {
        {"/dev/rct0", 72},     {"/dev/rmt0", 70}, {"/dev/u", 130},
        {"/dev/hd0a", 121},    {"/dev/tty01", 1}, {"/tmp/old.cpio", 72},
        {"/tmp/new.cpio", 73}, {"/etc/motd", 1},  {"/no/such/file", 1},
    };
    for (const auto &c : cases) {
        // Device names and the other paths go to dtype as they stand, as names on the sample host;
        // just the two files under /tmp are turned into real paths.
        std::string path = c.path;
        if (path.rfind("/tmp/", 0) == 0)
            path = sb.host(path); // a typed path: this machine's, as a person gives it
        EXPECT_EQ(run_script(sb, "\"$PLATFORM_ROOT\"/bin/dtype -s '" + path + "'").status, c.status)
            << c.path;
    }
}

TEST(SampleArchives, ArchiveCommandsOnlyReportAndExecbprgRuns) {
    Sandbox sb;
    // cpio -o reads file names from its input, so three lines make "3 files", and the numbers
    // after -C and -K come back as block size and volume. execbprg really runs its command: sh -c
    // takes the word after the script as $0, hence "ran word".
    struct {
        const char *command, *input, *output;
    } cases[] = {
        {"/bin/cpio -oB -C10240 -K150000 -O/dev/rct0", "a\nb\nc\n",
         "cpio: would write 3 files to /dev/rct0 (block 10240, volume 150000 KB) (sample host: nothing was "
         "done)\n"},
        {"/bin/cpio -imd -C10240 -I/dev/rct0", "",
         "cpio: would restore from /dev/rct0 (sample host: nothing was done)\n"},
        {"/bin/xrestore fr /dev/rmt0 /dev/u", "",
         "xrestore: would restore the file system /dev/u from /dev/rmt0 (sample host: nothing was done)\n"},
        {"/tcb/lib/execbprg /bin/sh -c 'echo ran \"$0\"' word", "", "ran word\n"},
    };
    for (const auto &c : cases) {
        auto r = run_script(sb, std::string("\"$PLATFORM_ROOT\"") + c.command, c.input);
        EXPECT_EQ(r.status, 0) << c.command;
        EXPECT_EQ(r.output, c.output) << c.command;
    }
    // Listing is the exception among the archive commands: it prints names even though no real
    // archive is behind the device.
    for (const char *listing : {"/bin/cpio -itv -I/dev/rct0 -C10240", "/bin/xrestore fT /dev/rmt0"}) {
        auto r = run_script(sb, std::string("\"$PLATFORM_ROOT\"") + listing);
        EXPECT_EQ(r.status, 0) << listing;
        EXPECT_NE(r.output.find("./etc/motd\n"), std::string::npos) << listing << ": " << r.output;
    }
    // The log keeps an argument as it was typed: -oB stays one field and is not split into its two
    // letters.
    EXPECT_NE(sb.read_file(sb.host("/var/platform/commands.log")).find("\tcmd=cpio\targ=-oB\t"),
              std::string::npos);
}

} // namespace
