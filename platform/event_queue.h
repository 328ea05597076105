// The platform's event queue (keyboard and pointer events from the event
// device).  This host has none: ev_init fails, and the framework reads the
// keyboard through the terminal instead.
#pragma once

// Device mask the framework asks for: keyboard, relative and absolute pointer.
constexpr int ev_mask_framework = 22;

enum ev_type { EV_KEY = 1, EV_BUTTON = 2, EV_REL = 4, EV_ABS = 8 };

// One queued event.
struct ev_event {
    int type = 0;
    long time = 0; // milliseconds
    unsigned char bytes[16] = {};
    int count = 0;      // key bytes (EV_KEY)
    int buttons = 0;    // button state (EV_BUTTON)
    int dx = 0, dy = 0; // relative movement (EV_REL)
    int x = 0, y = 0;   // absolute position (EV_ABS)
};

// 0 ready, -1 when there is no event queue (errno ENODEV).
int ev_init();
// Opens the queue for the devices in `mask`; returns the mask granted, or -1.
int ev_open(int *mask);
// Number of queued events (-1 when not open).
int ev_count();
// Takes the next event; 0 done, -1 none or not open.
int ev_read(ev_event *ev);
// Waits until an event is queued; -1 when not open or interrupted.
int ev_block();
int ev_suspend();
int ev_resume();
int ev_close();
