// The main of every program built on the security layer; alone in its file
// so that a program (or a test) that has its own main never pulls it in.
#include "seclayer/startup.h"

int main(int argc, char **argv) {
    security_main(argc, argv);
}
