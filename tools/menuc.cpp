// menuc: compiles a menu source into the binary menu file the framework loads.
//
//   menuc SOURCE OUTPUT
//
// Every mistake is reported as "SOURCE:LINE: message" on standard error and
// the run ends with status 1 without writing OUTPUT; a good source replaces
// OUTPUT through a temporary file beside it.
//
// The source, one line at a time (blanks around fields do not matter):
//
//   # a comment (a line whose first non-blank character is '#')
//   width 80              optional, before the first menu: the width of the
//                         menu line and the description line (default 80)
//   menu NAME             starts a menu; the first menu is the top menu.
//                         NAME: letters, digits, '_', '-' and '.'
//   LABEL | KEY | TARGET | HELP | DESCRIPTION
//                         one item of the menu above, up to 16 a menu:
//     LABEL        the item's name on the menu line.  The line is laid out
//                  from the labels in order, two blanks apart.
//     KEY          the hot key, one letter (stored in upper case); left
//                  empty it is the label's first letter.  Each key once a
//                  menu; '!' (the shell escape) and blanks are not allowed.
//     TARGET       what choosing the item does:
//                    N            call action N of the program's table
//                    -> MENU      open the submenu MENU
//                    N -> MENU    call action N, which decides whether MENU opens
//                    -            nothing
//     HELP         the help topic pushed when the item is chosen, or '-'
//     DESCRIPTION  the rest of the line, shown while the item is current
//
// Submenus may be named before they are defined.  The top menu cannot be a
// submenu, and no chain of submenus may be deeper than the engine's 20 levels
// (or lead back to a menu on the way).  Pool strings are numbered in the
// order: each menu's line, then its items' descriptions, menu by menu.

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "framework/menu_format.h"
#include "platform/file_replace.h"

namespace {

struct item {
    int line = 0;
    std::string label;
    int key = 0;
    int action = MENU_NO_ACTION;
    std::string submenu; // empty: none
    int help = MENU_NO_HELP;
    std::string desc;
    int column = 0;
};

struct menu {
    int line = 0;
    std::string name;
    std::vector<item> items;
    std::string menu_line;
};

class compiler {
  public:
    explicit compiler(std::string source) : source_(std::move(source)) {}

    bool parse(std::istream &in);
    bool check();
    std::string image() const;

  private:
    void error(int line, const std::string &msg) {
        std::fprintf(stderr, "%s:%d: %s\n", source_.c_str(), line, msg.c_str());
        ++errors_;
    }
    void parse_item(int line, const std::string &text);
    bool depth_from(size_t m, int depth, std::vector<int> &state);

    std::string source_;
    int errors_ = 0;
    int width_ = 80;
    std::vector<menu> menus_;
    std::map<std::string, size_t> by_name_;
};

std::string trim(const std::string &s) {
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos)
        return "";
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

bool has_control(const std::string &s) {
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7f)
            return true;
    return false;
}

// A whole decimal number in [lo, hi].
bool number(const std::string &s, int lo, int hi, int *out) {
    if (s.empty() || s.size() > 6)
        return false;
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    long v = std::strtol(s.c_str(), nullptr, 10);
    if (v < lo || v > hi)
        return false;
    *out = static_cast<int>(v);
    return true;
}

bool valid_name(const std::string &s) {
    if (s.empty())
        return false;
    for (unsigned char c : s)
        if (!(std::isalnum(c) || c == '_' || c == '-' || c == '.'))
            return false;
    return true;
}

std::string shown(int key) {
    if (key == ' ')
        return "blank";
    return std::string("'") + static_cast<char>(key) + "'";
}

bool compiler::parse(std::istream &in) {
    std::string text;
    int line = 0;
    while (std::getline(in, text)) {
        ++line;
        std::string t = trim(text);
        if (t.empty() || t[0] == '#')
            continue;
        if (t.find('|') != std::string::npos) {
            parse_item(line, t);
            continue;
        }
        size_t sp = t.find_first_of(" \t");
        std::string word = t.substr(0, sp);
        std::string rest = sp == std::string::npos ? "" : trim(t.substr(sp));
        if (word == "width") {
            if (!menus_.empty())
                error(line, "'width' must come before the first menu");
            else if (!number(rest, 20, 1000, &width_))
                error(line, "width must be a number from 20 to 1000, not '" + rest + "'");
        } else if (word == "menu") {
            if (!valid_name(rest)) {
                error(line, "a menu needs a name of letters, digits, '_', '-' or '.': 'menu NAME'");
                rest = "?" + std::to_string(line); // keep going with a name nobody uses
            }
            auto it = by_name_.find(rest);
            if (it != by_name_.end())
                error(line, "menu '" + rest + "' is already defined at line " +
                                std::to_string(menus_[it->second].line));
            else
                by_name_[rest] = menus_.size();
            menus_.push_back(menu{line, rest, {}, {}});
        } else {
            error(line,
                  "expected 'menu NAME', 'width N' or an item 'LABEL | KEY | TARGET | HELP | DESCRIPTION'");
        }
    }
    if (menus_.empty())
        error(line, "no menu defined");
    return errors_ == 0;
}

void compiler::parse_item(int line, const std::string &text) {
    if (menus_.empty()) {
        error(line, "an item must follow a 'menu NAME' line");
        return;
    }
    menu &m = menus_.back();
    std::vector<std::string> f;
    size_t pos = 0;
    while (f.size() < 4) {
        size_t bar = text.find('|', pos);
        if (bar == std::string::npos)
            break;
        f.push_back(trim(text.substr(pos, bar - pos)));
        pos = bar + 1;
    }
    f.push_back(trim(text.substr(pos))); // the description keeps any further '|'
    if (f.size() != 5) {
        error(line, "an item has five fields 'LABEL | KEY | TARGET | HELP | DESCRIPTION'; found " +
                        std::to_string(f.size()));
        return;
    }
    item it;
    it.line = line;
    it.label = f[0];
    if (it.label.empty())
        error(line, "the item has no label");
    else if (has_control(it.label))
        error(line, "the label holds a control character");

    std::string key = f[1];
    if (key == "' '" || key == "\" \"" || key == "blank" || key == "space") {
        error(line, "a blank cannot be a hot key: it moves to the next item");
    } else if (key.size() > 1) {
        error(line, "the hot key must be one letter, not '" + key + "'");
    } else {
        int k = key.empty() ? (it.label.empty() ? 0 : static_cast<unsigned char>(it.label[0]))
                            : static_cast<unsigned char>(key[0]);
        if (k == '!')
            error(line, "'!' cannot be a hot key: it is the shell escape");
        else if (k != 0 && !std::isalpha(k))
            error(line, "hot key " + shown(k) + " is not a letter" +
                            (key.empty() ? " (taken from the label; give one in the KEY field)" : ""));
        else if (k != 0) {
            it.key = std::toupper(k);
            for (const item &o : m.items)
                if (o.key == it.key)
                    error(line, "hot key '" + std::string(1, static_cast<char>(it.key)) +
                                    "' is already used by '" + o.label + "' at line " +
                                    std::to_string(o.line));
        }
    }

    std::string target = f[2];
    size_t arrow = target.find("->");
    std::string act = trim(arrow == std::string::npos ? target : target.substr(0, arrow));
    if (arrow != std::string::npos) {
        it.submenu = trim(target.substr(arrow + 2));
        if (!valid_name(it.submenu))
            error(line, "'->' must be followed by the name of a menu");
    }
    if (act == "-" && arrow == std::string::npos) {
        // does nothing
    } else if (act.empty() && arrow != std::string::npos) {
        // only opens the submenu
    } else if (!number(act, 0, MENU_WORD_MAX, &it.action)) {
        error(line,
              "the target must be an action number, '-> MENU', 'N -> MENU' or '-', not '" + target + "'");
    }

    if (f[3] != "-" && !f[3].empty() && !number(f[3], 1, MENU_WORD_MAX, &it.help))
        error(line, "the help topic must be a number from 1 to " + std::to_string(MENU_WORD_MAX) +
                        " or '-', not '" + f[3] + "'");

    it.desc = f[4];
    if (has_control(it.desc))
        error(line, "the description holds a control character");
    else if (static_cast<int>(it.desc.size()) > width_)
        error(line, "the description is " + std::to_string(it.desc.size()) +
                        " characters long; the line has " + std::to_string(width_));

    if (m.items.size() == static_cast<size_t>(MENU_MAX_ITEMS))
        error(line, "menu '" + m.name + "' has more than " + std::to_string(MENU_MAX_ITEMS) + " items");
    m.items.push_back(it);
}

// Walks the submenus below menu m, which is shown at level `depth`.
// state: 1 while the menu is on the chain being walked.  Returns false after
// reporting a problem.
bool compiler::depth_from(size_t m, int depth, std::vector<int> &state) {
    state[m] = 1;
    for (const item &it : menus_[m].items) {
        if (it.submenu.empty())
            continue;
        auto f = by_name_.find(it.submenu);
        if (f == by_name_.end() || f->second == 0)
            continue; // reported already
        size_t s = f->second;
        if (state[s] == 1) {
            error(it.line,
                  "submenu '" + it.submenu + "' leads back to a menu that opens it, nesting without end");
            return false;
        }
        if (depth + 1 > MENU_MAX_LEVELS) {
            error(it.line, "submenu '" + it.submenu + "' would be nested " + std::to_string(depth + 1) +
                               " levels deep; menus can be nested " + std::to_string(MENU_MAX_LEVELS) +
                               " deep");
            return false;
        }
        // A menu reached by several paths is walked once for each, so its
        // deepest use is the one checked.
        if (!depth_from(s, depth + 1, state))
            return false;
    }
    state[m] = 0;
    return true;
}

bool compiler::check() {
    for (menu &m : menus_) {
        if (m.items.empty()) {
            error(m.line, "menu '" + m.name + "' has no items");
            continue;
        }
        for (item &it : m.items) {
            if (!m.menu_line.empty())
                m.menu_line += "  ";
            it.column = static_cast<int>(m.menu_line.size());
            m.menu_line += it.label;
            if (it.submenu.empty() || !valid_name(it.submenu))
                continue;
            auto f = by_name_.find(it.submenu);
            if (f == by_name_.end())
                error(it.line, "submenu '" + it.submenu + "' is not defined");
            else if (f->second == 0)
                error(it.line, "the top menu '" + it.submenu + "' cannot be a submenu");
        }
        if (static_cast<int>(m.menu_line.size()) > width_)
            error(m.line, "the menu line of '" + m.name + "' needs " + std::to_string(m.menu_line.size()) +
                              " columns; the line has " + std::to_string(width_));
    }
    if (errors_ == 0) {
        std::vector<int> state(menus_.size(), 0);
        depth_from(0, 1, state);
    }
    if (errors_ == 0) {
        size_t pool = 0, strings = 0;
        for (const menu &m : menus_) {
            pool += m.menu_line.size() + 1;
            for (const item &it : m.items)
                pool += it.desc.size() + 1;
            strings += 1 + m.items.size();
        }
        if (pool > static_cast<size_t>(MENU_WORD_MAX) || strings > static_cast<size_t>(MENU_WORD_MAX) ||
            menus_.size() > static_cast<size_t>(MENU_WORD_MAX))
            error(menus_.back().line, "the menus hold more text than a menu file can (" +
                                          std::to_string(pool) + " bytes; at most " +
                                          std::to_string(MENU_WORD_MAX) + ")");
    }
    return errors_ == 0;
}

void put_word(std::string &out, int v) {
    unsigned u = static_cast<uint16_t>(v);
    out += static_cast<char>(u & 0xff);
    out += static_cast<char>(u >> 8);
}

std::string compiler::image() const {
    std::string pool;
    int nstrings = 0;
    auto add = [&](const std::string &s) {
        pool += s;
        pool += '\0';
        return nstrings++;
    };
    std::string out;
    put_word(out, MENU_MAGIC);
    put_word(out, static_cast<int>(menus_.size()));
    for (const menu &m : menus_) {
        menu_def d{};
        d.count = static_cast<int16_t>(m.items.size());
        d.line = static_cast<int16_t>(add(m.menu_line));
        for (size_t i = 0; i < m.items.size(); ++i) {
            const item &it = m.items[i];
            d.column[i] = static_cast<int16_t>(it.column);
            d.action[i] = static_cast<int16_t>(it.action);
            d.hotkey[i] = static_cast<int16_t>(it.key);
            d.desc[i] = static_cast<int16_t>(add(it.desc));
            d.submenu[i] = static_cast<int16_t>(it.submenu.empty() ? 0 : by_name_.at(it.submenu));
            d.help[i] = static_cast<int16_t>(it.help);
        }
        put_word(out, d.count);
        put_word(out, d.line);
        for (int a = 0; a < MENU_DEF_ARRAYS; ++a)
            for (int i = 0; i < d.count; ++i)
                put_word(out, menu_def_array(d, a)[i]);
    }
    put_word(out, static_cast<int>(pool.size()));
    put_word(out, nstrings);
    return out + pool;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: menuc SOURCE OUTPUT\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "menuc: cannot open %s: %s\n", argv[1], std::strerror(errno));
        return 1;
    }
    compiler c(argv[1]);
    bool ok = c.parse(in);
    ok = c.check() && ok;
    if (!ok) {
        ::unlink(argv[2]); // never leave a stale file that looks up to date
        return 1;
    }
    if (int e = replace_file_contents(argv[2], c.image())) {
        std::fprintf(stderr, "menuc: cannot write %s: %s\n", argv[2], std::strerror(e));
        return 1;
    }
    return 0;
}
