// Screens over a System Defaults entry that may lack some of its values show
// the value they assume in place of each missing one, marked changed so that
// confirming stores it, and say so on the message line while they run.
#pragma once

struct fm_form;
struct screen;

// Shows the stored text, or the assumed one marked changed; true for the
// assumed one.
bool show_stored_or_assumed(fm_form *form, int field, bool stored, const char *text, const char *assumed);

// Runs the screen; when `assumed`, `notice` stands on the message line
// meanwhile.
int present_with_assumed(screen *scr, bool assumed, const char *notice);
