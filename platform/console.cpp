// Console attribute requests: not available on this platform.  Each answers
// the way the host's driver answers for a descriptor that is not its
// console, so callers need no platform test of their own.
#include "platform/console.h"

#include <cerrno>

int console_display_type(int) {
    errno = ENOTTY;
    return -1;
}

int console_adapter(int) {
    errno = ENOTTY;
    return -1;
}

int console_get_attributes(int, console_attr_record *) {
    errno = ENOTTY;
    return -1;
}
