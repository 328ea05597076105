// Least form of the spelling checker: the coprocess, the suggestion pop-up
// and the word list come with the full checker.  Until then every check is
// "unavailable", which the line editor answers with a beep.
#include "framework/spelling.h"

// stand-in until spelling lands
int spell_word_at_cursor(el_state *) {
    return 0;
}

// stand-in until spelling lands
int spell_busy() {
    return 0;
}
