/*
 * Joins the form, error and prompt layers for the tasks. Field readers turn a missing form or text
 * into an empty string; the error and prompt helpers fill their numbered texts through one
 * formatter, which substitutes values itself; the operand helpers prefix names before they reach a
 * command line.
 */
#include "menu/task_texts.h"

#include "menu/form_command.h"

#include "shlib/field_checks.h"
#include "shlib/field_choosers.h"
#include "shlib/pick_dialogs.h"
#include "shlib/press_return.h"
#include "shlib/run_screen.h"

#include "framework/errors.h"
#include "framework/form_engine.h"
#include "framework/menu_engine.h"
#include "framework/messages.h"
#include "framework/prompts.h"

#include <cstdio>

std::string text_of(fm_form *form, int field) {
    const char *text = form ? fm_get_text(form, field) : nullptr;
    return text ? text : "";
}

std::string field_text(int field) {
    return text_of(command_form(), field);
}

bool blank(const std::string &text) {
    return is_whitespace(text.c_str());
}

// An empty `choice` means cancelled, so a chooser cannot report a chosen empty string.
int fill_chosen(char *text, const std::string &choice) {
    return fill_field(text, choice.empty() ? PICK_CANCELLED : PICK_CHOSEN, choice);
}

int refuse(int n) {
    err_show_number(-n);
    return 0;
}

int refuse_with(int n, const std::string &value) {
    const char *text = err_text(-n);
    err_show(format_with(text ? text : "", {value}).c_str());
    return 0;
}

std::string format_with(const char *format, const std::vector<std::string> &values) {
    std::string text = format ? format : "";
    // Two values give "ss", so the format must hold exactly two string conversions; the loop's
    // index into `values` relies on this match.
    if (!msg_format_matches(text.c_str(), std::string(values.size(), 's').c_str()))
        return text;
    // Each "%s" in turn (a "%%" stays one '%'): no printf, so a value's own
    // '%' is never read as a conversion.
    std::string out;
    size_t next = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%' || i + 1 >= text.size()) {
            out += text[i];
            continue;
        }
        if (text[i + 1] == '%') {
            out += '%';
        } else {
            // Skips to the 's', so a width as in "%-8s" is dropped and the value goes in whole.
            size_t end = text.find('s', i + 1);
            if (end == std::string::npos)
                break;
            out += values[next++];
            i = end;
            continue;
        }
        ++i;
    }
    return out;
}

void show_prompt_with(int n, const std::vector<std::string> &values) {
    prompt_show(format_with(prompt_text(n), values).c_str());
}

void await_key_and_redraw() {
    // The key must come first: clearing and redrawing would wipe the result before it was read.
    press_return(prompt_text(0));
    prompt_clear();
    refresh_whole_screen();
    menu_draw();
}

std::string as_operand(const std::string &name) {
    if (!name.empty() && (name[0] == '-' || name[0] == '+'))
        return "./" + name;
    return name;
}

std::vector<std::string> as_operands(std::vector<std::string> names) {
    for (std::string &name : names)
        name = as_operand(name);
    return names;
}
