// The minute alarm's stop and restart: a restart re-arms only an alarm that
// was running, and never one that was not started (the security programs
// never start it, so SIGALRM must not start ticking behind their back).
#include "framework/alarm.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {
int ticks = 0;
void count_tick() {
    ++ticks;
}
} // namespace

TEST(MinuteAlarm, RestartArmsOnlyWhatWasRunning) {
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
