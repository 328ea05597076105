// Application lists on file: every text the editor can hold comes back from
// a save and a reload as it was, or is refused before anything is written;
// lines of any length; the older format converted; the placeholders that
// give every menu its new-entry item; a failed write keeps the old list.
#include "shlib/app_list.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <memory>

namespace {

using testsupport::TempDir;
using list_ptr = std::unique_ptr<apl_list, void (*)(apl_list *)>;

// A failed read gives an empty pointer, for which unique_ptr does not call apl_dispose, so the
// tests can compare the result with nullptr directly.
list_ptr read_list(const std::string &path) {
    return list_ptr(apl_read(path.c_str()), apl_dispose);
}

// The help number 7 is arbitrary but not zero, so a field lost on the way to the file would show.
// The menu is left as a new entry has it, which the reload test finds to be 1.
apl_entry command_entry(const std::string &name, const std::string &desc, const std::string &command,
                        int type = 1) {
    apl_entry e;
    e.name = name;
    e.description = desc;
    e.command = command;
    e.help = 7;
    e.type = type;
    return e;
}

// Entries and labels are parallel lists: an entry added without its label would put each later
// label beside the wrong entry.
void add(apl_list &list, const apl_entry &e) {
    list.entries.push_back(e);
    list.labels.push_back(apl_entry_label(e));
}

// The real entries of a list, placeholders left out.
std::vector<apl_entry> real_entries(const apl_list &list) {
    // Reading a list adds new-entry items that were never in the file, so a reloaded list is
    // longer than the saved one until they are removed.
    std::vector<apl_entry> out;
    for (const apl_entry &e : list.entries)
        if (!apl_is_placeholder(e))
            out.push_back(e);
    return out;
}

TEST(AppListFile, TextsSurviveSaveAndReload) {
    const std::string long_command = "/bin/echo " + std::string(900, 'x');
    // Each case forces a choice about quoting. A comma needs quotes, and the kind used must not
    // occur in the text; a leading quote would otherwise be taken for an opening one; blanks at
    // either end must not be trimmed. The names and descriptions stay within the 12 and 20
    // characters the reader keeps, so nothing is lost by cutting.
    struct text_case {
        const char *why;
        std::string name, desc, command;
    } cases[] = {
        {"plain", "Who", "Users logged in", "who -u"},
        {"comma in the description", "Df", "Free, used", "df -k"},
        {"comma and double quote", "Say", "a \"b\", c", "echo \"x, y\""},
        {"comma and single quote", "It's", "it's, here", "echo 'a, b'"},
        {"leading blank", " lead", "  two blanks", " /bin/true"},
        {"leading double quote", "\"q", "\"quoted\" start", "\"/bin/x\" y"},
        {"leading single quote", "'q", "'single' start", "'/bin/x' y"},
        {"trailing blanks", "tail  ", "desc  ", "cmd  "},
        {"empty command", "Nothing", "does nothing", ""},
        {"long command", "Long", "a long command", long_command},
    };
    TempDir dir;
    std::string path = dir.file("list");
    apl_list list;
    for (const text_case &c : cases)
        add(list, command_entry(c.name, c.desc, c.command, 2));
    ASSERT_EQ(apl_write(&list, path.c_str()), 0);
    list_ptr back = read_list(path);
    ASSERT_TRUE(back);
    std::vector<apl_entry> got = real_entries(*back);
    // The sizes must match before the loop, which uses the same index for both lists.
    ASSERT_EQ(got.size(), std::size(cases));
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(cases[i].why);
        EXPECT_EQ(got[i].name, cases[i].name);
        EXPECT_EQ(got[i].description, cases[i].desc);
        EXPECT_EQ(got[i].command, cases[i].command);
        EXPECT_EQ(got[i].help, 7);
        EXPECT_EQ(got[i].type, 2);
        EXPECT_EQ(got[i].menu, 1);
    }
}

TEST(AppListFile, TheFileHoldsTheDocumentedLines) {
    TempDir dir;
    std::string path = dir.file("list");
    apl_list list;
    // The link's type is not written: its line ends in an empty command and an empty type, and the
    // reader recognises a link by its submenu number.
    apl_entry link = command_entry("Tools", "My tools", "");
    link.submenu = 2;
    link.help = 0;
    link.type = APL_TYPE_LINK;
    add(list, link);
    apl_entry inner = command_entry("Df", "Free, used", "df \"-k\"", 3);
    inner.menu = 2;
    add(list, inner);
    apl_newentry(&list, -1, 2, 0); // placeholders are never written
    ASSERT_EQ(apl_write(&list, path.c_str()), 0);
    // Fields are menu, submenu, name, description, help, command and type. The description is
    // quoted for its comma, while the command stays bare, as its double quotes are neither leading
    // nor beside a comma.
    EXPECT_EQ(dir.read("list"), "((rev2.0))\n"
                                "1,2,Tools,My tools,0,,\n"
                                "2,0,Df,\"Free, used\",7,df \"-k\",3\n");
}

TEST(AppListFile, ATextNeedingBothQuotesIsRefusedAndTheOldListKept) {
    TempDir dir;
    std::string path = dir.write("list", "((rev2.0))\n1,0,Old,old one,0,true,1\n");
    // The comma makes quotes necessary, but both kinds already occur in the text, so neither can
    // enclose it. The same text without the comma is accepted below.
    EXPECT_FALSE(apl_text_writable("it's \"x\", y"));
    EXPECT_FALSE(apl_text_writable("two\nlines"));
    EXPECT_TRUE(apl_text_writable("it's \"x\" y")); // written bare
    apl_list list;
    add(list, command_entry("New", "it's \"x\", y", "true"));
    EXPECT_EQ(apl_write(&list, path.c_str()), -1);
    // The refusal has to come before the file is opened for writing, or the old list would already
    // be lost.
    EXPECT_EQ(dir.read("list"), "((rev2.0))\n1,0,Old,old one,0,true,1\n");
}

TEST(AppListFile, AWriteThatCannotBeMadeFails) {
    TempDir dir;
    // Writing this file makes dir a directory that is not empty, so it can be neither written as a
    // file nor replaced by one. The two calls on none fail because the parent directory is
    // missing.
    dir.write("dir/x", "");
    apl_list list;
    add(list, command_entry("New", "new one", "true"));
    EXPECT_EQ(apl_write(&list, dir.file("dir").c_str()), -1);
    EXPECT_EQ(apl_write(&list, dir.file("none/list").c_str()), -1);
    EXPECT_EQ(apl_create(dir.file("none/list").c_str()), -1);
}

TEST(AppListFile, ReaderSkipsShortLinesCutsLongTextsAndTypesLinks) {
    TempDir dir;
    std::string path = dir.write("list", "((rev2.0))\n"
                                         "\n"
                                         "1,0,short,line\n"
                                         "1,0,averyverylongname,a description much too long,0,ls\n"
                                         "1,3,Sub,A submenu,0,,\n"
                                         "3,0,In,inside,0,who,2\n");
    list_ptr list = read_list(path);
    ASSERT_TRUE(list);
    std::vector<apl_entry> got = real_entries(*list);
    // Three of the five lines after the header count: the blank one and the one with four fields
    // are dropped without failing the read. Six fields are enough, and the seventh, the type, may
    // be missing.
    ASSERT_EQ(got.size(), 3u);
    // Names are cut to 12 characters and descriptions to 20; the label is built from the texts
    // after cutting.
    EXPECT_EQ(got[0].name, "averyverylon");
    EXPECT_EQ(got[0].description, "a description much t");
    EXPECT_EQ(got[0].type, 1); // a missing type
    EXPECT_EQ(got[1].type, APL_TYPE_LINK);
    EXPECT_EQ(got[1].submenu, 3);
    EXPECT_EQ(list->labels.size(), list->entries.size());
    EXPECT_EQ(list->labels[0], "averyverylon - a description much t");
}

TEST(AppListFile, EveryMenuGetsOneNewEntryItemAfterItsLastEntry) {
    TempDir dir;
    list_ptr empty = read_list(dir.write("empty", "((rev2.0))\n"));
    ASSERT_TRUE(empty);
    // The item is added even when the file has no entries, so the top menu is never without
    // something to select.
    ASSERT_EQ(empty->count(), 1);
    EXPECT_TRUE(apl_is_placeholder(empty->entries[0]));
    EXPECT_EQ(empty->entries[0].menu, 1);

    list_ptr list = read_list(dir.write("list", "((rev2.0))\n"
                                                "1,0,A,a,0,true,1\n"
                                                "1,2,Sub,sub,0,,\n"
                                                "2,0,B,b,0,true,1\n"
                                                "1,0,C,c,0,true,1\n"));
    ASSERT_TRUE(list);
    std::vector<std::pair<int, bool>> shape; // menu, placeholder
    for (const apl_entry &e : list->entries)
        shape.emplace_back(e.menu, apl_is_placeholder(e));
    // The item goes after the last entry of its own menu, wherever that is. Menu 1 continues after
    // the entry of menu 2, so its item comes after C and not after Sub.
    std::vector<std::pair<int, bool>> want = {{1, false}, {1, false}, {2, false},
                                              {2, true},  {1, false}, {1, true}};
    EXPECT_EQ(shape, want);
    // Menus 1 and 2 are in use, so the next id is one above the highest.
    EXPECT_EQ(apl_new_menu_id(list.get()), 3);
    apl_editmode(list.get()); // a second pass adds nothing
    EXPECT_EQ(list->count(), 6);
}

// The shape of a list: menu, submenu and type of each entry.
std::vector<std::array<int, 3>> shape_of(const apl_list &list) {
    // New-entry items are kept here, unlike in real_entries; they appear as submenu 0 and type 16.
    std::vector<std::array<int, 3>> shape;
    for (const apl_entry &e : list.entries)
        shape.push_back({e.menu, e.submenu, e.type});
    return shape;
}

TEST(AppListEdit, StoringATypeChangesLinksAndKeepsHiddenEntriesHidden) {
    TempDir dir;
    // Type 17 is type 1 with the hidden bit, 16, added. A bare 16 is a new-entry item, so the bit
    // alone does not tell the two apart.
    list_ptr list = read_list(dir.write("list", "((rev2.0))\n"
                                                "1,0,A,a,0,true,17\n"
                                                "1,5,Sub,sub,0,,\n"
                                                "5,0,In,inside,0,who,1\n"));
    ASSERT_TRUE(list);
    ASSERT_EQ(shape_of(*list),
              (std::vector<std::array<int, 3>>{{1, 0, 17}, {1, 5, 4}, {1, 0, 16}, {5, 0, 1}, {5, 0, 16}}));
    // A hidden command edited stays hidden; its texts are cut.
    apl_store(list.get(), 0, "A much longer name", "d", "ls -l", 3);
    // The caller passes the plain type 3 and the hidden bit is carried over from the old entry.
    EXPECT_EQ(list->entries[0].type, 3 | APL_HIDDEN);
    EXPECT_EQ(list->entries[0].name, "A much longe");
    EXPECT_EQ(list->labels[0], apl_entry_label(list->entries[0]));
    // A command made a submenu gets a new id with its new-entry item.
    apl_store(list.get(), 0, "Menu", "a menu", "ignored", APL_TYPE_LINK);
    // Menu 5 is the highest in use, so the new submenu is 6. The command passed in is dropped,
    // because a link has none.
    EXPECT_EQ(list->entries[0].submenu, 6);
    EXPECT_EQ(list->entries[0].command, "");
    ASSERT_GE(list->count(), 2);
    // The item of the new menu is inserted right behind the link, which moves every later entry on
    // by one: Sub was at index 1 and is at 2 from here on. Indexes held across apl_store may
    // therefore be out of date.
    EXPECT_EQ(shape_of(*list)[1], (std::array<int, 3>{6, 0, APL_TYPE_NEW}));
    // A link kept a link keeps its submenu; made a command it stops being one.
    apl_store(list.get(), 2, "Sub", "renamed", "", APL_TYPE_LINK);
    EXPECT_EQ(list->entries[2].submenu, 5);
    apl_store(list.get(), 2, "Sub", "now a command", "date", 1);
    EXPECT_EQ(shape_of(*list)[2], (std::array<int, 3>{1, 0, 1}));
}

TEST(AppListEdit, DroppingAMenusLastItemTakesItsLinkButNeverEmptiesTheTopMenu) {
    TempDir dir;
    list_ptr list = read_list(dir.write("list", "((rev2.0))\n"
                                                "1,2,Sub,sub,0,,\n"
                                                "2,0,In,inside,0,who,1\n"
                                                "1,0,A,a,0,true,1\n"));
    ASSERT_TRUE(list);
    EXPECT_FALSE(apl_only_item(list.get(), 2)); // A beside the link
    // Index 1 is In. The new-entry item of menu 2 follows it but does not count, so In is the only
    // item there.
    ASSERT_TRUE(apl_only_item(list.get(), 1));
    apl_drop_entry(list.get(), 1);
    // Dropping In removes three of the five entries: In itself, the new-entry item of menu 2, and
    // the link Sub, which would otherwise lead to an empty menu.
    EXPECT_EQ(shape_of(*list), (std::vector<std::array<int, 3>>{{1, 0, 1}, {1, 0, 16}}));
    apl_drop_entry(list.get(), 0);
    // A was the last real entry of menu 1, but this menu has no link to remove and keeps its
    // new-entry item.
    EXPECT_EQ(shape_of(*list), (std::vector<std::array<int, 3>>{{1, 0, 16}}));
}

TEST(AppListFile, MissingOrHeaderlessFilesFail) {
    TempDir dir;
    EXPECT_EQ(read_list(dir.file("none")), nullptr);
    // An empty file is not an empty list: without the header line the read fails, while a file
    // holding the header alone is a valid list.
    EXPECT_EQ(read_list(dir.write("empty", "")), nullptr);
    std::vector<apl_entry> out;
    EXPECT_EQ(applist_read(nullptr, out, 0), APL_NO_FILE);
}

TEST(AppListFile, CreateWritesOnlyTheHeader) {
    TempDir dir;
    ASSERT_EQ(apl_create(dir.file("new").c_str()), 0);
    EXPECT_EQ(dir.read("new"), "((rev2.0))\n");
}

TEST(AppListFile, RelativePathsAreUnderTheDefinitionDirectory) {
    TempDir dir;
    dir.write(".menu-x", "((rev2.0))\n1,0,A,a,0,true,1\n");
    ::setenv("TESVAN", dir.path().c_str(), 1);
    // The path has no leading slash, so it is looked up under the directory TESVAN names and not
    // in the working directory.
    list_ptr list = read_list(".menu-x");
    ::unsetenv("TESVAN");
    // The variable is cleared before this check, so a failure here does not leave it set for later
    // tests.
    ASSERT_TRUE(list);
    EXPECT_EQ(list->entries[0].name, "A");
}

TEST(AppListFile, OlderListsAreConvertedIntoTheTopMenu) {
    TempDir dir;
    ::setenv("QVLIB", "/opt/lib", 1);
    // One input is read in both modes. Mode 0 drops the cmds.qv entry, replaces $BRENKLIB by the
    // value of QVLIB and runs qvwho through qvsh; mode 2 keeps all four commands exactly as they
    // stand. The line with three fields is skipped in either mode.
    struct mode_case {
        int mode;
        std::vector<std::string> commands;
    } cases[] = {
        // Mode 0: the older library's commands brought up to date, the
        // directory written in, the retired ones dropped.
        {0, {"/opt/lib/utilbin/tcf other.qv", "/opt/lib/utilbin/qvsh /opt/lib/utils/qvwho", "ls -l"}},
        {2,
         {"$BRENKLIB/utils/tcf cmds.qv", "$BRENKLIB/utils/tcf other.qv", "$BRENKLIB/utils/qvwho", "ls -l"}},
    };
    for (const mode_case &c : cases) {
        SCOPED_TRACE(c.mode);
        // The older lines have no menu or submenu number: they start with the name, and the type
        // at the end may be missing.
        std::string path = dir.write("old", "Cmds,gone,0,$BRENKLIB/utils/tcf cmds.qv\n"
                                            "Tcf,renamed,0,$BRENKLIB/utils/tcf other.qv\n"
                                            "Who,wrapped,3,$BRENKLIB/utils/qvwho,2\n"
                                            "Ls,\"list, long\",0,ls -l\n"
                                            "too,short,0\n");
        std::vector<apl_entry> out;
        // The result of fopen goes in unchecked, since a null file is answered with APL_NO_FILE.
        // Otherwise the return value is the number of entries read.
        int n = applist_read(std::fopen(path.c_str(), "r"), out, c.mode);
        std::vector<std::string> commands;
        for (const apl_entry &e : out)
            commands.push_back(e.command);
        EXPECT_EQ(commands, c.commands);
        EXPECT_EQ(n, static_cast<int>(out.size()));
        for (const apl_entry &e : out)
            EXPECT_EQ(e.menu, 1);
        EXPECT_EQ(out.back().description, "list, long");
    }
    ::unsetenv("QVLIB");
}

TEST(AppListCommand, WordsSplitAtBlanksWithQuotesAndBackslashes) {
    // Quotes inside a word join it instead of ending it, so x'y z'w is one word. Each kind of
    // quote is plain text inside the other, an empty pair still makes a word, and a line of blanks
    // makes none.
    struct word_case {
        const char *command;
        std::vector<std::string> words;
    } cases[] = {
        {"ls  -l\t/tmp", {"ls", "-l", "/tmp"}},
        {"echo 'a b' \"c d\"", {"echo", "a b", "c d"}},
        {"echo \"it's\" 'say \"x\"'", {"echo", "it's", "say \"x\""}},
        {"echo a\\ b \\'c", {"echo", "a b", "'c"}},
        {"echo x'y z'w", {"echo", "xy zw"}},
        {"echo '' end", {"echo", "", "end"}},
        {"   ", {}},
    };
    for (const word_case &c : cases)
        EXPECT_EQ(shcmdtovec(c.command), c.words) << c.command;
}

} // namespace
