// Runs the line editor for the screen tests: one or more editors in a row
// (each on its own screen row), or the first area of a field of a form read
// from a form file.  After each editor ends, its key, text and cursor go to
// standard error as "key=K text=[T] cursor=C".
//
//   editline_demo [-w width] [-t text] [-c cursor] [-s scroll]
//                        [-p prompt] [-n editors] [-f digits] [-C]
//                        [-F form-file -N form-name [-i field]]
#include "framework/app_start.h"
#include "framework/form_file.h"
#include "framework/line_editor.h"
#include "framework/messages.h"

#include <unistd.h>

#include <cctype>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

void app_cleanup() {}

namespace {

int digits_only(el_state *, int ch) {
    return std::isdigit(ch);
}

void report(int key, const el_state &ed) {
    std::fprintf(stderr, "key=%d text=[%s] cursor=%d\n", key, ed.buf, el_cursor(&ed));
    std::fflush(stderr);
}

// Edits the first area of field `field` of the form, in a window laid over
// the area of the drawn layout, and puts the text back into the area.
int edit_form(const char *path, const char *name, int field) {
    FILE *fp = std::fopen(path, "r");
    if (!fp) {
        ap_end_clear();
        std::fprintf(stderr, "cannot open %s\n", path);
        return 2;
    }
    fm_form *form = fm_load(fp, name);
    std::fclose(fp);
    const int top = 2, left = 2;
    for (int r = 0; r < form->nrows; ++r)
        mvaddstr(top + r, left, form->rows[r].c_str());
    refresh();
    int status = 0;
    if (field < 0 || field >= form->nfields || form->fields[field].nareas == 0) {
        status = 3;
    } else {
        fm_area *a = form->fields[field].areas[0];
        WINDOW *w = newwin(1, a->width() > 0 ? a->width() : 1, top + a->row, left + a->first);
        std::vector<char> buf(static_cast<size_t>(a->len) + 1, '\0');
        el_state ed;
        el_init(&ed, w, buf.data(), a->len + 1, a->str(), nullptr, 0, 0);
        int key = el_run(&ed);
        std::snprintf(a->str(), static_cast<size_t>(a->len) + 1, "%s", buf.data());
        report(key, ed);
        el_release(&ed);
        delwin(w);
    }
    fm_free(form);
    return status;
}

} // namespace

int main(int argc, char **argv) {
    setlocale(LC_ALL, "");
    int width = 20, cursor = -1, scroll = 0, editors = 1, field = 0;
    bool digits = false, no_clear = false;
    std::string text, prompt;
    const char *form_file = nullptr, *form_name = nullptr;
    int opt;
    while ((opt = getopt(argc, argv, "w:t:c:s:p:n:fCF:N:i:")) != -1) {
        switch (opt) {
        case 'w':
            width = std::atoi(optarg);
            break;
        case 't':
            text = optarg;
            break;
        case 'c':
            cursor = std::atoi(optarg);
            break;
        case 's':
            scroll = std::atoi(optarg);
            break;
        case 'p':
            prompt = optarg;
            break;
        case 'n':
            editors = std::atoi(optarg);
            break;
        case 'f':
            digits = true;
            break;
        case 'C':
            no_clear = true;
            break;
        case 'F':
            form_file = optarg;
            break;
        case 'N':
            form_name = optarg;
            break;
        case 'i':
            field = std::atoi(optarg);
            break;
        default:
            return 2;
        }
    }
    // A tab cannot be passed through a command line easily: "\t" stands for one.
    for (size_t i; (i = text.find("\\t")) != std::string::npos;)
        text.replace(i, 2, "\t");

    ap_start();
    mvaddstr(1, 2, "editline demo");
    refresh();
    int status = 0;
    if (form_file && form_name) {
        status = edit_form(form_file, form_name, field);
    } else {
        for (int n = 0; n < editors; ++n) {
            WINDOW *w = newwin(1, width, 5 + n, 10);
            std::vector<char> buf(256, '\0');
            el_state ed;
            el_init(&ed, w, buf.data(), static_cast<int>(buf.size()), text.c_str(),
                    prompt.empty() ? nullptr : prompt.c_str(), cursor, scroll);
            if (digits)
                el_set_filter(&ed, digits_only);
            if (no_clear)
                el_set_clear_first(&ed, 0);
            int key = el_run(&ed);
            report(key, ed);
            el_release(&ed);
            delwin(w);
        }
    }
    ap_end_clear();
    return status;
}
