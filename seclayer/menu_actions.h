// The two constant menu actions every security program puts at the end of
// its handler table: back one level, and leave the program.
#pragma once

int menu_up(int key);
int menu_leave(int key);
