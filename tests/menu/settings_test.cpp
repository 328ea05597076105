// The main menu's settings from the environment: which value wins, what
// counts as unset, and the values refused as too long.
#include "menu/settings.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace {

// A host made of plain data, so that no test depends on the real environment, files or password
// entry. A test fills in the members and hands source() to resolve_settings; the entry for the
// home is present unless a test replaces it.
struct fake_host {
    std::map<std::string, std::string> env;
    std::set<std::string> executables;
    std::optional<std::string> passwd_home = std::string("/host/home/ann");

    // The two callbacks hold a pointer to this host, so it must outlive the returned source, and
    // they see later changes to the maps. The home is copied when the source is made.
    settings_source source() const {
        settings_source s;
        s.env = [this](const char *name) -> const char * {
            auto it = env.find(name);
            // Null stands for an unset variable, while a variable set to nothing gives an empty
            // string, so tests can tell the two apart. The pointer is into the map and lasts only
            // until that entry changes.
            return it == env.end() ? nullptr : it->second.c_str();
        };
        s.executable = [this](const std::string &path) { return executables.count(path) > 0; };
        s.passwd_home = passwd_home;
        return s;
    }
};

// An empty result from resolve_settings means success; otherwise it is the name of the refused
// setting. Tests that expect a refusal therefore call resolve_settings directly.
menu_settings resolve(const fake_host &host) {
    menu_settings out;
    EXPECT_EQ(resolve_settings("/defs", host.source(), out), "");
    return out;
}

TEST(MenuSettings, CommandsComeFromTheEnvironmentThenTheHostThenTheDefault) {
    struct row {
        const char *what;
        std::map<std::string, std::string> env;
        std::set<std::string> executables;
        const char *editor, *mail, *print;
    };
    // The second row offers both fallback programs as well, to show that a set value beats them.
    // The mail fallback is looked for in the definition directory given to the call, and the last
    // row shows that neither program changes the print command.
    const row rows[] = {
        {"nothing set", {}, {}, "vi", "mail", "lp"},
        {"set values win",
         {{"WQ_EDITOR", "emacs -nw"}, {"WQ_MAIL", "mutt"}, {"WQ_PRINT", "lpr -P x"}},
         {"/usr/bin/zelto", "/defs/email"},
         "emacs -nw",
         "mutt",
         "lpr -P x"},
        {"blank counts as unset",
         {{"WQ_EDITOR", "  \t "}, {"WQ_MAIL", ""}, {"WQ_PRINT", " "}},
         {},
         "vi",
         "mail",
         "lp"},
        {"executable fallbacks",
         {},
         {"/usr/bin/zelto", "/defs/email"},
         "/usr/bin/zelto",
         "/defs/email",
         "lp"},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        // A new host for each row keeps one row's variables out of the next.
        fake_host host;
        host.env = r.env;
        host.executables = r.executables;
        menu_settings s = resolve(host);
        EXPECT_EQ(s.def_dir, "/defs");
        EXPECT_EQ(s.editor, r.editor);
        EXPECT_EQ(s.mail, r.mail);
        EXPECT_EQ(s.print, r.print);
    }
}

// An absolute value is taken as it is. Otherwise the list is .tesvanmenu under the password
// entry's home, then under HOME, then under the root directory; the relative and blank rows set
// HOME too, to show that the password entry goes first.
TEST(MenuSettings, UserApplicationListIsAbsoluteOrInTheHome) {
    struct row {
        const char *what;
        const char *userapps; // null: unset
        std::optional<std::string> passwd_home;
        const char *home_env;
        const char *expected;
    };
    // The home "/h/ann/" ends in a slash and the result still has a single one before the file
    // name.
    const row rows[] = {
        {"absolute value", "/srv/apps", "/h/ann", "/env", "/srv/apps"},
        {"relative value ignored", "rel/apps", "/h/ann", "/env", "/h/ann/.tesvanmenu"},
        {"blank value ignored", "   ", "/h/ann/", "/env", "/h/ann/.tesvanmenu"},
        {"no password entry: HOME", nullptr, std::nullopt, "/env", "/env/.tesvanmenu"},
        {"neither: under /", nullptr, std::nullopt, nullptr, "/.tesvanmenu"},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        fake_host host;
        if (r.userapps)
            host.env["WQ_USERAPPS"] = r.userapps;
        if (r.home_env)
            host.env["HOME"] = r.home_env;
        // Assigned even when empty, because the host starts with a home of its own and the last
        // two rows need a host without one.
        host.passwd_home = r.passwd_home;
        EXPECT_EQ(resolve(host).user_apps, r.expected);
    }
}

// A cut value would name another command or file: it is refused by name.
TEST(MenuSettings, ValuesLongerThanASettingHoldsAreRefused) {
    // The limit itself is still accepted and one character more is refused, which pins the
    // boundary from both sides.
    std::string longest(SETTING_MAX, 'x'), too_long(SETTING_MAX + 1, 'x');
    for (const char *variable : {"WQ_EDITOR", "WQ_MAIL", "WQ_PRINT"}) {
        fake_host host;
        host.env[variable] = longest;
        menu_settings out;
        EXPECT_EQ(resolve_settings("/defs", host.source(), out), "") << variable;
        host.env[variable] = too_long;
        EXPECT_EQ(resolve_settings("/defs", host.source(), out), variable);
    }
    fake_host host;
    // The slash is needed: a relative value would be ignored, and its length would then not be
    // what is tested.
    host.env["WQ_USERAPPS"] = "/" + too_long;
    menu_settings out;
    EXPECT_EQ(resolve_settings("/defs", host.source(), out), "WQ_USERAPPS");
    // With the variable gone the home decides the path. A home that is too long is reported as
    // HOME even though it came from the password entry.
    host.env.erase("WQ_USERAPPS");
    host.passwd_home = "/" + too_long;
    EXPECT_EQ(resolve_settings("/defs", host.source(), out), "HOME");
}

} // namespace
