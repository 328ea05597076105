/*
 * Prints password expiry, login and terminal reports from the protected databases. Each entry
 * point matches its code together with the argument count, builds a selection that holds both a
 * name test and the wording for the title, and gathers sorted lines from one database walk
 * filtered by that test. A common step then checks the names given and hands title and lines to
 * the reporter. Account lines fall back to the system defaults, while terminal lines use the
 * entry's own values only.
 */
#include "platform/account_reports.h"

#include "platform/protected_password.h"
#include "platform/substitute.h"
#include "platform/sys_path.h"
#include "platform/terminal_control.h"
#include "platform/user_db.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace {

// Which entries a report covers, by name.
struct selection {
    // Built from lambdas that capture by value, so a selection outlives the arguments it was made
    // from.
    std::function<bool(const std::string &)> covers;
    std::string words; // "every account", "terminals tty01 to tty1a" …
};

selection everything(const char *what) {
    return {[](const std::string &) { return true; }, std::string("every ") + what};
}
selection one(const char *what, const std::string &name) {
    return {[name](const std::string &n) { return n == name; }, std::string(what) + " " + name};
}
// Both ends count, and the comparison is by characters, not numbers: tty01 to tty1a covers tty02
// and tty10 but not tty2. A reversed range covers nothing.
selection range(const char *what, const std::string &from, const std::string &to) {
    return {[from, to](const std::string &n) { return n >= from && n <= to; },
            std::string(what) + " " + from + " to " + to};
}
// Joins the members listed in the group entry with the accounts whose primary group it is. An
// unknown group covers nobody; a name found both ways does no harm, as the list is only searched.
selection members_of(const std::string &group) {
    auto g = gr_by_name(group);
    std::vector<std::string> names = g ? g->members : std::vector<std::string>{};
    std::vector<passwd_entry> accounts;
    if (g && g->gid.known && pw_read_file(sys_path("/etc/passwd"), accounts))
        for (const auto &a : accounts)
            if (a.gid.known && a.gid.value == g->gid.value)
                names.push_back(a.name);
    return {[names](const std::string &n) { return std::find(names.begin(), names.end(), n) != names.end(); },
            "the members of group " + group};
}

std::string when(time_t t) {
    if (t == 0)
        return "never";
    char buf[64];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M", std::localtime(&t));
    return buf;
}

// Whole days, rounded down: 100000 seconds give "1 days" and 3600 give "0 days"; only zero gives
// "none".
std::string days(time_t span) {
    return span ? std::to_string(span / 86400) + " days" : "none";
}

// The account's own value where it sets one, else the System Defaults'.
template <typename T> T own_or_default(const prpw_entry &e, int word, uint32_t bit, T pw_fields::*field) {
    // `word` picks the flag word that `bit` belongs to: PW2_ bits need 2 and PW1_ bits 1, or an
    // unrelated flag is tested.
    const uint32_t own = word == 2 ? e.own_flags.w2 : e.own_flags.w1;
    return (own & bit) ? e.own.*field : e.dflt.*field;
}

std::vector<std::string> account_lines(const selection &s,
                                       const std::function<std::string(const prpw_entry &)> &line) {
    std::vector<std::string> out;
    setprpwent();
    while (prpw_entry *e = getprpwent())
        if (s.covers(e->own.name))
            out.push_back(line(*e));
    endprpwent();
    // Each line begins with the account name, so sorting the text groups the report by name.
    std::sort(out.begin(), out.end());
    return out;
}

std::string expiry_line(const prpw_entry &e) {
    char buf[256];
    time_t last = own_or_default(e, 1, PW1_LASTCHANGE, &pw_fields::last_change);
    time_t lifetime = own_or_default(e, 1, PW1_LIFETIME, &pw_fields::lifetime);
    // `expire` and `lifetime` are spans shown in days, while `last_change` is a point in time.
    time_t expire = own_or_default(e, 1, PW1_EXPIRE, &pw_fields::expire);
    std::snprintf(buf, sizeof buf, "  %-8s last change %s, expires after %s, lifetime %s", e.own.name.c_str(),
                  when(last).c_str(), days(expire).c_str(), days(lifetime).c_str());
    return buf;
}

std::string account_login_line(const prpw_entry &e) {
    char buf[256];
    std::snprintf(buf, sizeof buf, "  %-8s last login %s, last unsuccessful %s, unsuccessful attempts %u",
                  e.own.name.c_str(),
                  when(own_or_default(e, 2, PW2_LASTLOGIN, &pw_fields::last_login)).c_str(),
                  when(own_or_default(e, 2, PW2_LASTBADLOGIN, &pw_fields::last_bad_login)).c_str(),
                  unsigned(own_or_default(e, 2, PW2_BADLOGINS, &pw_fields::bad_logins)));
    return buf;
}

// Falls back to the number when the uid has no name.
std::string user_of(uid_t uid) {
    const char *name = pw_idtoname(uid);
    return name ? name : std::to_string(uid);
}

std::vector<std::string> terminal_lines(const selection &s) {
    std::vector<std::string> out;
    setprtcent();
    while (prtc_entry *e = getprtcent()) {
        // An entry without its name flag has nothing to match or print, so it is skipped.
        if (!(e->own_flags & TC_NAME) || !s.covers(e->own.name))
            continue;
        const tc_fields &t = e->own;
        char buf[256];
        // The temporary strings whose c_str() is passed live until the call ends, and text past
        // 255 characters is cut.
        std::snprintf(buf, sizeof buf,
                      "  %-11s last login %s%s, last unsuccessful %s, unsuccessful attempts %u%s",
                      t.name.c_str(), when(t.last_login).c_str(),
                      (e->own_flags & TC_SUCC_UID) ? (" by " + user_of(t.last_login_uid)).c_str() : "",
                      when(t.last_bad_login).c_str(), unsigned(t.bad_logins),
                      (e->own_flags & TC_LOCK) && t.locked ? ", locked" : "");
        out.push_back(buf);
    }
    endprtcent();
    std::sort(out.begin(), out.end());
    return out;
}

int bad_request(int argc, char **argv) {
    return refuse_command(argc, argv, "no such report", 2);
}

int show(int argc, char **argv, const char *report, const selection &s, std::vector<std::string> lines) {
    // argv[1] is the code the caller has already matched, so only the names after it are checked.
    for (int i = 1; i < argc; ++i)
        if (i > 1 && !acceptable_name(argv[0], argv[i]))
            return 2;
    if (lines.empty())
        lines.push_back("  (none)");
    return report_would(argc, argv, "print the " + std::string(report) + " report of " + s.words, lines);
}

bool is(const char *arg, const char *code) {
    return std::strcmp(arg, code) == 0;
}

} // namespace

// Codes 1, 2, 3 and 6 all give the same full report; 4 takes an account and 5 a group.
int report_expire_main(int argc, char **argv) {
    selection s;
    if (argc == 2 && (is(argv[1], "1") || is(argv[1], "2") || is(argv[1], "3") || is(argv[1], "6")))
        s = everything("account");
    else if (argc == 3 && is(argv[1], "4"))
        s = one("account", argv[2]);
    else if (argc == 3 && is(argv[1], "5"))
        s = members_of(argv[2]);
    else
        return bad_request(argc, argv);
    return show(argc, argv, "password expiration", s, account_lines(s, expiry_line));
}

int report_term_main(int argc, char **argv) {
    selection s;
    if (argc == 2 && is(argv[1], "3"))
        s = everything("terminal");
    else if (argc == 3 && is(argv[1], "1"))
        s = one("terminal", argv[2]);
    else if (argc == 4 && is(argv[1], "2"))
        s = range("terminals", argv[2], argv[3]);
    else
        return bad_request(argc, argv);
    return show(argc, argv, "terminal", s, terminal_lines(s));
}

int report_login_main(int argc, char **argv) {
    selection s;
    // The assignment inside each terminal condition leaves this true only when that branch is
    // taken, so it can choose the line builder at the end.
    bool terminals = false;
    if (argc == 2 && is(argv[1], "6"))
        s = everything("account");
    else if (argc == 3 && is(argv[1], "1"))
        s = one("account", argv[2]);
    else if (argc == 4 && is(argv[1], "3"))
        s = range("accounts", argv[2], argv[3]);
    else if (argc == 3 && is(argv[1], "2"))
        s = members_of(argv[2]);
    else if ((terminals = argc == 2 && is(argv[1], "7")))
        s = everything("terminal");
    else if ((terminals = argc == 3 && is(argv[1], "4")))
        s = one("terminal", argv[2]);
    else if ((terminals = argc == 4 && is(argv[1], "5")))
        s = range("terminals", argv[2], argv[3]);
    else
        return bad_request(argc, argv);
    return show(argc, argv, "login activity", s,
                terminals ? terminal_lines(s) : account_lines(s, account_login_line));
}
