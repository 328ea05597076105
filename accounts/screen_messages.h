// What the terminal, device-assignment, defaults and report screens share
// of their texts: a screen's message table, whose keys take the module word
// of set_control_module and which is loaded on the screen's first use, and
// the way a field check refuses with a message.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "seclayer/msgfile.h"

class module_table {
  public:
    // Keys without their module word: "title,terminal".
    module_table(std::initializer_list<const char *> message_routines);
    // Loads the table when it is not yet loaded.
    void load();
    // The text of row `row` (loading the table first).
    const char *text(int row);

  private:
    std::vector<const char *> message_routines_;
    std::vector<std::string> keys_;
    std::vector<mftab> rows_;
};

// Shows the text on the error line and refuses the field (0).
int refuse_field(const char *text);
