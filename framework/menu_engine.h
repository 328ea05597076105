// The menu engine (stand-in until menus lands: only the mode-window text of
// the current menu state, which the error box sets).
#pragma once

// Shows `text` in the current state's mode window and returns the previous
// text; null (and nothing shown) without a current state.
const char *menu_show_mode(const char *text);
