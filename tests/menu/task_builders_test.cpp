// What the system and file tasks hand to their commands: every name one
// argument, no name read as an option, patterns expanded only in typed
// text, and the numbers and modes the tasks work out.
#include "menu/file_tasks.h"
#include "menu/system_tasks.h"
#include "menu/task_texts.h"

#include "shlib/field_choosers.h"
#include "shlib/syslist.h"

#include "platform/process_stop.h"
#include "platform/sys_path.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

using words = std::vector<std::string>;

namespace {

// The working directory for one test.
struct in_dir {
    // The directory to go back to, read before the constructor changes it.
    char old[4096];
    explicit in_dir(const std::string &dir) {
        EXPECT_TRUE(getcwd(old, sizeof old));
        EXPECT_EQ(chdir(dir.c_str()), 0);
    }
    // The working directory belongs to the whole process, so without the way back later tests
    // would run in this test's directory.
    ~in_dir() { EXPECT_EQ(chdir(old), 0); }
};

// A host root for one test.
struct host_root {
    testsupport::TempDir dir;
    // The reset comes after the variable is set, so that the next path lookup goes by the new
    // root. The destructor keeps the same order, and the directory itself is removed only after
    // that, as members are destroyed last.
    host_root() {
        setenv("PLATFORM_ROOT", dir.path().c_str(), 1);
        sys_root_reset();
    }
    ~host_root() {
        unsetenv("PLATFORM_ROOT");
        sys_root_reset();
    }
};

} // namespace

// Blank optional fields add no word, the remote name brings "-f NFS" where the device path does
// not, and operands that start with "-" or "+" get "./" so that mount cannot read them as options.
TEST(SystemTaskCommands, ArgumentVectorsOfTheFormCommands) {
    struct row {
        words got, want;
    };
    // Minutes are split into hours and minutes without padding: 65 is 1:5 and 125 is 2:5. The
    // largest value gives 546:7, which is 546 * 60 + 7 = 32767 minutes.
    const row rows[] = {
        {shutdown_argv(0), {"shutdown", "-g0:0", "-i0"}},
        {shutdown_argv(65), {"shutdown", "-g1:5", "-i0"}},
        {shutdown_argv(125), {"shutdown", "-g2:5", "-i0"}},
        {shutdown_argv(SHUTDOWN_MINUTES_MAX), {"shutdown", "-g546:7", "-i0"}},
        {idleout_argv(""), {"idleout"}},
        {idleout_argv("30"), {"idleout", "30"}},
        {mount_argv("server:/export", "/mnt", true), {"mount", "-f", "NFS", "-r", "server:/export", "/mnt"}},
        {mount_argv("/dev/hd0a", "/u", false), {"mount", "/dev/hd0a", "/u"}},
        {mount_argv("-dev", "+dir", false), {"mount", "./-dev", "./+dir"}},
        {fsck_argv(""), {"fsck"}},
        {fsck_argv(" /dev/hd0a  /dev/u "), {"fsck", "/dev/hd0a", "/dev/u"}},
    };
    for (const row &r : rows)
        EXPECT_EQ(r.got, r.want);
}

TEST(SystemTaskCommands, UnmountGivesARemoteNameItsMountPointWhenTheTableHasOne) {
    host_root root;
    // Each line starts with what is mounted and then its mount point. The device line has a mount
    // point too, so the check on /dev/hd0a below shows that it was not looked up.
    root.dir.write("etc/mnttab", "/dev/hd0a /u s5 rw 0\nserver:/export /mnt/exp nfs ro 0\n");
    EXPECT_EQ(unmount_target("server:/export"), "/mnt/exp");
    EXPECT_EQ(unmount_target("other:/export"), "other:/export");
    // Only remote names are looked up.
    EXPECT_EQ(unmount_target("/dev/hd0a"), "/dev/hd0a");
    // With an empty table the name typed is handed on unchanged.
    root.dir.write("etc/mnttab", "");
    EXPECT_EQ(unmount_target("server:/export"), "server:/export");
}

// The signal that ended the child tells which step did the work: SIGTERM for the one that obeys,
// SIGKILL for the one that ignores it.
TEST(SystemTaskCommands, StoppingAProcessForcesItOnlyWhileItIsStillThere) {
    // The children are real processes, so the test runs against the real host and not a sandbox
    // root.
    unsetenv("PLATFORM_ROOT");
    sys_root_reset();
    EXPECT_GE(host_pid_max(), 32768);
    // One that ends on the first signal, and one that ignores it.
    for (bool ignores : {false, true}) {
        SCOPED_TRACE(ignores ? "ignores SIGTERM" : "ends on SIGTERM");
        // The child writes its byte only after it has set up SIGTERM, and the parent's read blocks
        // until then. Without this the signal could arrive first and end the child that is meant
        // to ignore it.
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            if (ignores)
                signal(SIGTERM, SIG_IGN);
            (void)!write(ready[1], "x", 1);
            // The child must never return into the test runner, so it sleeps until a signal ends
            // it.
            for (;;)
                pause();
        }
        char c;
        ASSERT_EQ(read(ready[0], &c, 1), 1);
        close(ready[0]);
        close(ready[1]);
        EXPECT_EQ(host_stop_process(pid, 200), 0);
        int status = 0;
        // The child is reaped only here, after the stop, so its status is still there to be read.
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), ignores ? SIGKILL : SIGTERM);
    }
    // Process 1 belongs to root, so for another user the signal is refused and the error number
    // comes back as the result. Root is left out because its signal would be delivered.
    if (getuid() != 0) {
        EXPECT_EQ(host_stop_process(1, 200), EPERM);
    }
}

TEST(FileTaskCommands, ListNamesKeepChosenNamesExactAndExpandOnlyTypedPatterns) {
    testsupport::TempDir dir;
    // The awkward names: a hidden one, one with a blank, two that look like options and one that
    // is itself a pattern.
    for (const char *name : {".profile", "a", "b c", "-rf", "+x", "*"})
        dir.write(name, "");
    // Declared after the temporary directory, so it is destroyed first and the process has left
    // the directory before that is cleaned up.
    in_dir here(dir.path());
    // The hidden name is left out, and the rest come in byte order, where "*", "+" and "-" sort
    // before the letters.
    const words all{"*", "./+x", "./-rf", "a", "b c"};
    EXPECT_EQ(current_dir_names(), all);
    // The last choice outlives a call, so it is cleared here to make the rows count as typed text,
    // and again at the end for the tests that follow.
    set_last_choice({});
    struct row {
        const char *field;
        bool all, expand;
        words want;
    };
    // "all" means every name only when the first flag allows it; otherwise it is a file called
    // "all". The "./" is added whether or not patterns are expanded.
    const row rows[] = {
        {"all", true, false, all},
        {"all", false, false, {"all"}},
        {"a b", false, true, {"a", "b"}},
        // A typed pattern: every name but the hidden ones; untyped, left.
        {"*", false, true, all},
        {"*", false, false, {"*"}},
        {"-rf +x", false, false, {"./-rf", "./+x"}},
    };
    for (const row &r : rows) {
        EXPECT_EQ(list_names(r.field, r.all, r.expand), r.want) << r.field;
    }

    // Chosen: the names themselves, a blank and a '*' included.
    set_last_choice({"b c", "*", "-rf"});
    std::string line = make_one_line(last_choice(), "");
    // The field still equals the joined line of the choice, so the chosen names are used directly:
    // "b c" stays one name, and "*" is not expanded although expansion is on.
    EXPECT_EQ(list_names(line, false, true), (words{"b c", "*", "./-rf"}));
    // Edited after the choice: the typed words.
    EXPECT_EQ(list_names(line + " a", false, false), (words{"b", "c", "*", "./-rf", "a"}));
    set_last_choice({});
}

TEST(FileTaskCommands, ModesOptionsAndPaths) {
    // The nine answers run read, write, execute for owner, group and others, and 0 means granted.
    // In "usual" the group's 0, 1, 0 is read and execute, 4 + 1 = 5, which gives 755 overall.
    const int none[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1}, every[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0},
              usual[9] = {0, 0, 0, 0, 1, 0, 0, 1, 0}, owner_write[9] = {1, 0, 1, 1, 1, 1, 1, 1, 1};
    EXPECT_EQ(chmod_mode(every), "777");
    EXPECT_EQ(chmod_mode(none), "000");
    EXPECT_EQ(chmod_mode(usual), "755");
    EXPECT_EQ(chmod_mode(owner_write), "200");

    EXPECT_EQ(translate_argv(6, "", "in", "out"), (words{"translate", "-bm", "in", "out"}));
    // Kind 2 puts its table between the option and the files, while kind 6 above has none; only
    // kinds 2 to 5 need one.
    EXPECT_EQ(translate_argv(2, "tab", "-in", "out"), (words{"translate", "-ef", "tab", "./-in", "out"}));
    for (int kind = 0; kind < 8; ++kind) {
        EXPECT_EQ(translate_needs_table(kind), kind >= 2 && kind <= 5) << kind;
    }

    EXPECT_EQ(default_file_path("vorden"), "/etc/default/vorden");
    // Only a single plain name is accepted, since a slash or a dot entry would lead to something
    // other than a file directly in /etc/default.
    for (const char *bad : {"", ".", "..", "../passwd", "a/b", "/etc/passwd"}) {
        EXPECT_EQ(default_file_path(bad), std::nullopt) << bad;
    }
}

TEST(TaskTexts, FormatsFillEachStringAndRefuseMismatchedConversions) {
    // The text put in is not scanned again, so the "%s" inside the second value stays as it is.
    EXPECT_EQ(format_with("Moving %s to %s", {"a", "b%sc"}), "Moving a to b%sc");
    EXPECT_EQ(format_with("100%% of %s", {"x"}), "100% of x");
    // A conversion other than %s makes the whole format come back unchanged, with no value filled
    // in.
    EXPECT_EQ(format_with("Only %d", {"x"}), "Only %d");
    EXPECT_EQ(format_with("No value", {}), "No value");
    // A name that already starts with "./" gets no second prefix, and an empty name stays an empty
    // argument instead of being dropped.
    EXPECT_EQ(as_operands({"-a", "+b", "c", "./-d", ""}), (words{"./-a", "./+b", "c", "./-d", ""}));
}
