// The error-file compiler: what it writes is read back whole by err_text, and
// sources the reader could not hand back are refused with a clear message.
// The reader itself must give no text for damaged files, never an over-read.
#include "framework/err_format.h"
#include "framework/errors.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/compile_def.h"
#include "tests/support/slurp.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

using testsupport::TempDir;

// Attaches `path` as the error file for the reader; closes it at the end.
struct attached {
    int fd;
    explicit attached(const std::string &path) : fd(open(path.c_str(), O_RDONLY)) { err_set_fd(fd); }
    ~attached() {
        err_set_fd(-1);
        close(fd);
    }
};

std::string str(const char *s) {
    return s ? s : "<null>";
}

} // namespace

TEST(ErrorCompiler, RoundTripThroughTheReader) {
    TempDir d;
    std::string out = d.file("errs");
    std::string msg;
    ASSERT_EQ(
        testsupport::compile_def("errc", std::string(TESVAN_FIXTURES) + "/errors/sample.src", out, &msg), 0)
        << msg;
    attached a(out);
    EXPECT_EQ(str(err_text(-1)), "The file does not exist");
    EXPECT_EQ(err_pending_topic(), 0);
    EXPECT_EQ(str(err_text(-2)), "The directory cannot be read");
    EXPECT_EQ(err_pending_topic(), 14);
    EXPECT_EQ(str(err_text(-5)), "Blanks around the number are allowed");
    EXPECT_EQ(err_pending_topic(), 3);
    EXPECT_EQ(str(err_text(-7)).size(), 79u);
    // Numbers without a text, past the index, zero and positive numbers.
    for (int n : {-3, -4, -6, -8, -1000, 0, 5})
        EXPECT_EQ(err_text(n), nullptr) << n;
}

TEST(ErrorReader, AFileCutShortNeverGivesAShortenedText) {
    TempDir d;
    std::string whole = d.file("errs");
    ASSERT_EQ(testsupport::compile_def("errc", std::string(TESVAN_FIXTURES) + "/errors/sample.src", whole),
              0);
    std::vector<std::string> texts;
    {
        attached a(whole);
        for (int n = 1; n <= 8; ++n)
            texts.push_back(str(err_text(-n)));
    }
    std::string bytes = testsupport::slurp(whole);
    for (size_t cut = 1; cut < bytes.size(); ++cut) {
        attached a(d.write("cut", bytes.substr(0, cut)));
        for (int n = 1; n <= 8; ++n) {
            std::string got = str(err_text(-n));
            if (got != "<null>") {
                EXPECT_EQ(got, texts[static_cast<size_t>(n - 1)]) << "error " << n << ", file cut at " << cut;
            }
        }
    }
}

TEST(ErrorCompiler, RefusesWhatTheReaderCouldNotGiveBack) {
    TempDir d;
    std::string long_text(80, 'x');
    std::string many;
    for (int i = 1; i <= 1000; ++i)
        many += std::to_string(i) + " " + std::string(70, 'e') + "\n";
    struct {
        std::string source, why;
    } cases[] = {
        {"1 " + long_text + "\n", "80 characters; at most 79"},
        {"1 one\n1 again\n", "already defined on line 1"},
        {"0 zero\n", "must start with a number"},
        {"x text\n", "must start with a number"},
        {"20000 text\n", "past the largest"},
        {"3\n", "has no text"},
        {"3/ text\n", "help topic"},
        {"3text\n", "blank must separate"},
        {many, "past 65535 bytes"},
    };
    for (auto &c : cases) {
        std::string src = d.write("bad.src", c.source);
        std::string out = d.file("bad");
        std::string msg;
        EXPECT_EQ(testsupport::compile_def("errc", src, out, &msg), 1) << c.why;
        EXPECT_NE(msg.find(c.why), std::string::npos) << msg;
        EXPECT_NE(msg.find("bad.src:"), std::string::npos) << msg;
        EXPECT_FALSE(fs::exists(out)) << c.why;
    }
}

TEST(ErrorReader, DamagedFilesGiveNoTextAndNoOverRead) {
    TempDir d;
    auto entry = [](unsigned topic, unsigned offset) {
        unsigned char e[4];
        errfmt::put16(e, topic);
        errfmt::put16(e + 2, offset);
        return std::string(reinterpret_cast<char *>(e), 4);
    };
    std::string zero(4, '\0');
    // Error 1 points past the end of the file.
    {
        attached a(d.write("past", zero + entry(2, 500)));
        EXPECT_EQ(err_text(-1), nullptr);
    }
    // Error 2's index entry is cut short.
    {
        attached a(d.write("short", zero + entry(0, 12) + std::string(2, '\0')));
        EXPECT_EQ(err_text(-2), nullptr);
    }
    // Offset 0 is no text, whatever the index holds there.
    {
        attached a(d.write("zero", std::string("ABCD") + entry(0, 0) + "text"));
        EXPECT_EQ(err_text(-1), nullptr);
    }
    // A text longer than 79 characters ends there; a text whose NUL the file
    // does not hold (a file cut short) is no text, however long it is.
    {
        std::string nul(1, '\0');
        attached a(d.write("long", zero + entry(0, 12) + std::string(100, 'y') + nul));
        EXPECT_EQ(str(err_text(-1)), std::string(79, 'y'));
    }
    {
        attached a(d.write("cut", zero + entry(0, 12) + entry(0, 112) + std::string(100, 'y') + "tail"));
        EXPECT_EQ(err_text(-1), nullptr);
        EXPECT_EQ(err_text(-2), nullptr);
    }
    // No file attached.
    err_set_fd(-1);
    EXPECT_EQ(err_text(-1), nullptr);
}
