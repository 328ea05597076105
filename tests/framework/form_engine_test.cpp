// The form engine: its accessors and saved values over a fixture form, and
// in a pseudo-terminal the moves between fields, editing by field type, the
// program's check, chooser and action, and the default choosers.
#include "framework/form_engine.h"
#include "framework/messages.h"

#include "tests/support/sandbox.h"
#include "tests/support/terminal.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace testsupport;

namespace {

const std::string fixture = std::string(TESVAN_FIXTURES) + "/form_engine/demo.form";
const std::string demo = std::string(TESVAN_TEST_PROGRAMS) + "/form_demo";

// Field indexes of the "((every" form.
enum {
    A_TEXT,
    B_SELECT,
    C_VALUE,
    D_BOOLEAN,
    E_HEXVAL,
    F_DATE,
    G_USER,
    H_FILE,
    I_DIR,
    J_DEFINE,
    K_TIME,
    L_TTY,
    M_VSELECT,
    N_MENU,
    O_DISABLED,
    P_LIST
};

struct loaded_form {
    fm_form *form = nullptr;
    explicit loaded_form(const char *name) {
        EXPECT_TRUE(msg_load(TESVAN_FW_DIR "/libstrs"));
        FILE *fp = std::fopen(fixture.c_str(), "r");
        EXPECT_NE(fp, nullptr);
        form = fm_load(fp, name);
        std::fclose(fp);
    }
    ~loaded_form() { fm_free(form); }
};

} // namespace

TEST(FormValues, NumbersTextsAndChoices) {
    loaded_form lf("((every");
    fm_form *f = lf.form;
    ASSERT_NE(f, nullptr);
    // Seventy thousand: the full value, and its low 16 bits as a signed number.
    fm_set_value(f, C_VALUE, 70000);
    EXPECT_STREQ(fm_get_text(f, C_VALUE), "70000");
    EXPECT_EQ(fm_get_long(f, C_VALUE), 70000);
    EXPECT_EQ(fm_get_value(f, C_VALUE), 4464);
    // A number longer than the text length is formatted whole, then cut.
    fm_set_value(f, C_VALUE, -2000000000);
    EXPECT_STREQ(fm_get_text(f, C_VALUE), "-200000000");
    EXPECT_EQ(fm_get_long(f, C_VALUE), -2000000000);
    fm_set_hexval(f, E_HEXVAL, 255);
    EXPECT_STREQ(fm_get_text(f, E_HEXVAL), "00FF");
    EXPECT_STREQ(fm_set_text(f, A_TEXT, "longer than ten"), "longer tha");
    EXPECT_STREQ(fm_set_text(f, A_TEXT, nullptr), "");
    // Choices: numbers from the binding lines.
    const int *values = fm_choice_values(f, B_SELECT);
    ASSERT_NE(values, nullptr);
    EXPECT_EQ(values[0], 0);
    EXPECT_EQ(values[2], 2);
    EXPECT_EQ(values[3], -1);
    EXPECT_EQ(fm_choice_values(f, A_TEXT), nullptr);
    fm_select_value(f, B_SELECT, 2);
    EXPECT_EQ(fm_get_choice_value(f, B_SELECT), 2);
    EXPECT_STREQ(fm_get_choice_text(f, B_SELECT), "2");
    fm_select_value(f, B_SELECT, 7); // no such choice: no change
    EXPECT_EQ(fm_get_choice_value(f, B_SELECT), 2);
    fm_set_mask(f, D_BOOLEAN, 2);
    EXPECT_EQ(fm_get_mask(f, D_BOOLEAN), 2);
    // FILE and DIRECTORY fields hold a whole path.
    std::string path(300, 'p');
    path[0] = '/';
    EXPECT_EQ(fm_set_text(f, H_FILE, path.c_str()), path);
    // Geometry and the field table's edges.
    int row = -1, col = -1;
    EXPECT_EQ(fm_area_geometry(f, B_SELECT, 1, &row, &col), 5);
    EXPECT_EQ(row, 1);
    EXPECT_EQ(col, 15);
    EXPECT_EQ(fm_area_geometry(f, B_SELECT, 3, &row, &col), -1);
    EXPECT_EQ(fm_get_field(f, -1), nullptr);
    EXPECT_EQ(fm_get_field(f, f->nfields), nullptr);
    EXPECT_EQ(fm_free_rows_below(f, P_LIST), 1);
    EXPECT_EQ(fm_free_rows_below(f, A_TEXT), 16) << "only labels left of the areas and other areas";
    int rows = 0, width = 0;
    fm_layout_size(f, &rows, &width);
    EXPECT_EQ(rows, 16);
    EXPECT_EQ(width, 30);
    // Nothing has been changed by the user: the accessors never set the flag.
    EXPECT_EQ(fm_changed_fields(f), nullptr);
}

TEST(FormValues, SaveAndRestoreRoundTrip) {
    loaded_form lf("((every");
    fm_form *f = lf.form;
    ASSERT_NE(f, nullptr);
    fm_set_text(f, A_TEXT, "hello");
    fm_set_value(f, C_VALUE, 42);
    fm_select_value(f, B_SELECT, 1);
    fm_set_mask(f, D_BOOLEAN, 3);
    const std::string path = "/usr/lib/a/path/longer/than/its/area";
    fm_set_text(f, H_FILE, path.c_str());
    fm_set_current(f, C_VALUE);
    fm_values saved;
    ASSERT_EQ(fm_save_values(f, &saved), 1);
    {
        // Into a fresh copy of the form: the path comes back whole too.
        loaded_form fresh("((every");
        fm_restore_values(fresh.form, &saved);
        EXPECT_EQ(fm_get_text(fresh.form, H_FILE), path);
        EXPECT_STREQ(fm_get_text(fresh.form, A_TEXT), "hello");
    }
    fm_clear_value(f, A_TEXT);
    fm_clear_value(f, H_FILE);
    fm_set_value(f, C_VALUE, 7);
    fm_select_value(f, B_SELECT, 0);
    fm_set_mask(f, D_BOOLEAN, 0);
    fm_set_current(f, 0);
    fm_restore_values(f, &saved);
    fm_free_values(&saved);
    EXPECT_STREQ(fm_get_text(f, A_TEXT), "hello");
    EXPECT_STREQ(fm_get_text(f, C_VALUE), "42");
    EXPECT_EQ(fm_get_long(f, C_VALUE), 42);
    EXPECT_EQ(fm_get_choice_value(f, B_SELECT), 1);
    EXPECT_EQ(fm_get_mask(f, D_BOOLEAN), 3);
    EXPECT_EQ(fm_get_text(f, H_FILE), path);
    EXPECT_EQ(fm_current(f), C_VALUE);
    EXPECT_EQ(saved.text, nullptr);
}

TEST(FormValuesDeathTest, CurrentFieldOutsideTheFormIsFatal) {
    loaded_form lf("((nav");
    ASSERT_NE(lf.form, nullptr);
    EXPECT_EXIT(fm_set_current(lf.form, -1), ::testing::ExitedWithCode(1), "field index -1 out of range");
    EXPECT_EXIT(fm_set_current(lf.form, 4), ::testing::ExitedWithCode(1), "field index 4 out of range");
    fm_set_current(lf.form, 3);
    EXPECT_EQ(fm_current(lf.form), 3);
    // The note in row 4 stands under the first column of every area.
    EXPECT_EQ(fm_free_rows_below(lf.form, 0), 4);
    EXPECT_EQ(fm_free_rows_below(lf.form, 3), 1);
}

// ---- in the terminal --------------------------------------------------------------

namespace {

struct form_run {
    Sandbox sb;
    std::unique_ptr<Terminal> t;
    int runs = 0;
    int results_row = 17;
    explicit form_run(const char *form, std::vector<std::string> args = {}, const std::string &cwd = "",
                      const std::function<void(Sandbox &)> &prepare = nullptr, int rows = 25, int cols = 80) {
        if (prepare)
            prepare(sb);
        launch_options o;
        o.argv = {demo, fixture, form, "--out", sb.base() + "/form_results"};
        o.argv.insert(o.argv.end(), args.begin(), args.end());
        o.env = sb.env();
        o.cwd = cwd.empty() ? sb.base() : cwd;
        o.rows = rows;
        o.cols = cols;
        for (size_t i = 0; i + 1 < args.size(); ++i)
            if (args[i] == "--results-row")
                results_row = std::stoi(args[i + 1]);
        t = std::make_unique<Terminal>(o);
    }
    // Waits for the end of the next run; its key and current field.
    bool ended(int key, int current) {
        ++runs;
        return t->wait_for_row(results_row, "ended " + std::to_string(key) + " current " +
                                                std::to_string(current) + " run " + std::to_string(runs));
    }
    // One field's line of the results.
    std::string field(char letter) {
        std::istringstream in(sb.read_file(sb.base() + "/form_results"));
        std::string line;
        while (std::getline(in, line))
            if (!line.empty() && line[0] == letter)
                return line.substr(2);
        return "";
    }
    bool cursor_on(int row, int col) {
        return t->wait_until([&] { return t->cursor_row() == row && t->cursor_col() == col; },
                             "cursor at " + std::to_string(row) + "," + std::to_string(col));
    }
    void quit() {
        t->send("q");
        EXPECT_EQ(t->wait_exit_code(), 0);
    }
};

} // namespace

TEST(FormScreen, MovesBetweenFieldsWrapAndStop) {
    form_run r("((nav", {"--hide", "d"});
    ASSERT_TRUE(r.t->wait_for_text("Three:"));
    ASSERT_TRUE(r.cursor_on(0, 8));
    EXPECT_TRUE(r.t->wait_for_row(16, "First"));
    struct step {
        const char *key;
        int row;
    } steps[] = {{"Tab", 1}, {"Down", 2}, {"Down", 0}, {"Up", 2}, {"Home", 0}, {"End", 2}, {"Up", 1}};
    for (const auto &s : steps) {
        r.t->send_key(s.key);
        ASSERT_TRUE(r.cursor_on(s.row, 8)) << "after " << s.key;
    }
    r.t->send_key("Return"); // on to the third, the last enterable field
    ASSERT_TRUE(r.cursor_on(2, 8));
    r.t->send_key("Return");
    ASSERT_TRUE(r.ended(352, 0));
    r.quit();

    form_run s("((nav", {"--hide", "d", "--stop"});
    ASSERT_TRUE(s.cursor_on(0, 8));
    s.t->send_key("End");
    ASSERT_TRUE(s.cursor_on(2, 8));
    s.t->send_key("Down");
    ASSERT_TRUE(s.ended(257, 2));
    s.t->send(" "); // the next run starts where the last one stopped
    ASSERT_TRUE(s.cursor_on(2, 8));
    s.t->send_key("Home");
    s.t->send_key("Up");
    ASSERT_TRUE(s.ended(258, 0));
    s.t->send(" ");
    ASSERT_TRUE(s.cursor_on(0, 8));
    s.t->send_key("PgDn");
    ASSERT_TRUE(s.ended(267, 0));
    s.quit();
}

TEST(FormScreen, AFormLargerThanItsWindowIsRefusedBeforeItIsDrawn) {
    struct {
        const char *what;
        std::vector<std::string> args;
        int cols;
        const char *needs;
    } cases[] = {
        {"too few rows",
         {"--desc-row", "8", "--results-row", "9"},
         80,
         "needs 16 rows and 30 columns, its window has 8 and 80"},
        {"too few columns", {}, 25, "needs 16 rows and 30 columns, its window has 16 and 25"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        form_run r("((every", c.args, "", nullptr, 25, c.cols);
        EXPECT_EQ(r.t->wait_exit_code(), 1);
        std::string err = r.t->stderr_text();
        EXPECT_NE(err.find("Form file error: ((every: Cannot create a window: the form " +
                           std::string(c.needs) + "\n"),
                  std::string::npos)
            << err;
    }
}

TEST(FormScreen, EveryFieldHiddenEndsAtOnce) {
    form_run r("((nav", {"--hide-all"});
    ASSERT_TRUE(r.ended(-1, 0));
    EXPECT_EQ(r.t->screen_text().find("One:"), std::string::npos) << "nothing is drawn";
    r.quit();
}

TEST(FormScreen, EditingByFieldType) {
    form_run r("((every");
    ASSERT_TRUE(r.cursor_on(0, 9));
    // One key sequence a field, top to bottom; DISABLED is skipped, LIST is
    // the last field, so its Return accepts the form.
    const std::vector<std::string> typing = {
        "hello\r", // TEXT
        "g",       // SELECT: the hot key picks Green and ends the field
        "12ab3\r", // VALUE: letters refused
        " \r",     // BOOLEAN: space toggles the first flag
        "ff\r",    // HEXVAL: rewritten to the area's width
        "\r",      // DATE
        "\r",      // USER
        "\r",      // FILE
        "\r",      // DIRECTORY
        "\r",      // DEFINE without a chooser passes the key on
        "12:30\r", // TIME
        "tty01\r", // TTY
        "\r",      // VSELECT
        "\r",      // MENU
        "x\r",     // LIST
    };
    for (const auto &keys : typing)
        r.t->send(keys);
    ASSERT_TRUE(r.ended(352, 0));
    struct {
        char letter;
        const char *expect;
    } rows[] = {
        {'A', "text=hello value=0 choice=0 changed=1"},  {'B', "text=0 value=0 choice=1 changed=1"},
        {'C', "text=123 value=123 choice=0 changed=1"},  {'D', "text=YN value=1 choice=0 changed=1"},
        {'E', "text=00FF value=255 choice=0 changed=1"}, {'F', "text= value=0 choice=0 changed=0"},
        {'K', "text=12:30 value=0 choice=0 changed=1"},  {'L', "text=tty01 value=0 choice=0 changed=1"},
        {'O', "text= value=0 choice=0 changed=0"},       {'P', "text=x value=0 choice=0 changed=1"},
    };
    for (const auto &row : rows)
        EXPECT_EQ(r.field(row.letter), row.expect) << row.letter;
    // The whole form redrawn: the BOOLEAN's first flag on, the choice between
    // delimiters, the hexadecimal text.
    EXPECT_TRUE(r.t->wait_for_row(3, "Flags:  [Y] [N]"));
    EXPECT_TRUE(r.t->wait_for_row(1, "Colour:  Red  [Green]  Blue"));
    EXPECT_TRUE(r.t->wait_for_row(4, "Hex:    [00FF]"));
    r.quit();
}

TEST(FormScreen, NumberFieldsRefuseWhatTheyCannotHold) {
    struct {
        const char *what, *preset, *keys, *a, *b;
    } cases[] = {
        {"one above the range is refused, the old text kept and the field edited again", "b=00FF",
         "2147483648\r2147483647\r100000000\rff\r", "text=2147483647 value=2147483647 choice=0 changed=1",
         "text=00000000FF value=255 choice=0 changed=0"},
        {"the same number spelt another way is no change", "a=7", "007\r1F\r",
         "text=007 value=7 choice=0 changed=0", "text=000000001F value=31 choice=0 changed=1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        form_run r("((numbers", {"--text", c.preset});
        ASSERT_TRUE(r.cursor_on(0, 8));
        r.t->send(c.keys);
        ASSERT_TRUE(r.cursor_on(2, 8));
        r.t->send_key("Escape");
        ASSERT_TRUE(r.ended(354, 0));
        EXPECT_EQ(r.field('A'), c.a);
        EXPECT_EQ(r.field('B'), c.b);
        r.quit();
    }
}

TEST(FormScreen, ChoiceFieldsKeepOrTakeTheirChoice) {
    form_run r("((every");
    ASSERT_TRUE(r.cursor_on(0, 9));
    r.t->send_key("Tab");
    ASSERT_TRUE(r.t->wait_for_row(16, "Pick a colour")); // no area text: the field's own
    r.t->send_key("Right");
    ASSERT_TRUE(r.t->wait_for_row(16, "Green is the second")) << "the area's description";
    EXPECT_TRUE(r.t->wait_until([&] { return r.t->attrs_at(1, 15).reverse && r.t->attrs_at(1, 14).reverse; },
                                "the highlighted area and its delimiter column in standout"));
    r.t->send_key("Escape"); // keeps the old choice
    ASSERT_TRUE(r.ended(354, 0));
    EXPECT_EQ(r.field('B'), "text=0 value=0 choice=0 changed=0");
    r.t->send(" ");
    ASSERT_TRUE(r.cursor_on(0, 9));
    r.t->send_key("Tab");
    r.t->send_key("Right");
    r.t->send_key("Right");
    r.t->send_key("Down"); // takes the highlighted choice
    ASSERT_TRUE(r.cursor_on(2, 9));
    r.t->send_key("Down");
    r.t->send("y"); // a BOOLEAN hot key ends the field without toggling
    ASSERT_TRUE(r.cursor_on(4, 9));
    r.t->send_key("Escape");
    ASSERT_TRUE(r.ended(354, 0));
    EXPECT_EQ(r.field('B'), "text=0 value=0 choice=2 changed=1");
    EXPECT_EQ(r.field('D'), "text=YN value=0 choice=0 changed=0");
    r.quit();
}

TEST(FormScreen, TheProgramsCheckKeepsTheUserOnTheField) {
    form_run r("((nav", {"--check", "a", "--hide", "d"});
    ASSERT_TRUE(r.cursor_on(0, 8));
    r.t->send("no\r");
    ASSERT_TRUE(r.t->wait_for_row(24, "refused field A"));
    ASSERT_TRUE(r.cursor_on(0, 8));
    r.t->send_key("Escape"); // never checked
    ASSERT_TRUE(r.ended(354, 0));
    EXPECT_TRUE(r.t->wait_for_row(24, "refused field A"));
    r.t->send(" ");
    ASSERT_TRUE(r.cursor_on(0, 8));
    r.t->send("yes\r"); // the first character replaces the old text
    ASSERT_TRUE(r.t->wait_for_row(24, "checked field A"));
    ASSERT_TRUE(r.cursor_on(1, 8));
    r.t->send_key("Escape");
    ASSERT_TRUE(r.ended(354, 0));
    EXPECT_EQ(r.field('A'), "text=yes value=0 choice=0 changed=1");
    r.quit();
}

TEST(FormScreen, ChooserAndActionContracts) {
    form_run r("((nav", {"--chooser", "a", "--action", "b", "--hide", "d"});
    ASSERT_TRUE(r.cursor_on(0, 8));
    r.t->send("orig");
    r.t->send_key("F3");
    r.t->send("c"); // 354: the text before the chooser comes back
    ASSERT_TRUE(r.t->wait_for_row(0, "One:   [orig"));
    ASSERT_TRUE(r.cursor_on(0, 8));
    r.t->send_key("F3");
    r.t->send("s"); // 357: the new text, still in the field
    ASSERT_TRUE(r.t->wait_for_row(0, "One:   [STAY"));
    ASSERT_TRUE(r.cursor_on(0, 8));
    r.t->send_key("F3");
    r.t->send("l"); // a text longer than the field is refused, not cut
    r.t->send_key("F3");
    r.t->send("x"); // any other key: taken, on to the next field
    ASSERT_TRUE(r.cursor_on(1, 8));
    r.t->send("go");
    r.t->send_key("F4"); // the action key
    ASSERT_TRUE(r.cursor_on(2, 8));
    r.t->send_key("Escape");
    ASSERT_TRUE(r.ended(354, 0));
    EXPECT_EQ(r.field('A'), "text=TAKEN value=0 choice=0 changed=1");
    EXPECT_EQ(r.field('B'), "text=go+act value=0 choice=0 changed=1");
    // "?" and Return ask for the chooser; the "?" is not kept as text.
    r.t->send(" ");
    ASSERT_TRUE(r.cursor_on(0, 8));
    r.t->send("?\r");
    r.t->send("c");
    ASSERT_TRUE(r.t->wait_for_row(0, "One:   [          ]"));
    r.t->send_key("Escape");
    ASSERT_TRUE(r.ended(354, 0));
    EXPECT_EQ(r.field('A'), "text= value=0 choice=0 changed=1");
    r.quit();
}

TEST(FormScreen, QuestionMarkIsTextWithoutAChooser) {
    form_run r("((nav", {"--hide", "d"});
    ASSERT_TRUE(r.cursor_on(0, 8));
    r.t->send("?\r");
    ASSERT_TRUE(r.cursor_on(1, 8));
    r.t->send_key("Escape");
    ASSERT_TRUE(r.ended(354, 0));
    EXPECT_EQ(r.field('A'), "text=? value=0 choice=0 changed=1");
    r.quit();
}

TEST(FormScreen, DateFieldPicksFromTheCalendar) {
    form_run r("((every");
    ASSERT_TRUE(r.cursor_on(0, 9));
    for (int i = 0; i < 5; ++i)
        r.t->send_key("Down");
    ASSERT_TRUE(r.cursor_on(5, 9));
    r.t->send_key("F3");
    ASSERT_TRUE(r.t->wait_for_text("Su Mo Tu We Th Fr Sa"));
    r.t->send_key("Right");
    r.t->send_key("Return");
    ASSERT_TRUE(r.cursor_on(6, 9)) << "a chosen date moves on to the next field";
    r.t->send_key("Escape");
    ASSERT_TRUE(r.ended(354, 0));
    time_t tomorrow = time(nullptr) + 86400;
    struct tm tm {};
    localtime_r(&tomorrow, &tm);
    char want[32];
    strftime(want, sizeof want, "%m/%d/%Y", &tm);
    EXPECT_EQ(r.field('F'), std::string("text=") + want + " value=0 choice=0 changed=1");
    r.quit();
}

TEST(FormScreen, CalendarTooWideForTheScreenSaysSo) {
    form_run r("((every", {}, "", nullptr, 25, 60);
    ASSERT_TRUE(r.cursor_on(0, 9));
    for (int i = 0; i < 5; ++i)
        r.t->send_key("Down");
    ASSERT_TRUE(r.cursor_on(5, 9));
    r.t->send_key("F3");
    ASSERT_TRUE(r.t->wait_for_row(16, "Cannot create a window"));
    ASSERT_TRUE(r.cursor_on(5, 9)) << "the field waits for the next key";
    r.t->send_key("Escape");
    ASSERT_TRUE(r.ended(354, 0));
    EXPECT_EQ(r.field('F'), "text= value=0 choice=0 changed=0");
    r.quit();
}

TEST(FormScreen, UserFieldAppendsChosenAccounts) {
    form_run r("((every", {}, "", [](Sandbox &sb) {
        sb.add_passwd_line("bob:x:1002:1002::/home/bob:/bin/sh");
        sb.add_passwd_line("alice:x:1001:1001::/home/alice:/bin/sh");
    });
    ASSERT_TRUE(r.cursor_on(0, 9));
    for (int i = 0; i < 6; ++i)
        r.t->send_key("Down");
    ASSERT_TRUE(r.cursor_on(6, 9));
    r.t->send("carol");
    r.t->send_key("F3");
    ASSERT_TRUE(r.t->wait_for_text("alice"));
    EXPECT_TRUE(r.t->wait_for_text("bob"));
    r.t->send("  "); // marks alice and bob, the first two in byte order
    r.t->send_key("Return");
    ASSERT_TRUE(r.cursor_on(7, 9));
    r.t->send_key("Escape");
    ASSERT_TRUE(r.ended(354, 0));
    EXPECT_EQ(r.field('G'), "text=carol alice bob value=0 choice=0 changed=1");
    r.quit();
}

TEST(FormScreen, FileFieldBrowsesAndKeepsTheWholePath) {
    form_run r("((every", {}, "", [](Sandbox &sb) { sb.write_file("pick.txt", "x"); });
    ASSERT_TRUE(r.cursor_on(0, 9));
    for (int i = 0; i < 7; ++i)
        r.t->send_key("Down");
    ASSERT_TRUE(r.cursor_on(7, 9));
    r.t->send_key("F3");
    ASSERT_TRUE(r.t->wait_for_text("pick.txt"));
    r.t->send("p"); // the only item starting with "p": chosen at once
    ASSERT_TRUE(r.cursor_on(8, 9));
    r.t->send_key("Escape");
    ASSERT_TRUE(r.ended(354, 0));
    // Much longer than the 15 columns of the area: kept whole.
    EXPECT_EQ(r.field('H'), "text=" + r.sb.base() + "/pick.txt value=0 choice=0 changed=1");
    r.quit();
}

TEST(FormScreen, DirectoryChosenAtTheRootHasOneSlash) {
    form_run r("((every", {}, "/");
    ASSERT_TRUE(r.cursor_on(0, 9));
    for (int i = 0; i < 8; ++i)
        r.t->send_key("Down");
    ASSERT_TRUE(r.cursor_on(8, 9));
    r.t->send_key("F3");
    ASSERT_TRUE(r.t->wait_for_text("etc/"));
    r.t->send("e");
    ASSERT_TRUE(r.cursor_on(9, 9));
    r.t->send_key("Escape");
    ASSERT_TRUE(r.ended(354, 0));
    EXPECT_EQ(r.field('I'), "text=/etc value=0 choice=0 changed=1");
    r.quit();
}

TEST(FormScreen, UserPopUpStaysOnAShortScreen) {
    // 12 lines: below the field the pop-up would run off the screen, so it
    // goes above it and is kept on the screen, instead of ending the program.
    form_run r(
        "((short", {"--desc-row", "10", "--results-row", "11"}, "",
        [](Sandbox &sb) { sb.add_passwd_line("alice:x:1001:1001::/home/alice:/bin/sh"); }, 12);
    ASSERT_TRUE(r.cursor_on(4, 8));
    r.t->send_key("F3");
    ASSERT_TRUE(r.t->wait_for_text("alice"));
    EXPECT_TRUE(r.t->running());
    r.t->send(" ");
    r.t->send_key("Return");
    ASSERT_TRUE(r.cursor_on(5, 8));
    r.t->send_key("Escape");
    ASSERT_TRUE(r.ended(354, 0));
    EXPECT_EQ(r.field('A'), "text=alice value=0 choice=0 changed=1");
    r.quit();
}

TEST(FormScreen, DefineFieldIsFilledByItsChooserOnly) {
    form_run r("((every", {"--chooser", "j"});
    ASSERT_TRUE(r.cursor_on(0, 9));
    for (int i = 0; i < 9; ++i)
        r.t->send_key("Down");
    ASSERT_TRUE(r.t->wait_for_row(16, "Defined by a chooser"));
    r.t->send("c"); // the chooser cancels: the text stays, the key ends the form
    ASSERT_TRUE(r.ended(354, 0));
    EXPECT_EQ(r.field('J'), "text= value=0 choice=0 changed=0");
    r.t->send(" ");
    ASSERT_TRUE(r.cursor_on(0, 9));
    for (int i = 0; i < 9; ++i)
        r.t->send_key("Down");
    ASSERT_TRUE(r.t->wait_for_row(16, "Defined by a chooser"));
    r.t->send("x");
    ASSERT_TRUE(r.cursor_on(10, 9)) << "on to the next field with the chooser's key";
    EXPECT_TRUE(r.t->wait_for_row(9, "Define: [TAKEN"));
    r.t->send_key("Escape");
    ASSERT_TRUE(r.ended(354, 0));
    EXPECT_EQ(r.field('J'), "text=TAKEN value=0 choice=0 changed=1");
    r.quit();
}

TEST(FormScreen, DefineFieldWaitsAfterAChooserThatTookNothing) {
    struct {
        const char *what, *key;
    } cases[] = {{"the chooser stays (357)", "s"}, {"the chosen text is longer than the field", "l"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        form_run r("((every", {"--chooser", "j", "--text", "j=old"});
        ASSERT_TRUE(r.cursor_on(0, 9));
        for (int i = 0; i < 9; ++i)
            r.t->send_key("Down");
        ASSERT_TRUE(r.t->wait_for_row(16, "Defined by a chooser"));
        r.t->send(c.key);
        // The Tab reaches the field, not a chooser opened again at once.
        r.t->send_key("Tab");
        ASSERT_TRUE(r.cursor_on(10, 9));
        EXPECT_TRUE(r.t->wait_for_row(9, "Define: [old"));
        r.t->send_key("Escape");
        ASSERT_TRUE(r.ended(354, 0));
        EXPECT_EQ(r.field('J'), "text=old value=0 choice=0 changed=0");
        r.quit();
    }
}
