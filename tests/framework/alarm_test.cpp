// The minute alarm's stop and restart: a restart re-arms only an alarm that
// was running, and never one that was not started (the security programs
// never start it, so SIGALRM must not start ticking behind their back).
#include "framework/alarm.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <ctime>
#include <set>

namespace {
int ticks = 0;
void count_tick() {
    ++ticks;
}
} // namespace

// One test: the first part needs an alarm never started in the process.
TEST(MinuteAlarm, RestartResumeAndEveryReArm) {
    // Not started yet: stopping reports "not running", restarting arms nothing.
    EXPECT_EQ(alarm_stop(), 0);
    alarm_restart(1);
    EXPECT_EQ(alarm(0), 0u);
    EXPECT_EQ(alarm_running(), 0);

    alarm_start(count_tick, 100);
    EXPECT_EQ(alarm_running(), 1);
    EXPECT_EQ(alarm_stop(), 1);
    EXPECT_EQ(alarm(0), 0u) << "stopping disarms";
    alarm_restart(0);
    EXPECT_EQ(alarm(0), 0u) << "it was not running when stopped";
    alarm_restart(1);
    EXPECT_GT(alarm(0), 90u);
    alarm_stop();

    // The tick runs only from the reader, once per pending tick.
    ticks = 0;
    EXPECT_EQ(alarm_run_pending(), 0);
    alarm_start(count_tick, 1);
    raise(SIGALRM);
    EXPECT_EQ(alarm_tick_pending(), 1);
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(alarm_run_pending(), 1);
    EXPECT_EQ(alarm_run_pending(), 0);
    EXPECT_EQ(ticks, 1);
    alarm_stop();

    // After a suspension only a running alarm is re-armed.
    alarm_start(count_tick, 100);
    alarm(0); // the tick that fell due while stopped was thrown away
    alarm_resume();
    EXPECT_GT(alarm(0), 90u);
    alarm_stop();
    alarm_resume();
    EXPECT_EQ(alarm(0), 0u);

    // Every re-arm of the minute alarm falls near a minute boundary, with a
    // shift of its own (within +-2 seconds without message strings).
    alarm_start(count_tick, 60);
    std::set<int> offsets;
    for (int i = 0; i < 40; ++i) {
        raise(SIGALRM); // the handler re-arms
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        unsigned left = alarm(0);
        alarm_run_pending(); // the reader's tick draws the next shift
        int lands = int((now.tv_sec + left) % 60);
        int offset = lands > 30 ? lands - 60 : lands;
        // One second more either way: the clock may turn between the
        // handler's reading and this one.
        EXPECT_LE(std::abs(offset), 3) << "lands on second " << lands;
        offsets.insert(offset);
    }
    EXPECT_GT(offsets.size(), 1u) << "every re-arm had the same shift";
    alarm_stop();
}

TEST(PromptPending, TheClearRunsOnce) {
    static int clears = 0;
    set_prompt_pending([] { ++clears; });
    EXPECT_EQ(prompt_pending(), 1);
    prompt_clear_pending();
    prompt_clear_pending();
    EXPECT_EQ(clears, 1);
    EXPECT_EQ(prompt_pending(), 0);
}
