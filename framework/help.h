// The help system's key (stand-in until the help system lands: only the
// help key's entry point, showing that no help file is attached).
#pragma once

// The help key, called by the key reader's hot-key filter.
void hp_show();
