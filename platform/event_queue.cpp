// The event queue on this host: there is no event device, so the queue
// cannot be initialised and every operation reports that it is not open.
#include "platform/event_queue.h"

#include <cerrno>

int ev_init() {
    errno = ENODEV;
    return -1;
}
int ev_open(int *) {
    errno = ENODEV;
    return -1;
}
int ev_count() {
    return -1;
}
int ev_read(ev_event *) {
    return -1;
}
int ev_block() {
    return -1;
}
int ev_suspend() {
    return -1;
}
int ev_resume() {
    return -1;
}
int ev_close() {
    return -1;
}
