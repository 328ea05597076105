// The account-creation caches read from a host's /usr/lib/mkuser: the home
// paths with their modes and descriptions (and the lines that end or spoil
// the list), the shell classes and their definitions, and the checks of a
// home directory and a login shell.
#include "seclayer/creation_caches.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "seclayer/plist.h"
#include "tests/platform/host_root.h"
#include "tests/seclayer/wem_messages.h"

namespace {

// Plants a small host tree for each test and reads it back through the home path cache, the shell
// class cache and the two check functions. The caches live outside the fixture and are reached by
// calls without arguments, so TearDown releases both; otherwise one test's lists could be seen by
// the next. Tests write their files before they first ask for a cache. The check functions are
// given a path and a user directly and return a code, which a matching text function turns into a
// message.
class CreationCaches : public ::testing::Test {
  protected:
    void SetUp() override {
        load_wem_messages();
        // The .keep files exist only to create their directories, while /file is a plain file for
        // the checks that want a directory or an executable.
        root.write("/home/.keep", "");
        root.write("/u/.keep", "");
        root.write("/file", "");
        root.write("/bin/sh", "", 0755);
        root.write("/bin/ksh", "", 0755);
    }
    void TearDown() override {
        home_cache_release();
        shell_cache_release();
    }
    // The list holds untyped pointers, hence the cast. The result is used without a null check, so
    // tests assert the count before they index.
    const home_entry *home(int i) { return static_cast<const home_entry *>(plist_get(home_cache(), i)); }
    const shell_entry *shell(int i) { return static_cast<const shell_entry *>(plist_get(shell_cache(), i)); }
    // A class is a directory holding a definitions file and an executable script; init = false
    // leaves the script out.
    void shell_class(const std::string &name, const std::string &defs, bool init = true) {
        root.write("/usr/lib/mkuser/" + name + "/mkuser.defs", defs);
        if (init)
            root.write("/usr/lib/mkuser/" + name + "/mkuser.init", "", 0755);
    }
    HostRoot root;
};

TEST_F(CreationCaches, HomePathsAreSortedWithTheirModesAndBadLinesKeptInvalid) {
    // The comment and the blank line give no entry and leading blanks are dropped. A line with one
    // ':' is kept as invalid, but one with none, like "/stop here", ends the reading, which leaves
    // seven entries.
    root.write("/usr/lib/mkuser/homepaths", "# comment\n"
                                            "\n"
                                            "   /u:0755:Users' homes\n"
                                            "/home::Ordinary homes\n"
                                            "/missing:0700:Gone\n"
                                            "/file:0700:\n"
                                            "/home2:0799:Bad mode\n"
                                            "/home3:0700\n"
                                            "/aaa:" +
                                                std::string(300, '7') +
                                                ":too long a line\n"
                                                "/stop here\n"
                                                "/after:0700:Never read\n");
    ASSERT_NE(home_cache(), nullptr);
    ASSERT_EQ(plist_count(home_cache()), 7);
    // A mode of -1 means that none was read, not that the entry is bad: /home has an empty mode
    // and is valid, /home2 has an unreadable one and is not. Only the flag tells them apart.
    struct {
        const char *path;
        bool valid;
        int mode;
        const char *description;
    } expected[] = {
        {"/aaa", false, -1, ""},    // cut at 200 characters: no second ':'
        {"/file", false, 0700, ""}, // not a directory
        {"/home", true, -1, "Ordinary homes"},
        {"/home2", false, -1, "Bad mode"}, // the digit 9
        {"/home3", false, -1, ""},         // one ':' only
        {"/missing", false, 0700, "Gone"},
        {"/u", true, 0755, "Users' homes"},
    };
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(expected[i].path);
        EXPECT_EQ(home(i)->path, expected[i].path);
        EXPECT_EQ((home(i)->flags & ENTRY_VALID) != 0, expected[i].valid);
        EXPECT_EQ(home(i)->mode, expected[i].mode);
        EXPECT_EQ(home(i)->description, expected[i].description);
    }
    // The widest path is /missing with 8 characters, so invalid entries count towards the width as
    // well.
    EXPECT_EQ(home_path_width(), 8);
    ASSERT_NE(home_lookup("/home"), nullptr);
    EXPECT_EQ(home_lookup("/home")->description, "Ordinary homes");
    EXPECT_EQ(home_lookup("/after"), nullptr);
    EXPECT_EQ(home_lookup("home"), nullptr);
}

TEST_F(CreationCaches, NoHomePathsFileGivesNoCache) {
    EXPECT_EQ(home_cache(), nullptr);
    // Without a file the width is -1 rather than 0, and a lookup finds nothing.
    EXPECT_EQ(home_path_width(), -1);
    EXPECT_EQ(home_lookup("/home"), nullptr);
}

TEST_F(CreationCaches, ShellClassesFromTheirDefinitions) {
    shell_class("std", "SHELL=/bin/sh\nDESCRIPTION=Standard shell\nHOME=/home\nHOME_MODE=0750\n"
                       "MAIL_MODE=0600\nPROF_MODE=0999\n");
    shell_class("korn", "SHELL=/bin/ksh\nDESCRIPTION=Korn\n");
    shell_class("broken", "SHELL=/bin/none\n");           // the shell does not exist
    shell_class("noinit", "SHELL=/bin/sh\n", false);      // no initialisation script
    shell_class(".hidden", "SHELL=/bin/sh\n");            // not a class name
    shell_class("seventeen-letters", "SHELL=/bin/sh\n");  // too long a name
    root.write("/usr/lib/mkuser/nodefs/mkuser.init", ""); // no definitions
    root.write("/usr/lib/mkuser/homepaths", "/home::\n");

    ASSERT_NE(shell_cache(), nullptr);
    // Seven directories are planted. The class without its shell and the one without its script
    // are kept but invalid; the hidden name, the 17-character name and the one without definitions
    // are left out.
    ASSERT_EQ(plist_count(shell_cache()), 4);
    EXPECT_EQ(shell(0)->name, "broken");
    EXPECT_EQ(shell(1)->name, "korn");
    EXPECT_EQ(shell(2)->name, "noinit");
    EXPECT_EQ(shell(3)->name, "std");
    EXPECT_FALSE(shell(0)->flags & ENTRY_VALID);
    EXPECT_TRUE(shell(1)->flags & ENTRY_VALID);
    EXPECT_FALSE(shell(2)->flags & ENTRY_VALID);
    const shell_entry *std_class = shell_lookup("std");
    ASSERT_NE(std_class, nullptr);
    EXPECT_TRUE(std_class->flags & ENTRY_VALID);
    EXPECT_EQ(std_class->shell, "/bin/sh");
    EXPECT_EQ(std_class->description, "Standard shell");
    EXPECT_EQ(std_class->home, "/home");
    // Modes are read as octal, so the text 0750 equals the octal literal.
    EXPECT_EQ(std_class->home_mode, 0750);
    EXPECT_EQ(std_class->mail_mode, 0600);
    // 0999 is not an octal number. It leaves this one mode unset and the class still valid.
    EXPECT_EQ(std_class->prof_mode, -1);
    // The path is given as the host sees it, without the test's root directory in front.
    EXPECT_EQ(std_class->init, "/usr/lib/mkuser/std/mkuser.init");
    EXPECT_EQ(shell_lookup(".hidden"), nullptr);
    EXPECT_EQ(shell_lookup("nodefs"), nullptr);
}

TEST_F(CreationCaches, HomeAndShellChecksGiveTheFirstProblem) {
    const uid_t nobody = 5000;
    // Opens the top of the tree to everyone, so that a refusal for uid 5000 comes from /locked and
    // not from the root directory itself.
    chmod(root.path().c_str(), 0755);
    root.write("/locked/dir/.keep", "");
    // Only the parent is closed: the check has to notice that the directory cannot be reached,
    // whatever its own mode is.
    chmod((root.path() + "/locked").c_str(), 0700);
    // Each path but /home has one thing wrong with it. A ':' is impossible because it separates
    // the fields of a passwd line.
    struct {
        const char *path;
        int code;
    } homes[] = {
        {"home", HC_ABSOLUTE},   {"/ho:me", HC_IMPOSSIBLE}, {"/none", HC_NODIR},
        {"/file", HC_DIRECTORY}, {"/home", HC_OK},          {"/locked/dir", HC_ACCESS},
    };
    for (const auto &h : homes)
        EXPECT_EQ(home_check(h.path, 0, nobody, nobody), h.code) << h.path;
    EXPECT_EQ(home_check("/locked/dir", 0, -1, nobody), HC_OK); // a user must be given whole
    // Starts zeroed, so the directory test below can hold only if the call filled it in.
    struct stat checked {};
    EXPECT_EQ(home_check("/home", 1, -1, -1, &checked), HC_OK); // writable by this test
    EXPECT_TRUE(S_ISDIR(checked.st_mode));

    struct {
        const char *path;
        int code;
    } shells[] = {
        {"", SC_OK},           {"bin/sh", SC_ABSOLUTE}, {"/bin/s:h", SC_IMPOSSIBLE}, {"/none", SC_NOFILE},
        {"/home", SC_REGULAR}, {"/bin/sh", SC_OK},      {"/file", SC_ACCESS}, // not executable for an
                                                                              // ordinary user
    };
    for (const auto &s : shells)
        EXPECT_EQ(shell_check(s.path, nobody, nobody), s.code) << s.path;
    // Having no shell at all is accepted; there is no path to look at.
    EXPECT_EQ(shell_check(nullptr, nobody, nobody), SC_OK);

    char buf[200];
    EXPECT_EQ(std::string(home_check_text("/none", HC_NODIR, buf, sizeof buf)),
              std::string(mf_kept_text("nodir,homes,wem")) + ": /none");
    // A code that has no text of its own gets the unknown text, still followed by the path.
    EXPECT_EQ(std::string(shell_check_text("/x", 42, buf, sizeof buf)),
              std::string(mf_kept_text("unknown,shell,wem")) + ": /x");
}

} // namespace
