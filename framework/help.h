// The help system's key (stand-in until the help system lands: only the
// help key's entry point, showing that no help file is attached).
#pragma once

// The help key, called by the key reader's hot-key filter.
void hp_show();

// The topic stack (stand-in until help lands: no help file bounds the topic
// numbers, so every topic from 1 up is pushed while the depth is below 100).
// Pushes `topic`; the depth before the push, or -1 when refused.
int hp_push_topic(int topic);
// The top topic, taken off; -1 when the stack is empty.
int hp_pop_topic();
// Lowers the depth to `depth` (nothing for -1 or a larger value).
void hp_set_depth(int depth);
int hp_depth();
// The top topic (0 when the stack is empty and no default is known).
int hp_current_topic();
