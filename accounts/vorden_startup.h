// The start-up check of the accounts program that depends on who runs it.
#pragma once

// Unless started with effective uid 0: the invoker must hold the kernel
// privileges chown and execsuid; each missing one is named and then the run
// ends.  The texts are the "startup" messages of `module` (the terminal
// program shares the check under its own word).
void check_kernel_privileges(const char *module = "auth");
