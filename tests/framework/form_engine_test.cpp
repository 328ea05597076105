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
const std::string demo = std::string(TESVAN_TEST_PROGRAMS) + "/forms2_form_demo";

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
    fm_set_text(f, H_FILE, "/etc/passwd");
    fm_set_current(f, C_VALUE);
    fm_values saved;
    ASSERT_EQ(fm_save_values(f, &saved), 1);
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
    EXPECT_STREQ(fm_get_text(f, H_FILE), "/etc/passwd");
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
    explicit form_run(const char *form, std::vector<std::string> args = {}, const std::string &cwd = "",
                      const std::function<void(Sandbox &)> &prepare = nullptr) {
        if (prepare)
            prepare(sb);
        launch_options o;
        o.argv = {demo, fixture, form, "--out", sb.base() + "/form_results"};
        o.argv.insert(o.argv.end(), args.begin(), args.end());
        o.env = sb.env();
        o.cwd = cwd.empty() ? sb.base() : cwd;
        t = std::make_unique<Terminal>(o);
    }
    // Waits for the end of the next run; its key and current field.
    bool ended(int key, int current) {
        ++runs;
        return t->wait_for_row(17, "ended " + std::to_string(key) + " current " + std::to_string(current) +
                                       " run " + std::to_string(runs));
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

TEST(FormScreen, EveryFieldHiddenEndsAtOnce) {
    form_run r("((nav", {"--hide-all"});
    ASSERT_TRUE(r.ended(-1, 0));
    EXPECT_EQ(r.t->screen_text().find("One:"), std::string::npos) << "nothing is drawn";
    r.quit();
}
