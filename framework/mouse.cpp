// Mouse and event-queue input (first form: no event queue on this host, so the
// mouse never starts; pause and resume have nothing to switch yet).
#include "framework/mouse.h"

#include "framework/term_input.h"

fw_event key_event;
int mouse_row = 0, mouse_col = 0;

namespace {
bool paused = false;
}

int ap_mouseinit() {
    ap_input_error = 1;
    return 0;
}
void ap_mouseoff() {}
void ap_input_pause() { paused = true; }
void ap_input_resume() { paused = false; }
int ap_input_paused() { return paused; }
