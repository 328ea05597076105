// The minute alarm and the call-backs the key reader runs between keys: the
// clock tick, the idle call-back, the platform-event call-back, and the flags
// the help system and the prompt line leave for the reader.  The SIGALRM
// handler only marks a tick pending and re-arms; the tick runs in the reader.
#pragma once

typedef void (*alarm_fn)();

// Installs the SIGALRM handler and starts the alarm: `tick` runs from the key
// reader every `seconds` (60: at each minute boundary).  Until the first call
// SIGALRM keeps the start-up's fatal meaning.
void alarm_start(alarm_fn tick, int seconds);
// Stops the alarm; returns 1 when it was running.
int alarm_stop();
// Re-arms the alarm when `was_running` (what alarm_stop returned) and the
// alarm was ever started.
void alarm_restart(int was_running);
// 1 while the alarm runs.
int alarm_running();
// After the process was stopped and continued: a running alarm is re-armed
// (the minute alarm for the next minute boundary).
void alarm_resume();
// Runs the tick call-back when a tick is pending; 1 when it ran.
int alarm_run_pending();
// 1 when a tick is pending.
int alarm_tick_pending();
// Runs the tick call-back now (after an idle spell).
void alarm_tick_now();
// Forgets a pending tick (the clock has gone idle).
void alarm_clear_pending();

// The idle call-back: called by the reader after `limit` alarm ticks without
// a key (the clock shows that the program is idle).  Null switches it off.
void set_idle_handler(alarm_fn idle, int limit);
alarm_fn idle_handler();
int idle_limit();

// The platform-event call-back: runs for code 506; while one is set the key
// reader consumes 506.
void set_event_handler(alarm_fn handler);
alarm_fn event_handler();

// Set by the help system while it reads keys of its own: the help key then
// reaches the caller instead of opening help again.
void set_help_busy(int busy);
int help_busy();

// Set by the prompt line when its text is to go at the next key: the reader
// calls `clear` once before it hands over that key.
void set_prompt_pending(alarm_fn clear);
int prompt_pending();
// Calls and forgets the pending clear (nothing when none).
void prompt_clear_pending();
