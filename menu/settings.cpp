/*
 * Settles which editor, mail and print commands and which application list the menu uses.
 * resolve_settings makes the choice from a settings_source, so it touches neither the environment
 * nor the disk itself; process_settings_source supplies the real ones. The result is kept in one
 * file-wide object, which is empty until set_main_settings is called, so that call must come
 * before a task reads main_settings.
 */
#include "menu/settings.h"

#include "shlib/field_checks.h"

#include "platform/exec_path.h"
#include "platform/sys_path.h"
#include "platform/user_db.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace {

menu_settings current;

// The variable's value when it is set and not blank.
std::optional<std::string> non_blank(const settings_source &source, const char *name) {
    const char *value = source.env(name);
    if (!value || is_whitespace(value))
        return std::nullopt;
    return std::string(value);
}

} // namespace

std::string resolve_settings(const std::string &def_dir, const settings_source &source, menu_settings &out) {
    out = {};
    out.def_dir = def_dir;

    struct choice {
        const char *variable;
        std::string *setting;
        std::string fallback_file; // used when it is an executable file
        const char *last_resort;
    };
    // An empty fallback file skips the executable test, so printing goes straight from the
    // variable to "lp".
    const choice commands[] = {
        {"WQ_EDITOR", &out.editor, "/usr/bin/zelto", "vi"},
        {"WQ_MAIL", &out.mail, def_dir + "/email", "mail"},
        {"WQ_PRINT", &out.print, "", "lp"},
    };
    for (const choice &c : commands) {
        if (auto value = non_blank(source, c.variable)) {
            // A value of 255 characters is still taken; one of 256 ends the call with the
            // variable's name.
            if (value->size() > SETTING_MAX)
                return c.variable;
            *c.setting = *value;
        } else if (!c.fallback_file.empty() && source.executable(c.fallback_file)) {
            *c.setting = c.fallback_file;
        } else {
            *c.setting = c.last_resort;
        }
    }

    auto apps = non_blank(source, "WQ_USERAPPS");
    // A relative path is ignored as if the variable were unset.
    if (apps && (*apps)[0] == '/') {
        if (apps->size() > SETTING_MAX)
            return "WQ_USERAPPS";
        out.user_apps = *apps;
    } else {
        // The password entry wins over HOME. A home of "/home/ann/" loses its last slash and gives
        // "/home/ann/.tesvanmenu".
        std::string home;
        if (source.passwd_home)
            home = *source.passwd_home;
        else if (const char *env_home = source.env("HOME"))
            home = env_home;
        // An empty home puts the list directly under "/".
        if (!home.empty() && home.back() == '/')
            home.pop_back();
        out.user_apps = home + "/.tesvanmenu";
        if (out.user_apps.size() > SETTING_MAX)
            return "HOME";
    }
    return "";
}

settings_source process_settings_source() {
    settings_source source;
    source.env = [](const char *name) { return static_cast<const char *>(std::getenv(name)); };
    source.executable = [](const std::string &path) {
        // The test and the stat both use the translated path, and AT_EACCESS checks the effective
        // ids instead of the real ones.
        std::string real = exec_path(path);
        struct stat st;
        return stat(real.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
               faccessat(AT_FDCWD, real.c_str(), X_OK, AT_EACCESS) == 0;
    };
    if (auto pw = pw_by_uid(getuid()))
        source.passwd_home = sys_path(pw->home);
    return source;
}

const menu_settings &main_settings() {
    return current;
}

void set_main_settings(const menu_settings &settings) {
    current = settings;
}
