// Every screen of the accounts program finds its pages, confirm, error and
// exit forms in the installed form file, each with the fields its template
// asks for.
#include "accounts/form_templates.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "framework/messages.h"
#include "tests/accounts/auth_messages.h"
#include "tests/framework/offscreen.h"

// Runs initform for each screen in account_forms against the form file that kvf_set_form_file has
// made current. Messages and the form file must be in place before the first screen is
// initialised.
TEST(AccountForms, EveryScreenLoadsAgainstItsTemplates) {
    offscreen term(25, 80);
    ASSERT_TRUE(msg_load(TESVAN_FW_DIR "/libstrs"));
    load_auth_messages();
    const std::string path = std::string(TESVAN_DEF_DIR) + "/.authform";
    std::FILE *fp = std::fopen(path.c_str(), "r");
    ASSERT_NE(fp, nullptr) << path;
    kvf_set_form_file(fp, path.c_str());

    for (int i = 0; i < account_form_count; ++i) {
        const account_screen_forms &forms = account_forms[i];
        // Kept for the run, as a program keeps its screens.
        static auto *kept_pages = new std::vector<std::vector<form_rec>>(account_form_count);
        // Sized once for the whole table, so the screen and page addresses taken below stay valid
        // as later screens are added.
        static auto *kept_screens = new std::vector<screen>(account_form_count);
        std::vector<form_rec> &pages = (*kept_pages)[static_cast<size_t>(i)];
        // The pages are all pushed before pages.data() goes into the screen, because a later
        // push_back could move them.
        for (int p = 0; p < forms.pages; ++p)
            pages.push_back({forms.name, forms.templates[p]});
        screen *s = &(*kept_screens)[static_cast<size_t>(i)];
        *s = {forms.name, forms.pages, pages.data(), nullptr, nullptr, nullptr, {}};
        EXPECT_EQ(initform(s, forms.aux_mask), 0) << forms.name;
        for (int p = 0; p < forms.pages; ++p)
            EXPECT_EQ(pages[p].status, FLS_LOADED) << forms.name << " page " << p;
        // Bit number `slot` of aux_mask decides what is expected: a mask of 5 wants slots 0 and 2
        // loaded and the others FLS_NONE.
        for (int slot = 0; slot < AUX_COUNT; ++slot)
            EXPECT_EQ(s->aux[slot].status, (forms.aux_mask >> slot & 1) ? FLS_LOADED : FLS_NONE)
                << forms.name << " aux " << slot;
        if (forms.aux_mask & INITFORM_EXIT) {
            EXPECT_EQ(form_matches_template(s->aux[AUX_EXIT].form, uc_exit_template), 0) << forms.name;
        }
    }
    EXPECT_NE(account_screen("TC/E"), nullptr);
    EXPECT_EQ(account_screen("nosuch"), nullptr);
    // The form file is unset before it is closed, so no closed stream stays registered.
    kvf_set_form_file(nullptr, nullptr);
    std::fclose(fp);
}
