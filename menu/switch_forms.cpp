// Each switch form's title is a prompt of its own.
#include "menu/switch_forms.h"

#include "menu/dos_tasks.h"
#include "menu/file_tasks.h"
#include "menu/fixed_commands.h"

#include "shlib/standard_forms.h"

#include "framework/menu_engine.h"
#include "framework/prompts.h"

namespace {

// Hands both actions to the form in the order given, so swapping them swaps what the two choices
// do. The menu stays where it is whatever the user picks.
int ask(const char *form, int title_prompt, menu_action first, menu_action second) {
    disp_switch_form(form, prompt_text(title_prompt), first, second);
    return MR_STAY;
}

} // namespace

// The first choice reads root's mail, the second shows the console messages.
int system_messages(int) {
    return ask("((sysmsgssw", 45, read_root_mail, show_console_messages);
}

int list_directory(int) {
    return ask("((listselect", 154, list_directory_short, list_directory_long);
}

int compare_entries(int) {
    return ask("((filecmpsw", 36, compare_files, compare_directories);
}

int dos_directory(int) {
    return ask("((doslistsw", 37, dos_list_short, dos_list_long);
}

int dos_remove(int) {
    return ask("((dosdelsw", 38, dos_remove_files, dos_remove_directory);
}
