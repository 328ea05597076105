// A screen's forms: template checks, the load status of every page and
// auxiliary form with the report that names each problem, values put back on
// a later visit, and the explicit-value-or-default trio.
#include "seclayer/screen.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "framework/messages.h"
#include "seclayer/evod.h"
#include "seclayer/msgfile.h"
#include "tests/framework/offscreen.h"
#include "tests/support/fresh_process.h"

namespace {

// The tests take named forms from one fixture file, hand them to the layer, and then look at its
// results, the status fields and the forms' own texts and flags. form_file keeps that file open
// and registered while a test runs, since initform is not passed a file and finds it through the
// registration. Calls that end the program are made inside EXPECT_EXIT, whose child process takes
// the exit, so the test goes on with its forms unchanged.
const std::string fixture = std::string(TESVAN_FIXTURES) + "/seclayer/templates.forms";

struct form_file {
    std::FILE *fp = nullptr;
    // A constructor cannot use ASSERT, which returns from the function, so failures here are only
    // recorded.
    form_file() {
        EXPECT_TRUE(msg_load(TESVAN_FW_DIR "/libstrs"));
        fp = std::fopen(fixture.c_str(), "r");
        EXPECT_NE(fp, nullptr);
        kvf_set_form_file(fp, fixture.c_str());
    }
    ~form_file() {
        // The registration is cleared before the file is closed, so that the layer never holds a
        // closed stream.
        kvf_set_form_file(nullptr, nullptr);
        std::fclose(fp);
    }
    fm_form *load(const char *name) { return fm_try_load(fp, name, nullptr); }
};

bool hidden(fm_form *form, int field) {
    return fm_get_field(form, field)->flags & FM_HIDDEN;
}

// Templates carry no length; FT_END marks the end.
const form_template one_text[] = {{FM_TEXT, 0}, {FT_END, 0}};

} // namespace

TEST(FormTemplate, FieldsMustMatchInTypeChoicesAndRoom) {
    form_file file;
    // The second number is the count of choices for a select field and the rows of room for a
    // define field. Choices must run from 1 to that count without a gap: 1, 2 and 4 fail against
    // 3, where 4 is too high, and against 4, where 3 is missing.
    struct {
        const char *form;
        std::vector<form_template> templ;
        int result;
    } cases[] = {
        {"((t-pair", {{FM_TEXT, 0}, {FM_SELECT, 3}}, 0},
        {"((t-pair", {{FM_TEXT, 0}}, -1},                               // a field too many
        {"((t-pair", {{FM_TEXT, 0}, {FM_SELECT, 3}, {FM_TEXT, 0}}, -1}, // one too few
        {"((t-pair", {{FM_SELECT, 3}, {FM_TEXT, 0}}, -1},               // wrong types
        {"((t-sel12", {{FM_SELECT, 3}}, -1},                            // choice 3 missing
        {"((t-sel12", {{FM_VSELECT, 2}}, 0},                            // either kind of choice field
        {"((t-sel124", {{FM_SELECT, 3}}, -1},                           // 4 out of range
        {"((t-sel124", {{FM_SELECT, 4}}, -1},                           // 3 missing
        {"((t-define", {{FM_DEFINE, 3}}, 0},
        {"((t-define", {{FM_DEFINE, 4}}, -1}, // only three rows free below
        {"((t-define", {{FM_DEFINE, 0}}, 0},
        {"((t-date", {{FM_DATE, 0}}, 0},
        {"((t-date", {{FM_TEXT, 0}}, -1},
    };
    for (auto &c : cases) {
        fm_form *form = file.load(c.form);
        ASSERT_NE(form, nullptr) << c.form;
        // The end mark is added before data() is taken, as push_back may move the array.
        c.templ.push_back({FT_END, 0});
        EXPECT_EQ(form_matches_template(form, c.templ.data()), c.result) << c.form << " " << c.templ.size();
        fm_free(form);
    }

    // A match can alter the form: asking for 40 characters sets the area's length to 40 and flags
    // it. A newly loaded form keeps this apart from the cases above.
    fm_form *form = file.load("((t-pair");
    const form_template longer[] = {{FM_TEXT, 40}, {FM_SELECT, 3}, {FT_END, 0}};
    EXPECT_EQ(form_matches_template(form, longer), 0);
    EXPECT_EQ(fm_get_field(form, 0)->areas[0]->len, 40);
    EXPECT_TRUE(fm_get_field(form, 0)->flags & FM_LENGTH_SET);
    EXPECT_EQ(form_matches_template(form, nullptr), -1);
    fm_free(form);
}

TEST(ScreenForms, LoadStatusesReloadedValuesAndTheReport) {
    if (testsupport::rerun_in_fresh_process())
        return; // windows are kept for the life of the screen
    offscreen term(24, 80);
    form_file file;
    ASSERT_NE(mf_load(TESVAN_DEF_DIR "/.kvfmsgs", 0), nullptr);
    // Loaded forms are kept for the whole run, as a program's screens are.
    static form_rec pages[] = {{"First", one_text}, {"Second", one_text}};
    static screen s{"S1", 2, pages, nullptr, nullptr, nullptr, {}};
    // The result counts the problems: the mismatched second page and the unreadable error form
    // make 2. The exit form was not asked for, so it stays FLS_NONE and is not counted.
    EXPECT_EQ(initform(&s, INITFORM_CONFIRM | INITFORM_ERROR), 2);
    EXPECT_EQ(pages[0].status, FLS_LOADED);
    EXPECT_EQ(pages[1].status, FLS_MISMATCH);
    // A form that fails its template is not kept, so the status must be checked before the pointer
    // is used.
    EXPECT_EQ(pages[1].form, nullptr);
    EXPECT_EQ(s.aux[AUX_CONFIRM].status, FLS_LOADED);
    EXPECT_NE(s.aux[AUX_CONFIRM].win, nullptr);
    EXPECT_EQ(s.aux[AUX_ERROR].status, FLS_UNREADABLE);
    EXPECT_EQ(s.aux[AUX_EXIT].status, FLS_NONE);

    // A later visit starts from the form file's values again.
    fm_set_text(pages[0].form, 0, "changed");
    // Both the text and the change mark are set, so that the next visit has to undo each of them.
    field_mark_changed(pages[0].form, 0);
    initform(&s, INITFORM_CONFIRM | INITFORM_ERROR);
    EXPECT_EQ(pages[0].status, FLS_RELOADED);
    EXPECT_STREQ(fm_get_text(pages[0].form, 0), "initial");
    EXPECT_EQ(form_changed(pages[0].form), 0);
    EXPECT_EQ(s.aux[AUX_CONFIRM].status, FLS_RELOADED);

    // Pages are numbered from 0 in form names, so the second page is reported as S1-form1.
    EXPECT_EXIT(initform_report(&s), testing::ExitedWithCode(3),
                "The form does not have the fields the screen needs: S1-form1\n"
                ".*The form could not be read: S1-error\n"
                ".*2 problem\\(s\\) with the forms in .*templates\\.forms");

    // Names are looked up only when the form file could hold them.
    struct {
        // The page suffix "-form0" adds 6 characters. ABCDEF makes 12 and is looked up, though
        // without success; ABCDEFG makes 13 and is refused by its length.
        const char *name;
        int status;
    } names[] = {{"ABCDEF", FLS_UNREADABLE}, {"ABCDEFG", FLS_NAME}, {"LONGSCREENX", FLS_NAME}};
    for (auto &n : names) {
        // A new record for each name keeps an earlier status from counting as a reload.
        form_rec page[] = {{"Page", one_text}};
        screen named{n.name, 1, page, nullptr, nullptr, nullptr, {}};
        EXPECT_EQ(initform(&named, 0), 1) << n.name;
        EXPECT_EQ(page[0].status, n.status) << n.name;
    }
}

TEST(ExplicitOrDefault, ChoiceHidesShowsAndChecksTheValue) {
    form_file file;
    ASSERT_NE(mf_load(TESVAN_DEF_DIR "/.kvfmsgs", 0), nullptr);
    fm_form *form = file.load("((t-evod");
    ASSERT_NE(form, nullptr);
    evod trio;

    // The trio takes three fields in a row from the given index: 0 the choice, 1 the default, 2
    // the explicit value. With a default and no explicit value, the default is chosen.
    evod_init(&trio, form, 0, "/bin/sh", nullptr);
    EXPECT_EQ(evod_is_explicit(&trio), 0);
    EXPECT_TRUE(hidden(form, 1));
    EXPECT_TRUE(hidden(form, 2));
    EXPECT_STREQ(evod_value(&trio), "/bin/sh");

    fm_select_value(form, 0, EVOD_EXPLICIT);
    // evod_chk has to run after the choice changes, as it is what shows or hides the value field.
    // It gives -1 for the choice and the field's own number for an accepted value.
    EXPECT_EQ(evod_chk(&trio, 0), -1);
    EXPECT_FALSE(hidden(form, 2));
    fm_set_text(form, 2, "/bin/ksh");
    EXPECT_EQ(evod_chk(&trio, 2), 2);
    EXPECT_STREQ(evod_value(&trio), "/bin/ksh");
    fm_select_value(form, 0, EVOD_DEFAULT);
    EXPECT_EQ(evod_chk(&trio, 0), -1);
    EXPECT_TRUE(hidden(form, 2));
    // Going back to the default also clears the text that was typed.
    EXPECT_STREQ(fm_get_text(form, 2), "");

    // Without a default the explicit value is the only choice.
    evod_init(&trio, form, 0, nullptr, "/bin/csh");
    EXPECT_EQ(evod_is_explicit(&trio), 1);
    EXPECT_FALSE(hidden(form, 2));
    EXPECT_STREQ(fm_get_text(form, 1), "(none)");
    fm_select_value(form, 0, EVOD_DEFAULT);
    // With no default to fall back on, this choice is refused with -2 and the explicit text stays.
    EXPECT_EQ(evod_chk(&trio, 0), -2);
    EXPECT_STREQ(fm_get_text(form, 2), "/bin/csh");
    evod_enable(&trio);
    EXPECT_EQ(evod_is_explicit(&trio), 1);

    evod_disable(&trio);
    EXPECT_TRUE(hidden(form, 0));
    EXPECT_TRUE(hidden(form, 2));
    // The explicit text is made blank and a default supplied while the trio is disabled; enabling
    // it then settles on the default.
    fm_set_text(form, 2, " ");
    evod_set_default(&trio, "/bin/sh");
    evod_enable(&trio);
    EXPECT_FALSE(hidden(form, 0));
    EXPECT_EQ(evod_is_explicit(&trio), 0);
    EXPECT_TRUE(hidden(form, 2));
    // Taking the default away moves the choice back to explicit at once, with no call to evod_chk.
    evod_set_default(&trio, nullptr);
    EXPECT_EQ(evod_is_explicit(&trio), 1);

    // Field 1 only displays the default, so a check of it ends the program with status 3.
    EXPECT_EXIT(evod_chk(&trio, 1), testing::ExitedWithCode(3),
                "evod_chk s\\.n\\.h\\. \\(f1 = 0, fieldno = 1\\)");
    fm_free(form);
}
