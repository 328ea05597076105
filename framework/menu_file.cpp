// Loads a compiled menu file into a menu state.
//
// The file is read front to back once.  A file that ends early is reported as
// a short read wherever it ends; every number that later indexes an array or
// a string is checked here, so that the engine can use them without checking.
#include "framework/menu_file.h"

#include <cstdlib>
#include <cstring>
#include <new>

int menu_load_status = 0;
int menu_dynamic_index[MENU_DYNAMIC_SLOTS] = {};

// A program that loads no menu of its own (the help screen binds its own
// table) gets an empty table; a program's own definition takes its place.
__attribute__((weak)) menu_action handler_table[] = {nullptr};

int menu_read_word(std::FILE *fp) {
    int lo = std::getc(fp);
    if (lo == EOF)
        return -1;
    int hi = std::getc(fp);
    if (hi == EOF)
        return -1;
    return static_cast<int16_t>(static_cast<uint16_t>(lo | (hi << 8)));
}

int menu_read_def(std::FILE *fp, menu_def *def) {
    *def = menu_def{};
    int count = menu_read_word(fp);
    if (std::feof(fp))
        return MENU_ERR_SHORT;
    if (count < 1 || count > MENU_MAX_ITEMS)
        return MENU_ERR_ITEM_COUNT;
    def->count = static_cast<int16_t>(count);
    def->line = static_cast<int16_t>(menu_read_word(fp));
    for (int a = 0; a < MENU_DEF_ARRAYS; ++a) {
        int16_t *arr = menu_def_array(*def, a);
        for (int i = 0; i < count; ++i)
            arr[i] = static_cast<int16_t>(menu_read_word(fp));
    }
    return std::feof(fp) ? MENU_ERR_SHORT : 0;
}

void menu_dynamic_hook(const std::vector<const char *> &) {}

namespace {

int fail(int status) {
    menu_load_status = status;
    return status;
}

// Records "DYNAMIC MENU k" strings.  The number is only looked at when the
// string reaches that far; numbers outside the table are ignored.
bool scan_dynamic(const std::vector<const char *> &strings) {
    bool found = false;
    const size_t mark = std::strlen(MENU_DYNAMIC_MARK);
    for (size_t n = 1; n < strings.size(); ++n) {
        const char *s = strings[n];
        if (std::strncmp(s, MENU_DYNAMIC_MARK, mark) != 0)
            continue;
        found = true;
        if (std::strlen(s) <= static_cast<size_t>(MENU_DYNAMIC_OFFSET))
            continue;
        char *end = nullptr;
        long k = std::strtol(s + MENU_DYNAMIC_OFFSET, &end, 10);
        if (end != s + MENU_DYNAMIC_OFFSET && k >= 0 && k < MENU_DYNAMIC_SLOTS)
            menu_dynamic_index[k] = static_cast<int>(n);
    }
    return found;
}

// The checks that keep the engine inside its arrays and strings.
int check_defs(const std::vector<menu_def> &defs, const std::vector<const char *> &strings) {
    const int menus = static_cast<int>(defs.size());
    const int nstrings = static_cast<int>(strings.size());
    for (const menu_def &d : defs) {
        if (d.line < 0 || d.line >= nstrings)
            return MENU_ERR_STRING;
        const int width = static_cast<int>(std::strlen(strings[d.line]));
        for (int i = 0; i < d.count; ++i) {
            if (d.desc[i] < 0 || d.desc[i] >= nstrings)
                return MENU_ERR_STRING;
            if (d.submenu[i] < 0 || d.submenu[i] >= menus)
                return MENU_ERR_SUBMENU;
            if (d.column[i] < 0 || d.column[i] >= width || (i > 0 && d.column[i] <= d.column[i - 1]))
                return MENU_ERR_COLUMNS;
        }
    }
    return 0;
}

int load(std::FILE *fp, menu_state *&out) {
    if (menu_read_word(fp) != MENU_MAGIC)
        return fail(MENU_ERR_MAGIC);

    int menus = menu_read_word(fp);
    if (std::feof(fp))
        return fail(MENU_ERR_SHORT);
    if (menus < 1)
        return fail(MENU_ERR_MENU_COUNT);
    std::vector<menu_def> defs;
    try {
        defs.resize(static_cast<size_t>(menus));
    } catch (const std::bad_alloc &) {
        return fail(MENU_ERR_NOMEM_DEFS);
    }
    for (menu_def &d : defs)
        if (int st = menu_read_def(fp, &d))
            return fail(st);

    int pool_size = menu_read_word(fp);
    int count = menu_read_word(fp);
    if (std::feof(fp))
        return fail(MENU_ERR_SHORT);
    if (pool_size < 0 || count < 0)
        return fail(MENU_ERR_POOL);
    std::vector<char> pool;
    try {
        // One NUL more than the file holds, so an unterminated last string
        // still ends inside the pool.
        pool.assign(static_cast<size_t>(pool_size) + 1, '\0');
    } catch (const std::bad_alloc &) {
        return fail(MENU_ERR_NOMEM_POOL);
    }
    if (std::fread(pool.data(), 1, static_cast<size_t>(pool_size), fp) != static_cast<size_t>(pool_size))
        return fail(MENU_ERR_SHORT);

    std::vector<const char *> strings;
    try {
        strings.reserve(static_cast<size_t>(count));
    } catch (const std::bad_alloc &) {
        return fail(MENU_ERR_NOMEM_STRINGS);
    }
    if (pool_size > 0) {
        strings.push_back(pool.data());
        for (int i = 0; i <= pool_size - 2; ++i) {
            if (pool[i] != '\0')
                continue;
            if (static_cast<int>(strings.size()) == count)
                return fail(MENU_ERR_POOL); // more strings than the file says
            strings.push_back(pool.data() + i + 1);
        }
    }
    if (static_cast<int>(strings.size()) != count)
        return fail(MENU_ERR_POOL);
    if (int st = check_defs(defs, strings))
        return fail(st);

    // The state is made before the file is closed, so that every failure
    // leaves the file open for the caller.
    menu_state *st = new (std::nothrow) menu_state;
    if (!st)
        return fail(MENU_ERR_NOMEM_STATE);
    // The dynamic-menu table is only touched once the file is known good.
    if (scan_dynamic(strings))
        menu_dynamic_hook(strings);
    std::fclose(fp);
    st->pool = std::move(pool);
    st->strings = std::move(strings);
    st->defs = std::move(defs);
    st->table = handler_table;
    st->current = &st->levels[0];
    st->current->menu = 0;
    st->current->hook = -1;
    out = st;
    return 0;
}

} // namespace

menu_state *menu_load(std::FILE *fp, WINDOW *line_win, WINDOW *desc_win) {
    if (!line_win || !desc_win) {
        menu_load_status = MENU_ERR_WINDOW;
        return nullptr;
    }
    if (!fp) {
        menu_load_status = MENU_ERR_MAGIC;
        return nullptr;
    }
    menu_state *st = nullptr;
    if (load(fp, st) != 0)
        return nullptr;
    // The moved vectors keep their buffers, so the string table still points
    // into the pool the state now owns.
    st->line_win = line_win;
    st->desc_win = desc_win;
    menu_load_status = 0;
    return st;
}

void menu_free(menu_state *state) {
    delete state;
}
