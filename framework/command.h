// Command running and the shell escape: the least form the menu engine needs.
// stand-in until command lands
#pragma once

struct menu_state;

// The "!" shell escape from a menu; returns the key that ended it.
int shell_escape(menu_state *state);
