// The main menu's action table: the actions of ".sysmenu" by number.
#pragma once

#include "framework/menu_file.h"

// Rows 0 to 72, then the null entry that ends every action table.
inline constexpr int MAIN_MENU_ACTION_COUNT = 73;
extern menu_action main_menu_actions[MAIN_MENU_ACTION_COUNT + 1];
