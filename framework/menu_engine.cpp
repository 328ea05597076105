// The menu engine (stand-in until menus lands): no menu state exists yet, so
// there is no mode window to write to.
#include "framework/menu_engine.h"

const char *menu_show_mode(const char *) {
    return nullptr;
}
