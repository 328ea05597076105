// The help system's key (stand-in until the help system lands: only the
// help key's entry point, showing that no help file is attached).
#pragma once

// The help key, called by the key reader's hot-key filter.
void hp_show();

// The topic stack (stand-in until help lands): up to 100 topics; entries above
// the depth are kept as the forward history.
// Pushes a topic (1 or more) when the depth is below 100; returns the depth
// before the push, or -1 when nothing was pushed.
int hp_push_topic(int topic);
// The top topic, taken off the stack; -1 when it is empty.
int hp_pop_topic();
// Lowers the depth to `depth`; nothing for -1 or a larger value.
void hp_set_depth(int depth);
// The number of topics on the stack.
int hp_depth();
// The top topic, or the default topic (0 without a help file) when empty.
int hp_current_topic();
// Empties the stack.
void hp_clear();
