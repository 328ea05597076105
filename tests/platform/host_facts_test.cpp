// Defaults files, the sample host's facts, the starting ids and the quiet
// zone.
#include "platform/defaults_file.h"
#include "platform/host_facts.h"
#include "platform/process_ids.h"
#include "platform/quiet_zone.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/platform/host_root.h"

namespace {

TEST(DefRead, FirstLineStartingWithThePrefixInColumnZero) {
    HostRoot root;
    // The near misses come first: an indented HOME and a lower-case one. Of the two exact matches
    // the earlier, /u, must win.
    root.write("/etc/default/vorden",
               " HOME=/indented\nhome=/lower\nHOME=/u\nHOME=/second\nSHELL=\nLAST=no newline");
    ASSERT_EQ(defopen("/etc/default/vorden"), 0);
    struct {
        const char *prefix, *want;
    } cases[] = {
        {"HOME=", "/u"}, {"SHELL=", ""}, {"LAST=", "no newline"}, {"MISSING=", nullptr}, {"HOME", "=/u"}};
    // The prefix is compared as plain text, so "HOME" without its equals sign gives "=/u". An
    // empty value gives an empty string, while a missing key gives a null pointer.
    for (auto &c : cases) {
        const char *got = defread(c.prefix);
        if (c.want == nullptr)
            EXPECT_EQ(got, nullptr) << c.prefix;
        else
            EXPECT_STREQ(got, c.want) << c.prefix;
    }
    EXPECT_EQ(defopen(nullptr), 0);
    EXPECT_EQ(defread("HOME="), nullptr) << "closed";
    // A failed open leaves no file open, so the read after it finds nothing.
    EXPECT_EQ(defopen("/etc/default/missing"), -1);
    EXPECT_EQ(defread("HOME="), nullptr);
}

TEST(HostFacts, SampleHostRunLevelAndNodeNameComeFromTheSettings) {
    HostRoot root;
    EXPECT_EQ(pf_run_level(), -1);
    root.write("/var/platform/settings", "[platform]\nrunlevel=2\nnodename=samplehost\n");
    // The run level is the character '2', not the number 2; -1 means that none is known.
    EXPECT_EQ(pf_run_level(), '2');
    EXPECT_STREQ(pf_node_name(), "sampleho") << "at most 8 characters";
}

TEST(HostKill, SampleHostOnlyProbesAndLogs) {
    HostRoot root;
    root.write("/var/platform/commands.log", "");
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child sleeps until a signal comes, and a real SIGTERM would end it.
        pause();
        _exit(0);
    }
    EXPECT_EQ(host_kill(child, SIGTERM), 0);
    EXPECT_NE(
        root.read("/var/platform/commands.log").find("\tcmd=kill\targ=-15\targ=" + std::to_string(child)),
        std::string::npos)
        << root.read("/var/platform/commands.log");
    // With WNOHANG, 0 means that the child exists and has not ended.
    EXPECT_EQ(waitpid(child, nullptr, WNOHANG), 0) << "the process was not signalled";
    kill(child, SIGKILL);
    // The child must be reaped before the next probe: as a zombie it would still hold its pid, and
    // the probe would not give ESRCH.
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    errno = 0;
    EXPECT_EQ(host_kill(child, SIGTERM), -1);
    EXPECT_EQ(errno, ESRCH);
}

TEST(ProcessIds, CommandNameAndStartingIds) {
    char arg0[] = "/usr/lib/tesvan/quoril";
    char *argv[] = {arg0, nullptr};
    set_auth_parameters(1, argv);
    // The name is the part of argv[0] after the last slash.
    EXPECT_STREQ(command_name(), "quoril");
    EXPECT_EQ(starting_ruid(), getuid());
    EXPECT_EQ(starting_egid(), getegid());
}

volatile sig_atomic_t terms = 0;
void count_term(int) {
    terms = terms + 1;
}

TEST(QuietZone, SignalsWaitForTheOutermostExit) {
    struct sigaction sa {
    }, old{};
    sa.sa_handler = count_term;
    sigemptyset(&sa.sa_mask);
    ASSERT_EQ(sigaction(SIGTERM, &sa, &old), 0);
    terms = 0;
    // Zones nest: the signal raised at depth two stays pending through the first exit and is
    // delivered by the second.
    enter_quiet_zone();
    enter_quiet_zone();
    raise(SIGTERM);
    exit_quiet_zone();
    EXPECT_EQ(terms, 0) << "still inside the outer zone";
    exit_quiet_zone();
    EXPECT_EQ(terms, 1);
    exit_quiet_zone(); // one exit too many changes nothing
    // If the extra exit had upset the depth count, this signal might be held back and terms would
    // stay at 1.
    raise(SIGTERM);
    EXPECT_EQ(terms, 2);
    sigaction(SIGTERM, &old, nullptr);
}

} // namespace
