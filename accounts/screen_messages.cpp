#include "accounts/screen_messages.h"

#include "accounts/control_rules.h"
#include "seclayer/layer_messages.h"

module_table::module_table(std::initializer_list<const char *> message_routines)
    : message_routines_(message_routines) {}

void module_table::load() {
    if (!rows_.empty())
        return;
    // The keys take the module word in force at the first use: the program
    // has set it by then.
    keys_.reserve(message_routines_.size());
    rows_.reserve(message_routines_.size());
    for (const char *message_routine : message_routines_) {
        keys_.push_back(std::string(message_routine) + "," + control_module_word());
        rows_.push_back(mftab{keys_.back().c_str()});
    }
    mftab_load(rows_.data(), static_cast<int>(rows_.size()));
}

const char *module_table::text(int row) {
    load();
    return mftab_text(rows_.at(static_cast<size_t>(row)));
}

int refuse_field(const char *text) {
    show_message(MSG_BEEP, "%s", text);
    return 0;
}
