// The minute alarm.  The handler only marks the tick pending and re-arms, so
// the clock is drawn from the key reader between keys, never from a signal.
// A 60-second interval is timed to a minute boundary so the clock changes
// with the minute: started or restarted by the program, through the
// information line's timing (never within half a minute, with its jitter);
// re-armed in the handler, to the next boundary with async-signal-safe calls
// and a random shift drawn beforehand.
#include "framework/alarm.h"

#include "framework/app_start.h"
#include "framework/info_line.h"

#include <csignal>
#include <ctime>
#include <unistd.h>

namespace {
alarm_fn tick_fn = nullptr;
// Read by the handler as well.
volatile sig_atomic_t interval = 60;
bool started = false;
volatile sig_atomic_t running = 0;
volatile sig_atomic_t tick_pending = 0;

alarm_fn idle_fn = nullptr;
int idle_max = 10;
alarm_fn event_fn = nullptr;
int help_is_busy = 0;
alarm_fn prompt_clear_fn = nullptr;

// The random shift of the next re-arm and its range: drawn outside the
// handler, which only reads them.
volatile sig_atomic_t shift_range = 0;
volatile sig_atomic_t next_shift = 0;

void draw_shift() {
    if (interval != 60)
        return;
    shift_range = info_minute_jitter();
    next_shift = info_random_shift();
}

// Async-signal-safe: clock_gettime and alarm only.  The minute alarm goes to
// the next minute boundary, shifted.
void arm() {
    unsigned secs = static_cast<unsigned>(interval);
    if (interval == 60) {
        timespec ts;
        if (clock_gettime(CLOCK_REALTIME, &ts) == 0)
            secs = static_cast<unsigned>(info_next_tick_delay(int(ts.tv_sec % 60), shift_range, next_shift));
    }
    alarm(secs > 0 ? secs : 1);
}

// Outside the handler.
void start_timer() {
    draw_shift();
    if (interval == 60)
        alarm_minute(60);
    else
        arm();
}

void run_tick() {
    tick_pending = 0;
    draw_shift();
    if (tick_fn)
        tick_fn();
}

void on_alarm(int) {
    tick_pending = 1;
    if (running)
        arm();
}
} // namespace

void alarm_start(alarm_fn tick, int seconds) {
    tick_fn = tick;
    interval = seconds > 0 ? seconds : 60;
    ap_install_handler(SIGALRM, on_alarm);
    started = true;
    running = 1;
    start_timer();
}

int alarm_stop() {
    int was = running;
    if (running) {
        running = 0;
        alarm(0);
    }
    return was;
}

void alarm_restart(int was_running) {
    if (!was_running || !started || running)
        return;
    running = 1;
    start_timer();
}

int alarm_running() {
    return running;
}
int alarm_tick_pending() {
    return tick_pending;
}

int alarm_run_pending() {
    if (!tick_pending)
        return 0;
    run_tick();
    return 1;
}

void alarm_tick_now() {
    run_tick();
}

void alarm_resume() {
    // A tick that fell due while the process was stopped was thrown away,
    // and with it the handler's re-arm.
    if (!running)
        return;
    draw_shift();
    arm();
}

void alarm_clear_pending() {
    tick_pending = 0;
}

void set_idle_handler(alarm_fn idle, int limit) {
    idle_fn = idle;
    idle_max = limit > 0 ? limit : 10;
}
alarm_fn idle_handler() {
    return idle_fn;
}
int idle_limit() {
    return idle_max;
}

void set_event_handler(alarm_fn handler) {
    event_fn = handler;
}
alarm_fn event_handler() {
    return event_fn;
}

void set_help_busy(int busy) {
    help_is_busy = busy;
}
int help_busy() {
    return help_is_busy;
}

void set_prompt_pending(alarm_fn clear) {
    prompt_clear_fn = clear;
}
int prompt_pending() {
    return prompt_clear_fn != nullptr;
}
void prompt_clear_pending() {
    alarm_fn f = prompt_clear_fn;
    prompt_clear_fn = nullptr;
    if (f)
        f();
}
