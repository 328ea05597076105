// The clean-up hook the framework's shut-down calls first: the accounts and
// terminal programs hold nothing that needs it.
#include "framework/app_start.h"

void app_cleanup() {}
