// The output sub-form every report runs through: it asks where the report
// goes (the screen through a pager, a printer, or a file) and the page size,
// and runs the report command accordingly.
#pragma once

// Runs `path` with `argv` (argv[0] its base name) through the sub-form;
// `displayv` is what the status line shows as the command (null: argv).
// `flags` are the runner's flags.  Returns present_form's result.
int fnoutput(int flags, const char *path, const char *const *argv, const char *const *displayv);
