// The form-file reader against small fixture files: the records it builds,
// the header lookup, split_commas' rules, and the fatal report (message,
// form name, line number, exit status 1) for every kind of broken form.
#include "framework/form_file.h"
#include "framework/messages.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace {

// Parses small fixture forms with the form-file reader and compares the resulting records, or runs
// a failing parse in a child process and compares its exit status and error output. Tests that
// want a record call load(), which opens the fixture, parses one named form and closes the stream
// again. Tests of fatal reports keep the stream themselves and build the expected text with
// msg3(), so open_fixture(), which loads the message library, has to run first. Streams and forms
// sit in unique_ptrs, so they are released even when an ASSERT leaves a test early.
struct file_closer {
    void operator()(FILE *f) const {
        if (f)
            std::fclose(f);
    }
};
using file_ptr = std::unique_ptr<FILE, file_closer>;

// Loads the message library before touching the fixture, because both the expected texts and the
// reader's own reports depend on it. A failed open is recorded as a test failure and gives an
// empty pointer, which callers must check. EXPECT is used because an ASSERT cannot return from a
// function with a result.
file_ptr open_fixture(const std::string &name) {
    msg_load(TESVAN_FW_DIR "/libstrs");
    std::string path = std::string(TESVAN_FIXTURES) + "/forms/" + name;
    FILE *f = std::fopen(path.c_str(), "r");
    EXPECT_NE(f, nullptr) << path;
    return file_ptr(f);
}

struct form_deleter {
    void operator()(fm_form *f) const { fm_free(f); }
};
using form_ptr = std::unique_ptr<fm_form, form_deleter>;

// The stream closes on return while the form lives on, so the record must not need the file after
// parsing. The result is empty when the fixture cannot be opened; tests therefore ASSERT it before
// looking inside.
form_ptr load(const std::string &file, const char *name) {
    file_ptr f = open_fixture(file);
    return form_ptr(f ? fm_load(f.get(), name) : nullptr);
}

std::string msg3(int n) {
    return msg_get(n, 3) ? msg_get(n, 3) : "";
}

// Form names start with "((" and messages may hold brackets, which a regex would take as syntax.
// In the replacement, $& stands for the matched character, so "((ab" becomes "\(\(ab".
std::string quote_regex(const std::string &s) {
    static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
    return std::regex_replace(s, special, R"(\$&)");
}

} // namespace

TEST(FormFile, ExampleFormGivesFieldsRowsAndBoundAreas) {
    form_ptr f = load("example.form", "((example");
    ASSERT_TRUE(f);
    EXPECT_STREQ(f->name, "((example");
    EXPECT_EQ(f->help, 40);
    ASSERT_EQ(f->nfields, 2);
    EXPECT_EQ(f->fields[0].type, FM_TEXT);
    EXPECT_EQ(*f->fields[0].desc, "Name of the new group");
    EXPECT_EQ(f->fields[0].help, 41);
    EXPECT_EQ(f->fields[1].type, FM_SELECT);
    EXPECT_EQ(f->fields[1].help, 0);

    ASSERT_EQ(f->nrows, 3);
    EXPECT_EQ(f->rows[0], "");
    // The area shows as blanks in the row text: its 12 columns run from 15 to 26, past the label
    // that ends at column 12.
    EXPECT_EQ(f->rows[1], "  Group name:               ");
    EXPECT_EQ(f->rows[2], "  Kind:        Local    Shared ");

    ASSERT_EQ(f->areas.size(), 3u);
    const fm_area &name = *f->areas[0];
    EXPECT_EQ(name.row, 1);
    EXPECT_EQ(name.first, 15);
    EXPECT_EQ(name.width(), 12);
    EXPECT_EQ(name.len, 12);
    EXPECT_STREQ(name.str(), "");
    EXPECT_EQ(*name.desc, "Eight letters at most");

    const fm_field &kind = f->fields[1];
    ASSERT_EQ(kind.nareas, 2);
    // A field's area pointers refer to the same objects the form holds in its areas, so they are
    // valid no longer than the form.
    EXPECT_EQ(kind.areas[0], f->areas[1].get());
    // The areas of a SELECT field hold their own position in the field as text, counted from 0.
    EXPECT_STREQ(kind.areas[0]->str(), "0");
    EXPECT_STREQ(kind.areas[1]->str(), "1");
    EXPECT_STREQ(kind.hotkeys, "ls");
    EXPECT_FALSE(kind.areas[0]->desc.has_value());
    EXPECT_EQ(f->fields[0].hotkeys[0], '\0');
}

TEST(FormFile, EveryFieldTypeAndTheAreaRules) {
    form_ptr f = load("types.form", "((alltypes");
    ASSERT_TRUE(f);
    ASSERT_EQ(f->nfields, 17);
    // The fixture lists its fields in the order of the type constants, so a constant doubles as
    // the field index here and in the checks below. A new type needs its field at the matching
    // position.
    for (int t = 0; t < FM_TYPE_COUNT; ++t)
        EXPECT_EQ(f->fields[t].type, t) << "field " << t;
    EXPECT_EQ(f->fields[16].type, FM_TEXT) << "an unknown type name gives TEXT";
    EXPECT_EQ(f->fields[FM_DISABLED].flags, FM_DISABLED_FLAG);
    EXPECT_EQ(f->fields[FM_TEXT].flags, 0);
    EXPECT_EQ(f->fields[FM_LIST].list.size(), static_cast<size_t>(FM_LIST_SLOTS));
    EXPECT_TRUE(f->fields[FM_TEXT].list.empty());
    EXPECT_EQ(*f->fields[FM_VALUE].desc, "A number");
    EXPECT_EQ(f->fields[FM_VALUE].help, 3);

    ASSERT_EQ(f->areas.size(), 4u);
    // An area of width 2 still holds ten characters, and the initial text is
    // cut to them.
    EXPECT_EQ(f->areas[0]->width(), 2);
    EXPECT_EQ(f->areas[0]->len, 10);
    EXPECT_STREQ(f->areas[0]->str(), "too long f");
    // BOOLEAN choices; a missing hot key is a blank, an empty one ends the list.
    const fm_field &flags = f->fields[FM_BOOLEAN];
    ASSERT_EQ(flags.nareas, 2);
    EXPECT_STREQ(flags.areas[0]->str(), "YN");
    EXPECT_STREQ(flags.areas[1]->str(), "NY");
    EXPECT_EQ(flags.hotkeys[0], 'y');
    EXPECT_EQ(flags.hotkeys[1], '\0');
    EXPECT_EQ(*flags.areas[1]->desc, "second flag");
    // A LIST area: 1024 characters, empty, its initial value unused; the
    // buffer has room for the end of string after them.
    const fm_area &list = *f->fields[FM_LIST].areas[0];
    EXPECT_EQ(list.len, FM_LIST_TEXT);
    EXPECT_EQ(list.text.size(), static_cast<size_t>(FM_LIST_TEXT) + 1);
    EXPECT_STREQ(list.str(), "");
}

TEST(FormFile, TwentyHotKeysKeepTheirEnd) {
    form_ptr f = load("hotkeys.form", "((twenty");
    ASSERT_TRUE(f);
    const fm_field &a = f->fields[0];
    ASSERT_EQ(a.nareas, FM_MAX_FIELD_AREAS);
    // Twenty letters put the end of string at index 20, so the hot-key buffer needs one character
    // more than FM_MAX_FIELD_AREAS.
    EXPECT_STREQ(a.hotkeys, "abcdefghijklmnopqrst") << "lower-cased, and ended after the twentieth";
    EXPECT_STREQ(a.areas[19]->str(), "19");
    EXPECT_STREQ(f->fields[1].hotkeys, "z");
}

TEST(FormFile, TheRestOfALongLineIsIgnored) {
    form_ptr f = load("long.form", "((long");
    ASSERT_TRUE(f);
    // The line is cut at 255 characters and the first seven come before the description, which
    // leaves 248.
    EXPECT_EQ(f->fields[0].desc->size(), static_cast<size_t>(FM_MAX_LINE) - 7);
    // The first row is cut after 255 characters, so the area written after
    // them is not there.
    ASSERT_EQ(f->areas.size(), 1u);
    // Row 1 also shows that the cut-off tail was dropped: read as a line of its own, it would have
    // pushed this area further down.
    EXPECT_EQ(f->areas[0]->row, 1);
    EXPECT_EQ(f->rows[0].size(), static_cast<size_t>(FM_MAX_LINE));
}

TEST(FormFile, HeaderLookupNeedsWhiteSpaceAfterTheName) {
    // "((ab" is the start of "((abcd", so a bare prefix comparison could pick the wrong form. The
    // last two names are headers of one body and must both lead to it.
    struct {
        const char *name;
        const char *desc;
    } cases[] = {
        {"((ab", "short name form"},
        {"((abcd", "long name form"},
        {"((first", "shared body"},
        {"((second", "shared body"},
    };
    for (const auto &c : cases) {
        form_ptr f = load("headers.form", c.name);
        ASSERT_TRUE(f) << c.name;
        ASSERT_EQ(f->nfields, 1) << c.name;
        EXPECT_EQ(*f->fields[0].desc, c.desc) << c.name;
        EXPECT_EQ(f->nrows, 1) << c.name;
    }
}

TEST(FormFile, LookupReportsMissingAndOverlongNamesToTheCaller) {
    file_ptr fp = open_fixture("headers.form");
    // The expected result changes from one call to the next, starting from -1, so a call that
    // forgot to set it would be caught by the leftover value.
    int r = -1;
    EXPECT_EQ(fm_try_load(fp.get(), "((abc", &r), nullptr);
    EXPECT_EQ(r, FM_NOT_FOUND);
    // The limit counts the two opening brackets: this name has 15 characters with them.
    EXPECT_EQ(fm_try_load(fp.get(), "((a_name_of_15c", &r), nullptr);
    EXPECT_EQ(r, FM_NAME_TOO_LONG);
    EXPECT_EQ(fm_try_load(nullptr, "((ab", &r), nullptr);
    EXPECT_EQ(r, FM_NOT_FOUND);
    // Without a stream fm_load returns null, whereas a missing form in an open file ends the
    // program.
    EXPECT_EQ(fm_load(nullptr, "((ab"), nullptr);

    // A 14-character name is allowed; fm_read keeps a record that already
    // holds the asked-for name as it is.
    form_ptr f(fm_try_load(fp.get(), "((first", &r));
    // The same stream has already been searched in vain for "((abc", so finding a form now
    // requires that a lookup does not depend on where the last one stopped.
    ASSERT_TRUE(f);
    EXPECT_EQ(r, FM_FOUND);
    // The changed row is a marker: parsing the form again would restore the fixture's text.
    f->rows[0] = "changed";
    fm_read(f.get(), fp.get(), "((first");
    EXPECT_EQ(f->rows[0], "changed");
    // Another name refills the same record in place, its name included.
    fm_read(f.get(), fp.get(), "((ab");
    EXPECT_EQ(*f->fields[0].desc, "short name form");
    EXPECT_STREQ(f->name, "((ab");
}

TEST(FormFile, QuotedRowsAndItemsAndAnOpenEnd) {
    form_ptr f = load("quoted.form", "((quoted");
    ASSERT_TRUE(f);
    EXPECT_EQ(*f->fields[1].desc, "Desc, with comma");
    EXPECT_EQ(f->fields[1].help, 7);
    EXPECT_FALSE(f->fields[0].desc.has_value());
    // The quoted row keeps its three leading blanks and loses both quotes.
    EXPECT_EQ(f->rows[0], "   Label" + std::string(13, ' '));
    ASSERT_EQ(f->areas.size(), 3u);
    // Columns are counted in the row without its quotes: the area covers 10 to 19 of 21 columns.
    EXPECT_EQ(f->areas[0]->first, 10);
    EXPECT_EQ(f->areas[0]->width(), 10);
    // A quoted initial value keeps its comma; what follows the quote up to
    // the next comma is passed over.
    EXPECT_STREQ(f->areas[0]->str(), "a, b");
    EXPECT_EQ(f->fields[0].hotkeys[0], 'x');
    EXPECT_EQ(*f->areas[0]->desc, "first area");
    EXPECT_EQ(f->areas[0]->help, 12);
    // Letter, two empty items and a description.
    const fm_field &b = f->fields[1];
    ASSERT_EQ(b.nareas, 1);
    EXPECT_STREQ(b.areas[0]->str(), "");
    EXPECT_EQ(b.hotkeys[0], '\0');
    EXPECT_EQ(*b.areas[0]->desc, "Only a description");
    // The file ends without "))": the third area stays unbound.
    EXPECT_EQ(f->fields[2].nareas, 0);
}

TEST(FormFile, LineEndsAreStrippedBeforeParsing) {
    form_ptr f = load("crlf.form", "((crlf");
    ASSERT_TRUE(f);
    // These are exact comparisons, so a carriage return left on the line would make them fail.
    EXPECT_EQ(*f->fields[0].desc, "line ends");
    EXPECT_EQ(f->rows[0], "Quoted" + std::string(7, ' '));
    EXPECT_EQ(*f->areas[0]->desc, "z");
}

// Blanks before an item are dropped but those after it stay, as in "a ". An empty item between
// commas counts, while a comma at the very end adds none. When the limit is reached the remainder
// is discarded, so "a,b,c" with limit 2 gives "b" and not "b,c" as its last item.
TEST(SplitCommas, Rules) {
    struct {
        const char *line;
        int n;
        std::vector<std::string> items;
    } cases[] = {
        {"a,b,c", 10, {"a", "b", "c"}},
        {"  a ,  b", 10, {"a ", "b"}},
        {"a,,b", 10, {"a", "", "b"}},
        {"a,b,", 10, {"a", "b"}},
        {"'x,y' junk,z", 10, {"x,y", "z"}},
        {"\"open, to the end", 10, {"open, to the end"}},
        {"a,'',b", 10, {"a", "", "b"}},
        {"a,b,c", 2, {"a", "b"}},
        {"", 10, {}},
        {"   ", 10, {}},
    };
    for (const auto &c : cases) {
        // split_commas takes a writable buffer, so the literal is copied first. The copy stays
        // alive until the items have been compared.
        std::string buf = c.line;
        // Ten slots match the largest limit in the table; a case with a higher limit needs a
        // larger array.
        char *items[10];
        // Every slot starts non-null, so a null found later must have been written by
        // split_commas.
        for (char *&p : items)
            p = buf.data();
        int n = split_commas(buf.data(), items, c.n);
        ASSERT_EQ(n, static_cast<int>(c.items.size())) << c.line;
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(items[i], c.items[i]) << c.line << " item " << i;
        // Slots between the count and the limit must be null: "a,,b" fills three of ten, leaving 3
        // to 9 to check.
        for (int i = n; i < c.n; ++i)
            EXPECT_EQ(items[i], nullptr) << c.line << " slot " << i;
    }
}

struct broken_case {
    const char *file;
    const char *name;
    int message;
    int line;
};

// googletest finds this by argument-dependent lookup when it prints a parameter, so it must stay
// in the namespace of broken_case.
void PrintTo(const broken_case &c, std::ostream *os) {
    *os << c.file << " " << c.name << " message " << c.message << " line " << c.line;
}

class BrokenForm : public ::testing::TestWithParam<broken_case> {};

TEST_P(BrokenForm, IsFatalWithMessageNameAndLine) {
    const broken_case &c = GetParam();
    file_ptr fp = open_fixture(c.file);
    ASSERT_TRUE(fp);
    std::string text = msg3(c.message);
    // Message 10 is reported with a blank and a bracket after its library text.
    if (c.message == 10)
        text += " ]";
    std::string expected = msg3(14) + c.name + ": " + std::to_string(c.line) + ": " + text + "\n";
    // The parse runs in a child process, so its exit does not end the test run. The anchors make
    // the report the whole error output; extra text before or after it fails the case.
    EXPECT_EXIT(fm_load(fp.get(), c.name), ::testing::ExitedWithCode(1), "^" + quote_regex(expected) + "$");
}

// Messages 0 to 10 are each provoked at least once. Message 3 needs input that ends inside a form,
// hence the two separate eof files.
INSTANTIATE_TEST_SUITE_P(
    FormFile, BrokenForm,
    ::testing::Values(
        broken_case{"broken.form", "((dclose", 0, 2}, broken_case{"broken.form", "((dcloserow", 0, 3},
        broken_case{"broken.form", "((fields", 1, 26}, broken_case{"broken.form", "((badfield", 2, 4},
        broken_case{"broken.form", "((oneitem", 2, 1}, broken_case{"eof_fields.form", "((eoff", 3, 2},
        broken_case{"eof_layout.form", "((eofl", 3, 3}, broken_case{"broken.form", "((areas", 4, 3},
        broken_case{"broken.form", "((rows", 5, 27}, broken_case{"broken.form", "((bindings", 5, 6},
        broken_case{"broken.form", "((unbound", 6, 6}, broken_case{"broken.form", "((noitems", 7, 5},
        broken_case{"broken.form", "((badletter", 8, 5}, broken_case{"broken.form", "((alias", 8, 9},
        broken_case{"broken.form", "((fieldareas", 9, 25}, broken_case{"broken.form", "((open", 10, 3}),
    [](const auto &info) {
        // Test names may hold only letters, digits and underscores, so the leading "((" is
        // skipped: "((badfield" with message 2 becomes "badfield_2".
        std::string n = std::string(info.param.name + 2) + "_" + std::to_string(info.param.message);
        return n;
    });

// Each report is a whole line: the message texts have no newline of their own.
TEST(FormFile, MissingFormAndOverlongNameAreFatal) {
    file_ptr fp = open_fixture("headers.form");
    ASSERT_TRUE(fp);
    char buf[200];
    // Messages 12 and 13 are printf formats that take the form name. Unlike the reports on broken
    // forms, these have no separate name and line number after the common prefix, message 14.
    std::snprintf(buf, sizeof buf, msg3(12).c_str(), "((nosuch");
    EXPECT_EXIT(fm_load(fp.get(), "((nosuch"), ::testing::ExitedWithCode(1),
                "^" + quote_regex(msg3(14) + buf + "\n") + "$");
    std::snprintf(buf, sizeof buf, msg3(13).c_str(), "((fifteen_chars");
    EXPECT_EXIT(fm_load(fp.get(), "((fifteen_chars"), ::testing::ExitedWithCode(1),
                "^" + quote_regex(msg3(14) + buf + "\n") + "$");
}
