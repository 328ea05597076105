/*
 * Finds the templates by the screen's name and binds one to each page before initform loads them;
 * an unknown name or a different page count is fatal.
 */
#include "accounts/account_screen.h"

#include "accounts/form_templates.h"
#include "seclayer/diagnostics.h"
#include "seclayer/screen.h"

void load_account_screen(screen *s) {
    const account_screen_forms *forms = account_screen(s->name);
    if (!forms || forms->pages != s->pages)
        diag_fatal("load_account_screen s.n.h. (%s)", s->name);
    for (int i = 0; i < s->pages; ++i)
        s->forms[i].templ = forms->templates[i];
    if (initform(s, forms->aux_mask))
        initform_report(s);
}
