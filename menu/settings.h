// The main menu's settings: the definition directory, the editor, mail and
// print commands and the user's application list, chosen once at start from
// the environment and read by every task.  (The form file is the common
// library's, shlib/program_dirs.h.)
#pragma once

#include <functional>
#include <optional>
#include <string>

// The longest value a setting holds; a longer environment value is refused
// rather than cut, since a cut command or path would name another one.
inline constexpr std::size_t SETTING_MAX = 255;

struct menu_settings {
    std::string def_dir;   // the definition directory
    std::string editor;    // program and leading arguments, split at blanks
    std::string mail;      // the same
    std::string print;     // the same
    std::string user_apps; // the user's application list, an absolute path
};

// What the settings are chosen from: the environment, the test for an
// executable regular file, and the home directory of the real user's
// password entry (already a path of this machine), when there is one.
struct settings_source {
    std::function<const char *(const char *)> env;
    std::function<bool(const std::string &)> executable;
    std::optional<std::string> passwd_home;
};

// The settings for the definition directory `def_dir`, in the order that
// lets each depend on those before it.  An empty result, or the name of the
// variable whose value is longer than SETTING_MAX (`out` is then incomplete).
std::string resolve_settings(const std::string &def_dir, const settings_source &source, menu_settings &out);

// The process's own source: getenv, an executable regular file for the
// effective ids (a machine path as it is, a host command re-rooted), and
// the home of the host's password entry for the real user id, re-rooted.
settings_source process_settings_source();

// The settings in use, set once by main.
const menu_settings &main_settings();
void set_main_settings(const menu_settings &settings);
