// The keyed message compiler: what it writes reads back whole through the
// layer's loader in both modes, and every source mistake is refused with
// file:line and no output.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "seclayer/msgfile.h"
#include "tests/seclayer/message_text.h"
#include "tests/support/compile_def.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;
using testsupport::TempDir;

namespace {} // namespace

// The source lists zeta before alpha on purpose. Lookup is a binary search over the names, so
// finding both shows that the compiler sorts them rather than keeping source order.
TEST(MessageCompiler, RoundTripThroughTheLoaderInBothModes) {
    TempDir d;
    // The lines cover the rules for reading text. A CR before the newline is dropped, \s keeps a
    // trailing blank that is otherwise easy to lose, \x41\xe9 become the bytes 'A' and 0xe9,
    // blanks after the tab are kept, and a tab followed by nothing is a valid empty text.
    std::string src = d.write("m.src", "# a comment\n"
                                       "\n"
                                       "zeta,last,kvf\tThe last key in order\r\n"
                                       "alpha,first,kvf\tTrailing blank\\s\n"
                                       "esc,codes,kvf\ttab\\tnew\\nback\\\\hex\\x41\\xe9\n"
                                       "empty,text,kvf\t\n"
                                       "same,one,kvf\tShared text\n"
                                       "same,two,kvf\tShared text\n"
                                       "spaces,kept,kvf\t  two  blanks  \n");
    std::string out = d.file("m.bin"), err;
    ASSERT_EQ(testsupport::compile_def("msgc", src, out, &err), 0) << err;
    // Without MF_PRELOAD a text is read when it is asked for, with it at load time. Both paths
    // must give the same bytes.
    for (int flags : {MF_UNCHAINED, MF_UNCHAINED | MF_PRELOAD}) {
        msgfile *f = mf_load(out.c_str(), flags);
        ASSERT_NE(f, nullptr) << mf_error();
        EXPECT_EQ(message_text(f, "zeta,last,kvf"), "The last key in order");
        EXPECT_EQ(message_text(f, "alpha,first,kvf"), "Trailing blank ");
        EXPECT_EQ(message_text(f, "esc,codes,kvf"), "tab\tnew\nback\\hexA\xe9");
        EXPECT_EQ(message_text(f, "empty,text,kvf"), "");
        EXPECT_EQ(message_text(f, "spaces,kept,kvf"), "  two  blanks  ");
        // The key spells the words of the comment line, to show that the line left no message
        // behind.
        EXPECT_EQ(message_text(f, "a,comment,kvf"), "<Message not found>");
        // Names with the same text share one record and so one count.
        mf_msg *one = mf_get(f, "same,one,kvf");
        // Each mf_get adds a reference to the shared record, so the count is 2 here and takes two
        // releases to reach 0. The message_text calls above release what they get and leave
        // nothing in it.
        mf_msg *two = mf_get(f, "same,two,kvf");
        ASSERT_NE(one, nullptr);
        EXPECT_EQ(one, two);
        EXPECT_EQ(one->refcount, 2);
        EXPECT_EQ(mf_release(two), 1);
        EXPECT_EQ(mf_release(one), 0);
    }
}

TEST(MessageCompiler, RefusesSourcesItCannotWrite) {
    TempDir d;
    struct {
        std::string source, why;
    } cases[] = {
        {"no tab here\n", "a tab must separate"},
        {"two,words\ttext\n", "not three words"},
        {"a,,c\ttext\n", "not three words"},
        {"a b,c,d\ttext\n", "not three words"},
        {"a,b,c,d\ttext\n", "not three words"},
        {"a,b,c\tone\na,b,c\ttwo\n", "already defined on line 1"},
        {"a,b,c\tbad \\q escape\n", "unknown escape \\q"},
        {"a,b,c\tends in \\\n", "backslash ends the line"},
        {"a,b,c\t\\x4\n", "two hexadecimal digits"},
        {"a,b,c\t\\x00\n", "\\x00"},
        {"# only comments\n\n", "no messages"},
    };
    for (auto &c : cases) {
        std::string src = d.write("bad.src", c.source);
        std::string out = d.file("bad.bin"), err;
        EXPECT_EQ(testsupport::compile_def("msgc", src, out, &err), 1) << c.why;
        EXPECT_NE(err.find(c.why), std::string::npos) << err;
        EXPECT_NE(err.find("bad.src"), std::string::npos) << err;
        EXPECT_FALSE(fs::exists(out)) << c.why;
    }
}
