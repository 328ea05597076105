// The main menu's tasks that change configuration files: the system's
// locale entries in /etc/default/lang, a user's locale in the user's shell
// start-up file, a serial line's channel map in /etc/default/mapchan and
// the console keyboard map.  Each menu action returns MR_STAY; the pure
// rewriters below are what the actions write.
#pragma once

#include <optional>
#include <string>

int system_locale(int);
int user_locale(int);
int channel_map(int);
int keyboard_map(int);

// A part of a locale name (language, territory or codeset) that may be
// written into a start-up file or /etc/default/lang: letters, digits and
// "@+_.-" only, and neither "." nor "..".
bool locale_part_ok(const std::string &part);
// A name that stands for one entry of a directory: not empty, no '/', and
// neither "." nor "..".
bool one_component(const std::string &name);
// A serial line's name as the channel map file holds it: letters and
// digits only.
bool line_name_ok(const std::string &name);

// The locale name language_territory.codeset.
std::string locale_name(const std::string &language, const std::string &territory,
                        const std::string &codeset);
struct locale_parts {
    std::string language, territory, codeset;
};
// An entry split at '_', then '.', then a blank.
locale_parts split_locale(const std::string &entry);

// /etc/default/lang with the first line whose value is exactly `entry`
// ("LANG=" then the entry, then the end of the line or a blank) left out,
// or replaced by `replacement` (a whole line, newline included); nothing
// when no line holds the entry.
std::optional<std::string> rewrite_lang_file(const std::string &content, const std::string &entry,
                                             const std::optional<std::string> &replacement);

// How a login shell's start-up file sets LANG.
struct startup_style {
    const char *assignment;  // "LANG=" or "setenv LANG "
    const char *export_line; // "export LANG", or "" when there is none
};
extern const startup_style sh_style;
extern const startup_style csh_style;
// The start-up file with every LANG assignment set to `locale`; an
// assignment and the export line put before a line that starts X when
// none came before it, and at the end when the file has none.
std::string rewrite_startup(const std::string &content, const startup_style &style,
                            const std::string &locale);

// /etc/default/mapchan with the line of `line` set to `table` ("null" is
// written as a blank), appended when the file has none; comments and
// lines that do not begin with a line name stay as they are.
std::string rewrite_mapchan(const std::string &content, const std::string &line, const std::string &table);
