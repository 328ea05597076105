// Every chooser follows one pattern: load its texts, build the rows (with
// the value each row stands for, and which rows can be picked), let the user
// pick in the pick dialog, copy the pick out, release the texts.
#include "seclayer/choosers.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "framework/form_engine.h"
#include "platform/authorisation.h"
#include "platform/device_assignment.h"
#include "platform/kernel_privileges.h"
#include "platform/system_defaults.h"
#include "platform/terminal_control.h"
#include "platform/user_db.h"
#include "seclayer/account_state.h"
#include "seclayer/creation_caches.h"
#include "seclayer/device_list.h"
#include "seclayer/msgfile.h"
#include "seclayer/pick_dialog.h"
#include "seclayer/plist.h"
#include "seclayer/printer_list.h"
#include "seclayer/startup.h"
#include "seclayer/user_record.h"

namespace {

// Names longer than eight characters are not cut by the padding, so code that needs the name back
// from a row must look for the first blank and not count columns.
constexpr int user_name_width = 8;
// Equal to SHELL_CLASS_MAX, the longest class name the shell cache accepts, so the marks of all
// shell rows stand in one column.
constexpr int shell_name_width = 16;

// Three sequences that run in step: index i in each describes the same row. Rows go in through
// add() so that an index returned by the dialog can be used directly on values. The bytes in
// pickable are 0 or 1 and not characters, so it must not be treated as C text.
struct pick_rows {
    std::vector<std::string> rows;
    std::vector<std::string> values; // what picking each row gives
    std::string pickable;            // one byte a row, 0: cannot be picked
    void add(std::string row, std::string value, bool can_pick = true) {
        rows.push_back(std::move(row));
        values.push_back(std::move(value));
        pickable.push_back(can_pick ? 1 : 0);
    }
};

// A chooser's texts, loaded for the length of one pick.
class chooser_texts {
  public:
    // Ties the loading of a text table to a local object. The object has to live until the dialog
    // has returned, because titles and messages are fetched from the loaded rows. Copying is
    // deleted since a second object would release the same rows again.
    chooser_texts(mftab *rows, int count) : rows_(rows), count_(count) { mftab_load(rows_, count_); }
    ~chooser_texts() { mftab_release(rows_, count_); }
    chooser_texts(const chooser_texts &) = delete;
    chooser_texts &operator=(const chooser_texts &) = delete;
    const char *operator[](int i) const { return mftab_text(rows_[i]); }

  private:
    mftab *rows_;
    int count_;
};

// Gives the dialog its null-ended array of pointers. They point into the strings of r, so r must
// outlive the result and its rows must not be added to or changed in the meantime.
std::vector<char *> row_vector(pick_rows &r) {
    std::vector<char *> v;
    v.reserve(r.rows.size() + 1);
    for (std::string &row : r.rows)
        v.push_back(row.data());
    v.push_back(nullptr);
    return v;
}

// The target must have room for FM_TEXT_BUF bytes. A longer value is cut to FM_TEXT_BUF - 1 bytes,
// and the result is terminated in either case.
void copy_value(char *text, const std::string &value) {
    size_t n = std::min(value.size(), static_cast<size_t>(FM_TEXT_BUF - 1));
    std::memcpy(text, value.data(), n);
    text[n] = '\0';
}

// The rows are taken by value, so the strings behind the pointers last for the whole dialog. The
// index starts at -1, and when no row is picked it fails the range test and the field's text stays
// as it was.
int pick_one(pick_rows r, const char *title, const char *empty, char *text) {
    std::vector<char *> rows = row_vector(r);
    int index = -1;
    int key = ppname_one(rows.data(), r.pickable.data(), title, empty, &index);
    if (index >= 0 && static_cast<size_t>(index) < r.values.size())
        copy_value(text, r.values[static_cast<size_t>(index)]);
    return key;
}

// Works like pick_one, but the dialog fills a list of indexes. Values are appended in the order of
// that list, after whatever chosen already held; nothing is cleared first.
int pick_many(pick_rows r, const char *title, const char *empty, plist *chosen) {
    std::vector<char *> rows = row_vector(r);
    std::vector<int> picked;
    int key = ppname_many(rows.data(), r.pickable.data(), nullptr, title, empty, &picked);
    for (int index : picked)
        if (index >= 0 && static_cast<size_t>(index) < r.values.size())
            plist_append(chosen, r.values[static_cast<size_t>(index)].c_str());
    return key;
}

// The rows of a string list, each standing for itself or, for user rows,
// for its text up to the first blank.
pick_rows rows_of(plist *list, bool up_to_blank) {
    pick_rows r;
    for (int i = 0; i < plist_count(list); ++i) {
        std::string row = plist_at(list, i);
        // The value is taken before the row is moved away on the next line. For "adm      Admin"
        // it is "adm"; a row without a blank makes find() return npos, and substr then gives the
        // whole row.
        std::string value = up_to_blank ? row.substr(0, row.find(' ')) : row;
        r.add(std::move(row), std::move(value));
    }
    return r;
}

// Only ever lengthens: text already at or over the width comes back unchanged. The width must not
// be negative, as the cast would turn it into an enormous size.
std::string padded(const std::string &text, int width) {
    std::string s = text;
    if (s.size() < static_cast<size_t>(width))
        s.resize(static_cast<size_t>(width), ' ');
    return s;
}

// Rows "<name padded> <mark> <description>" of a cache whose invalid entries
// are shown with "+" and cannot be picked; when any is, a blank row and the
// explanation follow.
template <class Entry, class Key>
pick_rows cache_rows(plist *cache, int width, Key key, const char *improper) {
    // Invalid entries stay visible, so the user can see that they exist, but their pickable byte
    // is 0. With width 4, a valid "sh" gives "sh", two blanks of padding, a blank, a blank as the
    // mark, a blank and the description; an invalid one has "+" as the mark. The texts are copied,
    // so the rows do not depend on the cache afterwards.
    pick_rows r;
    bool any_invalid = false;
    for (int i = 0; i < plist_count(cache); ++i) {
        const auto *e = static_cast<const Entry *>(plist_get(cache, i));
        bool valid = e->flags & ENTRY_VALID;
        any_invalid |= !valid;
        r.add(padded(key(*e), width) + " " + (valid ? ' ' : '+') + " " + e->description, key(*e), valid);
    }
    // The blank row and the explanation are rows like others to the dialog, so they too must be
    // unpickable; their empty values are mere fillers that keep the indexes in step.
    if (any_invalid) {
        r.add("", "", false);
        r.add(improper, "", false);
    }
    return r;
}

// Rows "<name padded> <mark>" of named mask bits; the mark follows the names
// whose bit the System Defaults hold, and the marks stay as they were when
// the defaults cannot be read or hold no mask.
struct named_bit {
    std::string name;
    int bit;
};
// Only marked names are padded, to the longest name, so the marks line up. With "abc" at bit 0,
// "abcdef" at bit 2 and mask 5, both are marked and "abc" gets three blanks before the separating
// one; with mask 4 "abc" stays bare. The value is the plain name in either case.
pick_rows marked_rows(const std::vector<named_bit> &names, uint32_t defaults_mask, const char *mark) {
    size_t width = 0;
    for (const named_bit &n : names)
        width = std::max(width, n.name.size());
    pick_rows r;
    for (const named_bit &n : names) {
        // The range tests must come before the shift, because shifting a 32-bit value by a
        // negative count or by 32 or more is undefined. A name with such a bit is listed without a
        // mark.
        bool marked = n.bit >= 0 && n.bit < 32 && (defaults_mask >> n.bit) & 1U;
        r.add(marked ? padded(n.name, static_cast<int>(width)) + " " + mark : n.name, n.name);
    }
    return r;
}

// The caller's kept value is overwritten only when the "default" entry is found and its flag says
// that it holds this mask. Otherwise the value of the last successful read is returned, or 0,
// which marks nothing, if there has been none.
uint32_t default_mask(uint32_t flag, uint32_t pw_fields::*member, uint32_t *kept) {
    if (const prdf_entry *dflt = getprdfnam("default"); dflt && (dflt->pw_flg.w1 & flag))
        *kept = dflt->pw.*member;
    return *kept;
}

// The choosers address these tables by position, so the order of the rows matters. In cpriv_texts
// and spriv_texts the last row is no title or message but the mark put behind names held by the
// defaults.
mftab cdev_texts[] = {{"title,ppcdev,wem"}, {"none,ppcdev,wem"}};
mftab cpriv_texts[] = {{"subsystem,ppcpriv,wem"}, {"none,ppcpriv,wem"}, {"default,ppcpriv,wem"}};
mftab devasg_texts[] = {{"title,ppdevasg,wem"}, {"none,ppdevasg,wem"}};
mftab group_texts[] = {{"existing,ppgroup,wem"}, {"nogroups,ppgroup,wem"}};
mftab home_texts[] = {{"paths,pphome,wem"}, {"nohome,pphome,wem"}, {"improper,pphome,wem"}};
mftab pager_texts[] = {{"title,pppager,wem"}, {"none,pppager,wem"}};
mftab printer_texts[] = {{"title,ppprinter,wem"}, {"none,ppprinter,wem"}};
mftab shell_texts[] = {{"existing,ppshell,wem"}, {"noshell,ppshell,wem"}, {"improper,ppshell,wem"}};
mftab spriv_texts[] = {{"kernel,ppspriv,wem"}, {"default,ppspriv,wem"}};
// Kept in pairs, a title followed by its message for an empty list, because pick_terminal takes
// the row after the title as that message.
mftab terminal_texts[] = {{"terminals,ppterm,wem"}, {"empty,ppterm,wem"},     {"locked,ppterm,wem"},
                          {"nolocks,ppterm,wem"},   {"notlocked,ppterm,wem"}, {"alllocked,ppterm,wem"}};
// Not in pairs, unlike the terminal texts: the worker list has its own title in row 2 but shares
// the message in row 1, so pick_user takes both positions.
mftab user_texts[] = {{"existing,ppuser,wem"},
                      {"nousers,ppuser,wem"},
                      {"workers,ppuser,wem"},
                      {"notretired,ppuser,wem"},
                      {"allretired,ppuser,wem"}};
mftab utype_texts[] = {{"title,utype,wem"}};

// The count is deduced from the array, so adding a row to a table needs no change here. The object
// is built directly in the caller's variable, which is why this works although it cannot be
// copied.
template <size_t N> chooser_texts load(mftab (&rows)[N]) {
    return chooser_texts(rows, static_cast<int>(N));
}

// The rows of a list that is freed once they are made.
pick_rows rows_of_owned(plist *list, bool up_to_blank) {
    // rows_of copies every string, so the list can be freed before the dialog is shown.
    pick_rows r = rows_of(list, up_to_blank);
    plist_free(list);
    return r;
}

pick_rows device_rows() {
    plist *names = dev_list(S_IFCHR, -1);
    plist_sort(names, plist_strcmp);
    return rows_of_owned(names, false);
}

// When build_cmd_priv fails no names are collected, and the pick runs with no rows. The static
// mask belongs to this function alone and carries the last defaults read from one call to the
// next.
pick_rows cpriv_rows(const char *mark) {
    static uint32_t kept = 0;
    std::vector<named_bit> names;
    if (build_cmd_priv() == 0)
        for (const cmd_priv_entry &a : cmd_priv)
            if (names.size() < AUTH_TABLE_MAX)
                names.push_back({a.name, a.bit});
    return marked_rows(names, default_mask(PW1_CMDAUTHS, &pw_fields::cmd_auths, &kept), mark);
}

pick_rows spriv_rows(const char *mark) {
    // Separate from the mask kept in cpriv_rows, since the two hold bits of different tables.
    static uint32_t kept = 0;
    std::vector<named_bit> names;
    for (const sys_priv_entry &p : sys_priv)
        names.push_back({p.name, p.number});
    return marked_rows(names, default_mask(PW1_KPRIVS, &pw_fields::kernel_privs, &kept), mark);
}

int all_groups(const group_entry &) {
    return 1;
}
int all_accounts(const passwd_entry &) {
    return 1;
}

// An account's record decides the two narrower user lists.
template <class Test> int with_record(const passwd_entry &account, Test test) {
    // A record is built for each account tested and freed before the answer is returned. An
    // account whose record cannot be built is left out of the list.
    user_rec *rec = user_from_passwd(&account);
    int keep = rec && test(rec);
    user_free(rec);
    return keep;
}
int worker_account(const passwd_entry &account) {
    return with_record(account,
                       [](const user_rec *r) { return user_type(r) == UT_GENERAL && !user_is_retired(r); });
}
int active_account(const passwd_entry &account) {
    return with_record(account, [](const user_rec *r) { return !user_is_retired(r); });
}

// Both title and empty are positions in user_texts. The value picked is the account name alone,
// cut from the row at its first blank.
int pick_user(user_filter filter, int title, int empty, char *text) {
    auto texts = load(user_texts);
    return pick_one(rows_of_owned(user_row_list(filter), true), texts[title], texts[empty], text);
}

// Not the opposite of unlocked_terminal: this accepts a terminal with any lock bit set, while the
// other tests only LOCK_ADMIN. A terminal locked for some other reason therefore appears in both
// lists.
int locked_terminal(const prtc_entry &t) {
    return terminal_lock_state(&t) != 0;
}
int unlocked_terminal(const prtc_entry &t) {
    return !(terminal_lock_state(&t) & LOCK_ADMIN);
}
int any_terminal(const prtc_entry &) {
    return 1;
}

// The order is fixed: terminal_list loads the texts that the two mftab_text calls read, and
// terminal_list_done releases them along with the names, so it must come after the pick.
int pick_terminal(terminal_filter filter, int title, char *text) {
    plist *names = terminal_list(filter);
    int key = pick_one_string(text, names, mftab_text(terminal_texts[title]),
                              mftab_text(terminal_texts[title + 1]));
    terminal_list_done(names);
    return key;
}

// The order of user rows: by the name, the text before the first blank.
int compare_user_rows(const void *a, const void *b) {
    // The arguments point at list elements, which are themselves pointers. With "bob" and "bobby"
    // the first three characters are equal, so the lengths 3 and 5 decide and "bob" comes first;
    // the gecos text has no influence.
    const char *x = *static_cast<const char *const *>(a);
    const char *y = *static_cast<const char *const *>(b);
    size_t nx = std::strcspn(x, " "), ny = std::strcspn(y, " ");
    int c = std::strncmp(x, y, std::min(nx, ny));
    return c != 0 ? c : (nx < ny ? -1 : nx > ny ? 1 : 0);
}

} // namespace

// The callback's result steers the walk: false stops it once the list is lost. A failed append
// frees the partial list, so the caller gets a complete list or null, never a shortened one.
plist *group_name_list(group_filter filter) {
    plist *names = plist_new_strs(64, 64);
    gr_for_each([&](const group_entry &g) {
        if (names && filter(g) && plist_append(names, g.name.c_str()) < 0) {
            plist_free(names);
            names = nullptr;
        }
        return names != nullptr;
    });
    plist_sort(names, plist_strcmp);
    return names;
}

plist *user_row_list(user_filter filter) {
    plist *rows = plist_new_strs(256, 1024);
    std::string row;
    pw_for_each([&](const passwd_entry &a) {
        // A name holding a blank would be cut short when the pick takes the row up to its first
        // blank, and so would name a different account. Returning true skips the account and goes
        // on with the walk.
        if (a.name.find(' ') != std::string::npos || !filter(a))
            return true;
        row = padded(a.name, user_name_width) + " " + a.gecos;
        if (plist_append(rows, row.c_str()) < 0) {
            plist_free(rows);
            rows = nullptr;
        }
        return rows != nullptr;
    });
    plist_sort(rows, compare_user_rows);
    return rows;
}

// Each call needs one terminal_list_done, even when null is returned, because the texts are loaded
// before the list is made. The count 6 must match the rows of terminal_texts.
plist *terminal_list(terminal_filter filter) {
    mftab_load(terminal_texts, 6);
    plist *names = plist_new_strs(32, 32);
    setprtcent();
    // After a failed append names is null and the remaining entries are merely read past, so
    // endprtcent is still reached. The TC_NAME test comes before the filter, so a filter sees only
    // entries with a name of their own.
    while (const prtc_entry *t = getprtcent())
        if (names && (t->own_flags & TC_NAME) && filter(*t) && plist_append(names, t->own.name.c_str()) < 0) {
            plist_free(names);
            names = nullptr;
        }
    endprtcent();
    plist_sort(names, plist_strcmp);
    return names;
}

void terminal_list_done(plist *list) {
    plist_free(list);
    mftab_release(terminal_texts, 6);
}

// The list remains the caller's: these four functions copy its rows and do not free it.
int pick_one_string(char *text, plist *list, const char *title, const char *empty) {
    return pick_one(rows_of(list, false), title, empty, text);
}
int pick_many_strings(plist *chosen, plist *list, const char *title, const char *empty) {
    return pick_many(rows_of(list, false), title, empty, chosen);
}
int pick_user_row(char *text, plist *list, const char *title, const char *empty) {
    return pick_one(rows_of(list, true), title, empty, text);
}
int pick_user_rows(plist *chosen, plist *list, const char *title, const char *empty) {
    return pick_many(rows_of(list, true), title, empty, chosen);
}

int ppcdev(char *text, WINDOW *) {
    auto texts = load(cdev_texts);
    return pick_one(device_rows(), texts[0], texts[1], text);
}
int ppcdev_many(plist *chosen) {
    auto texts = load(cdev_texts);
    return pick_many(device_rows(), texts[0], texts[1], chosen);
}

int ppcpriv(char *text, WINDOW *) {
    auto texts = load(cpriv_texts);
    return pick_one(cpriv_rows(texts[2]), texts[0], texts[1], text);
}
int ppcpriv_many(plist *chosen) {
    auto texts = load(cpriv_texts);
    return pick_many(cpriv_rows(texts[2]), texts[0], texts[1], chosen);
}

// Passes no message for an empty list; text 1 is the defaults mark and goes into the rows instead.
int ppspriv(char *text, WINDOW *) {
    auto texts = load(spriv_texts);
    return pick_one(spriv_rows(texts[1]), texts[0], nullptr, text);
}
int ppspriv_many(plist *chosen) {
    auto texts = load(spriv_texts);
    return pick_many(spriv_rows(texts[1]), texts[0], nullptr, chosen);
}

int ppdevasg(char *text, WINDOW *) {
    auto texts = load(devasg_texts);
    std::vector<std::string> names;
    setdvagent();
    while (const dvag_entry *d = getdvagent())
        if (d->flags & DV_VALID)
            names.push_back(d->name);
    enddvagent();
    std::sort(names.begin(), names.end());
    pick_rows r;
    for (const std::string &name : names)
        r.add(name, name);
    return pick_one(std::move(r), texts[0], texts[1], text);
}

int ppgroup(char *text, WINDOW *) {
    auto texts = load(group_texts);
    return pick_one(rows_of_owned(group_name_list(all_groups), false), texts[0], texts[1], text);
}
int ppgroup_many(plist *chosen) {
    auto texts = load(group_texts);
    return pick_many(rows_of_owned(group_name_list(all_groups), false), texts[0], texts[1], chosen);
}

int pphome(char *text, WINDOW *) {
    auto texts = load(home_texts);
    // home_path_width returns -1 when there is no cache; raising it to 0 keeps padded() from
    // casting a negative width to a huge size.
    pick_rows r = cache_rows<home_entry>(
        home_cache(), std::max(home_path_width(), 0), [](const home_entry &e) { return e.path; }, texts[2]);
    return pick_one(std::move(r), texts[0], texts[1], text);
}

int ppshell(char *text, WINDOW *) {
    auto texts = load(shell_texts);
    pick_rows r = cache_rows<shell_entry>(
        shell_cache(), shell_name_width, [](const shell_entry &e) { return e.name; }, texts[2]);
    return pick_one(std::move(r), texts[0], texts[1], text);
}

int pppager(char *text, WINDOW *) {
    auto texts = load(pager_texts);
    pick_rows r;
    // Copes with a null list as well as with the null that ends one; either way the pick simply
    // has no rows.
    for (const char *const *p = pager_list(); p && *p; ++p)
        r.add(*p, *p);
    return pick_one(std::move(r), texts[0], texts[1], text);
}

int ppprinter(char *text, WINDOW *) {
    auto texts = load(printer_texts);
    return pick_one_string(text, printer_list(), texts[0], texts[1]);
}

int ppterm(char *text, WINDOW *) {
    return pick_terminal(any_terminal, 0, text);
}
int ppterm_locked(char *text, WINDOW *) {
    return pick_terminal(locked_terminal, 2, text);
}
int ppterm_unlocked(char *text, WINDOW *) {
    return pick_terminal(unlocked_terminal, 4, text);
}

int ppuser(char *text, WINDOW *) {
    return pick_user(all_accounts, 0, 1, text);
}
int ppuser_many(plist *chosen) {
    auto texts = load(user_texts);
    return pick_many(rows_of_owned(user_row_list(all_accounts), true), texts[0], texts[1], chosen);
}
int ppuser_worker(char *text, WINDOW *) {
    return pick_user(worker_account, 2, 1, text);
}
int ppuser_active(char *text, WINDOW *) {
    return pick_user(active_account, 3, 4, text);
}

// Rows follow the bit numbers from 0 to UT_COUNT - 1 and are not sorted. The field receives the
// type's text, not its number.
int pputype(char *text, WINDOW *) {
    auto texts = load(utype_texts);
    pick_rows r;
    for (int bit = 0; bit < UT_COUNT; ++bit)
        r.add(utype_text(bit), utype_text(bit));
    return pick_one(std::move(r), texts[0], nullptr, text);
}
