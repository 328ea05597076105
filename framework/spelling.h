// The spelling checker reached by key 284 of the line editor.  Only the least
// form is here: no spelling program is installed with the suite, so the key
// reports "unavailable" and the editor beeps.
#pragma once

struct el_state;

// stand-in until spelling lands
// Checks the word at the editor's cursor; 0 when the spelling program is
// unavailable (the editor then beeps), else 1.
int spell_word_at_cursor(el_state *editor);

// stand-in until spelling lands
// 1 while a spelling check runs (key 284 is refused inside it).
int spell_busy();
