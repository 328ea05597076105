// Menu files from the compiler read back through the loader, and damaged
// files refused with their status (the sanitizer build shows that nothing is
// read or written out of bounds on the way).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "framework/menu_file.h"
#include "tests/support/compile_def.h"
#include "tests/support/temp_dir.h"

namespace {

// Compiles a menu source with the real compiler and returns the file's bytes.
std::string compile(const std::string &source) {
    testsupport::TempDir dir("menu_file_test");
    EXPECT_EQ(testsupport::compile_def("menuc", dir.write("m.menu", source), dir.file("m.bin")), 0) << source;
    return dir.read("m.bin");
}

// The loader never draws; it only needs two windows to hand on.
WINDOW line_win{}, desc_win{};

struct loaded {
    menu_state *st = nullptr;
    int status = 0;
    long left_at = -1; // file position after a failure (the file stays open)
};

loaded load_bytes(const std::string &bytes, WINDOW *lw = &line_win, WINDOW *dw = &desc_win) {
    // A copy, so that a read past the data is a sanitizer error.
    std::vector<char> buf(bytes.begin(), bytes.end());
    loaded r;
    std::FILE *fp = buf.empty() ? std::fopen("/dev/null", "rb") : fmemopen(buf.data(), buf.size(), "rb");
    if (!fp)
        return r;
    r.st = menu_load(fp, lw, dw);
    r.status = menu_load_status;
    if (!r.st) {
        r.left_at = std::ftell(fp);
        std::fclose(fp);
    }
    return r;
}

void put_word(std::string &b, size_t at, int v) {
    b[at] = static_cast<char>(v & 0xff);
    b[at + 1] = static_cast<char>((v >> 8) & 0xff);
}

const char *const two_menus = "menu top\n"
                              "Accounts | A | -> acc   | 12 | Look after accounts\n"
                              "Printers | p | 4 -> prn | -  | Look after printers\n"
                              "Quit     |   | 9        | 3  | Leave\n"
                              "menu acc\n"
                              "Add      | A | 0        | 20 | Add an account\n"
                              "Nothing  | N | -        | -  |\n"
                              "menu prn\n"
                              "Stop     | S | 5        | -  | Stop the printer\n";

TEST(MenuFile, RoundTripKeepsEveryRecordAndString) {
    loaded r = load_bytes(compile(two_menus));
    ASSERT_NE(r.st, nullptr) << "status " << r.status;
    EXPECT_EQ(r.status, 0);
    menu_state &st = *r.st;
    ASSERT_EQ(st.defs.size(), 3u);
    EXPECT_EQ(st.line_win, &line_win);
    EXPECT_EQ(st.desc_win, &desc_win);
    EXPECT_EQ(st.table, handler_table);
    EXPECT_EQ(st.current, &st.levels[0]);
    EXPECT_EQ(st.current->hook, -1);
    EXPECT_EQ(st.preselect, -1);
    EXPECT_EQ(st.flags, 0);

    const menu_def &top = st.defs[0];
    EXPECT_EQ(top.count, 3);
    EXPECT_STREQ(st.str(top.line), "Accounts  Printers  Quit");
    const int16_t cols[] = {0, 10, 20}, acts[] = {-1, 4, 9}, keys[] = {'A', 'P', 'Q'}, subs[] = {1, 2, 0},
                  help[] = {12, -1, 3};
    const char *descs[] = {"Look after accounts", "Look after printers", "Leave"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(top.column[i], cols[i]);
        EXPECT_EQ(top.action[i], acts[i]);
        EXPECT_EQ(top.hotkey[i], keys[i]);
        EXPECT_EQ(top.submenu[i], subs[i]);
        EXPECT_EQ(top.help[i], help[i]);
        EXPECT_STREQ(st.str(top.desc[i]), descs[i]);
    }
    EXPECT_EQ(top.column[3], 0) << "arrays are padded with zeros";

    const menu_def &acc = st.defs[1];
    EXPECT_EQ(acc.count, 2);
    EXPECT_STREQ(st.str(acc.line), "Add  Nothing");
    EXPECT_EQ(acc.action[1], -1);
    EXPECT_EQ(acc.submenu[1], 0);
    EXPECT_STREQ(st.str(acc.desc[1]), "");
    EXPECT_STREQ(st.str(st.defs[2].line), "Stop");

    // Pool order: each menu's line, then its descriptions; the pool's final
    // NUL starts no further string.
    ASSERT_EQ(st.strings.size(), 9u);
    EXPECT_EQ(st.strings[0], st.pool.data());
    EXPECT_STREQ(st.strings[8], "Stop the printer");
    menu_free(r.st);
}

TEST(MenuFile, DynamicMenuStringsAreIndexed) {
    // String 7 is the seventh description of the top menu.
    std::string src = "menu top\n";
    const char *descs[] = {"one",           "DYNAMIC MENU", "three",         "DYNAMIC MENU 99",
                           "DYNAMIC MENUx", "six",          "DYNAMIC MENU 3"};
    for (int i = 0; i < 7; ++i)
        src += std::string("I") + static_cast<char>('a' + i) + " | " + static_cast<char>('A' + i) + " | " +
               std::to_string(i) + " | - | " + descs[i] + "\n";
    std::memset(menu_dynamic_index, 0, sizeof menu_dynamic_index);
    loaded r = load_bytes(compile(src));
    ASSERT_NE(r.st, nullptr) << "status " << r.status;
    EXPECT_EQ(menu_dynamic_index[3], 7);
    for (int k = 0; k < MENU_DYNAMIC_SLOTS; ++k) {
        if (k != 3) {
            EXPECT_EQ(menu_dynamic_index[k], 0) << "entry " << k;
        }
    }
    menu_free(r.st);
}

TEST(MenuFile, OneItemThatDoesNothingLoads) {
    loaded r = load_bytes(compile("menu top\nOnly | O | - | - | does nothing\n"));
    ASSERT_NE(r.st, nullptr) << "status " << r.status;
    EXPECT_EQ(r.st->defs[0].action[0], -1);
    EXPECT_EQ(r.st->defs[0].submenu[0], 0);
    menu_free(r.st);
}

// Offsets in the compiled file of a top menu of two items and a submenu of
// one: 0 magic, 2 menu count, 4 item count, 6 line string, 8/10 columns,
// 12/14 actions, 16/18 keys, 20/22 descriptions, 24/26 submenus, 28/30 help;
// the submenu's record from 32; 48 pool size, 50 string count, 52 the pool
// of 24 bytes: "Ab  Cd", "first", "second", "E", "x".
const char *const small =
    "menu top\nAb | A | 1 | - | first\nCd | C | -> sub | - | second\nmenu sub\nE | E | 2 | - | x\n";

TEST(MenuFile, DamagedFilesAreRefused) {
    const std::string good = compile(small);
    ASSERT_EQ(good.size(), 52u + 24u);
    {
        loaded r = load_bytes(good);
        ASSERT_NE(r.st, nullptr);
        menu_free(r.st);
    }
    struct damage {
        const char *what;
        size_t at;
        int value;
        int status;
    };
    const damage cases[] = {
        {"bad magic", 0, 154, MENU_ERR_MAGIC},
        {"no menus", 2, 0, MENU_ERR_MENU_COUNT},
        {"negative menu count", 2, -1, MENU_ERR_MENU_COUNT},
        {"item count 0", 4, 0, MENU_ERR_ITEM_COUNT},
        {"item count 17", 4, 17, MENU_ERR_ITEM_COUNT},
        {"negative item count", 4, -2, MENU_ERR_ITEM_COUNT},
        {"menu-line string outside the pool", 6, 5, MENU_ERR_STRING},
        {"negative menu-line string", 6, -1, MENU_ERR_STRING},
        {"description outside the pool", 22, 5, MENU_ERR_STRING},
        {"submenu beyond the menus", 26, 2, MENU_ERR_SUBMENU},
        {"negative submenu", 24, -1, MENU_ERR_SUBMENU},
        {"columns not increasing", 10, 0, MENU_ERR_COLUMNS},
        {"column beyond the menu line", 10, 40, MENU_ERR_COLUMNS},
        {"negative column", 8, -1, MENU_ERR_COLUMNS},
        {"negative pool size", 48, -4, MENU_ERR_POOL},
        {"negative string count", 50, -1, MENU_ERR_POOL},
        {"fewer strings than the pool holds", 50, 4, MENU_ERR_POOL},
        {"more strings than the pool holds", 50, 6, MENU_ERR_POOL},
        {"pool larger than the file", 48, 100, MENU_ERR_SHORT},
    };
    for (const damage &d : cases) {
        SCOPED_TRACE(d.what);
        std::string b = good;
        put_word(b, d.at, d.value);
        loaded r = load_bytes(b);
        EXPECT_EQ(r.st, nullptr);
        EXPECT_EQ(r.status, d.status);
        EXPECT_GE(r.left_at, 0) << "the file stays open";
        menu_free(r.st);
    }
}

TEST(MenuFile, TruncatedAnywhereIsAShortRead) {
    const std::string good = compile(small);
    for (size_t len = 0; len < good.size(); ++len) {
        SCOPED_TRACE("length " + std::to_string(len));
        loaded r = load_bytes(good.substr(0, len));
        EXPECT_EQ(r.st, nullptr);
        EXPECT_EQ(r.status, len < 2 ? MENU_ERR_MAGIC : MENU_ERR_SHORT);
        menu_free(r.st);
    }
}

TEST(MenuFile, UnterminatedPoolStaysInside) {
    // The last byte of the pool is not a NUL: the last string still ends
    // inside the loader's copy.
    std::string b = compile(small);
    b.back() = 'y';
    loaded r = load_bytes(b);
    ASSERT_NE(r.st, nullptr) << "status " << r.status;
    EXPECT_STREQ(r.st->str(4), "xy");
    menu_free(r.st);
}

TEST(MenuFile, MissingWindowReadsNothing) {
    const std::string good = compile(small);
    loaded r = load_bytes(good, nullptr, &desc_win);
    EXPECT_EQ(r.st, nullptr);
    EXPECT_EQ(r.status, MENU_ERR_WINDOW);
    EXPECT_EQ(r.left_at, 0);
    r = load_bytes(good, &line_win, nullptr);
    EXPECT_EQ(r.status, MENU_ERR_WINDOW);
}

TEST(MenuFile, ReadWordIsLowByteFirstAndSigned) {
    char bytes[] = {'\x9b', '\x00', '\xfe', '\xff', '\x01'};
    std::FILE *fp = fmemopen(bytes, sizeof bytes, "rb");
    ASSERT_NE(fp, nullptr);
    EXPECT_EQ(menu_read_word(fp), 155);
    EXPECT_EQ(menu_read_word(fp), -2);
    EXPECT_FALSE(std::feof(fp));
    EXPECT_EQ(menu_read_word(fp), -1) << "half a word reads as -1";
    EXPECT_TRUE(std::feof(fp));
    std::fclose(fp);
}

} // namespace
