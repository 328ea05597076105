/*
 * Gives the menu engine a fixed result code, whatever the key.
 */
#include "seclayer/menu_actions.h"

#include "framework/menu_engine.h"

int menu_up(int) {
    return MR_BACK;
}

int menu_leave(int) {
    return MR_LEAVE_ALL;
}
