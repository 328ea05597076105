// Where the installed suite keeps its own files, fixed when the build is
// configured: the directories under the install prefix that a program uses
// when the environment names none.
#pragma once

// The framework directory, the default of QVLIB: <prefix>/lib/brenk.
const char *installed_framework_dir();
// The definition directory, the default of TESVAN: <prefix>/lib/tesvan.
const char *installed_definition_dir();
