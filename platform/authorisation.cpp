#include "platform/authorisation.h"

int authorized_user(const char *) {
    return 0;
}
