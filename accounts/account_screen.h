// What every screen of the accounts program does when it opens: its pages
// and dialogs come from the form file, checked against the templates of
// its name, and a form that is missing or does not fit ends the run with
// the list of problems.
#pragma once

struct screen;

// Binds the screen's pages to their templates, loads them with the dialogs
// the templates' table names, and puts their values back on a later visit.
void load_account_screen(screen *s);
