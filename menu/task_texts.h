// What the system and file tasks read and say: their fields, a numbered
// error (with the value it refused), a numbered prompt filled in with
// names, the pause after a result, and the one rule that keeps a file's
// name from reading as an option of the command it is handed to.
#pragma once

#include "framework/form_file.h"

#include <string>
#include <vector>

// A field's text ("" outside the form); the same of the running command's
// form; blank text.
std::string text_of(fm_form *form, int field);
std::string field_text(int field);
bool blank(const std::string &text);
// A chooser's result into its field: `choice`, or an empty field and the
// cancel key when nothing was chosen.
int fill_chosen(char *text, const std::string &choice);

// Shows error `n` and answers 0, so a check can `return refuse(n);`.
int refuse(int n);
// Error `n` formatted with `value`; a text whose conversions do not fit one
// string is shown as it is.
int refuse_with(int n, const std::string &value);

// `format` filled in with `values` ("%s" each, in order); a format whose
// conversions do not match is given back as it is.
std::string format_with(const char *format, const std::vector<std::string> &values);
// Prompt `n` formatted so, shown in the prompt line.
void show_prompt_with(int n, const std::vector<std::string> &values);

// A result that stays until a key: prompt 0 awaited, the prompt line
// cleared, the screen and the menu line drawn again.
void await_key_and_redraw();

// `name` as a command operand: "./name" when it begins with '-' or '+'
// (the same file, never an option or an editor command).
std::string as_operand(const std::string &name);
std::vector<std::string> as_operands(std::vector<std::string> names);
