// The user screens of the accounts program: examine an account and change
// one aspect of it, create an account, retire one.  Each is a menu action
// (the menu's argument is not used) and keeps the menu where it is.
#pragma once

int fnUE(int = 0);
int fnUC(int = 0);
int fnUR(int = 0);
