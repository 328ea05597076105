// The menu rows that ask with a two-way switch form which of two actions
// to run.  Each returns MR_STAY.
#pragma once

int system_messages(int); // root's mail or the console messages
int list_directory(int);  // ls, short or long
int compare_entries(int); // compare files or directories
int dos_directory(int);   // DOS directory, short or long
int dos_remove(int);      // remove DOS files or a DOS directory
