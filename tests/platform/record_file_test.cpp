// The record format: every error names its line, hostile values survive a
// round trip, the lenient reader keeps what it can, and the writer never
// loses a record or leaves half a file.
#include "platform/record_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/platform/host_root.h"

namespace {

// Checks a text record format from both ends: strings go through parse_records and format_records
// in memory, then read_records and update_records work on files below a HostRoot. The tests share
// the one schema built here, so the limits quoted in expected messages, such as 8 characters or
// -20 to 19, come from it. A failing call fills a record_error, which is compared as the whole
// "file:line: reason" text or by its reason alone. In the file tests the HostRoot comes first,
// because paths such as /etc/db are looked up below it.
const record_schema &schema() {
    // Only "device" is a list field, so it may repeat within a record where a second "uid" is an
    // error. The closing 11 is the longest record name; changing it or a field's limit changes the
    // messages expected below.
    static const record_schema s{{field("uid", field_type::id), text_field("owner", 8), list_field("device"),
                                  field("mask", field_type::mask), field("locked", field_type::boolean),
                                  field("mode", field_type::mode), int_field("nice", -20, 19),
                                  char_field("type", "rdcbf"), field("text")},
                                 11};
    return s;
}

TEST(RecordParser, ErrorsNameTheirLine) {
    // Several cases sit one step past a limit: id 4294967295 against 4294967294, nice 20 against
    // 19, mode 010000 against 07777, nine hex digits against eight, and a name of 12 letters
    // against 11.
    struct {
        const char *text;
        int line;
        const char *reason;
    } cases[] = {
        {"[a]\nuid=1\ncolour=red\n", 3, "unknown key \"colour\""},
        {"# header next\n\nuid=1\n[a]\n", 3, "field before the first record header"},
        {"[a]\nuid=1\nuid=2\n", 3, "duplicate key \"uid\""},
        {"[a]\n\n[b]\n[a]\n", 4, "duplicate record \"a\""},
        {"[a]\ntext=one\\qtwo\n", 2, "bad escape \"\\q\""},
        {"[a]\ntext=end\\\n", 2, "backslash at the end of the line"},
        {"[a]\nmask=0x1g\n", 2, "value of \"mask\" is not a mask (0x and 1 to 8 hex digits)"},
        {"[a]\nmask=0x123456789\n", 2, "value of \"mask\" is not a mask (0x and 1 to 8 hex digits)"},
        {"[a]\nuid=4294967295\n", 2, "value of \"uid\" is not an id (0 to 4294967294)"},
        {"[a]\nuid=-1\n", 2, "value of \"uid\" is not an id (0 to 4294967294)"},
        {"[a]\nnice=20\n", 2, "value of \"nice\" is not a number from -20 to 19"},
        {"[a]\nmode=755\n", 2, "value of \"mode\" is not an octal mode (0 to 07777)"},
        {"[a]\nmode=010000\n", 2, "value of \"mode\" is not an octal mode (0 to 07777)"},
        {"[a]\nlocked=true\n", 2, "value of \"locked\" is not yes or no"},
        {"[a]\ntype=x\n", 2, "value of \"type\" is not one of \"rdcbf\""},
        {"[a]\nowner=ninechars\n", 2, "value of \"owner\" is longer than 8 characters"},
        {"[abcdefghijkl]\n", 1, "record name longer than 11 characters"},
        {"[a]\n[]\n", 2, "empty record name"},
        {"[a] x\n", 1, "a record header must be \"[name]\""},
        {"[a]\n Uid=1\n", 2, "not a comment, a record header or a key=value field"},
        {"[a]\nuid\n", 2, "not a comment, a record header or a key=value field"},
    };
    for (auto &c : cases) {
        record_file out;
        record_error e;
        EXPECT_FALSE(parse_records(c.text, "/etc/auth/x", schema(), out, e)) << c.text;
        EXPECT_EQ(e.text(), "/etc/auth/x:" + std::to_string(c.line) + ": " + c.reason) << c.text;
        EXPECT_TRUE(out.records.empty()) << "a file with an error is unreadable: " << c.text;
    }
    record_file out;
    record_error e;
    // The NUL is appended as a single char, because a string built from a plain literal would end
    // at the NUL and the parser would never see it.
    std::string nul = "[a]\ntext=x";
    nul += '\0';
    nul += "y\n";
    EXPECT_FALSE(parse_records(nul, "f", schema(), out, e));
    EXPECT_EQ(e.text(), "f:2: NUL byte in the line");
}

TEST(RecordParser, NamesValuesAndListsAsWritten) {
    record_file out;
    record_error e;
    // The two device lines are split by uid yet gather into one list in file order. Only the first
    // '=' separates key from value, so the text keeps its second '=' and the blanks around it.
    ASSERT_TRUE(parse_records("  # comment\n[/dev/tty[1]]\ndevice=/dev/a\nuid=0\ndevice=/dev/b\ntext= = x \n",
                              "f", schema(), out, e))
        << e.text();
    ASSERT_EQ(out.records.size(), 1u);
    const record &r = out.records[0];
    EXPECT_EQ(r.name, "/dev/tty[1]") << "the name runs to the last ']'";
    EXPECT_EQ(r.line, 2);
    EXPECT_EQ(r.all("device"), (std::vector<std::string>{"/dev/a", "/dev/b"}));
    EXPECT_EQ(*r.get("text"), " = x ");
    // get returns a null pointer for a key the record lacks, so it may be dereferenced only where
    // the key is known to be present.
    EXPECT_EQ(r.get("mask"), nullptr) << "absent is not empty";
}

TEST(RecordParser, HostileValuesRoundTrip) {
    record_file in;
    record &r = in.add("a:b c");
    // Written raw, the real newline would split the field into two lines, and the literal
    // backslash and 'n' would read back as a newline. The writer therefore has to escape
    // backslashes as well as control characters.
    r.set("text", "path:/x\ttab\nnew line \\n literal \\ trailing blank ");
    r.set("owner", "");
    // An unescaped lone backslash would end its line and be refused by the parser.
    r.add("device", "\\");
    r.add("device", "=");
    std::string text;
    record_error e;
    ASSERT_TRUE(format_records(in, "f", schema(), text, e)) << e.text();
    record_file back;
    ASSERT_TRUE(parse_records(text, "f", schema(), back, e)) << e.text() << "\n" << text;
    ASSERT_EQ(back.records.size(), 1u);
    EXPECT_EQ(back.records[0].name, "a:b c");
    EXPECT_EQ(*back.records[0].get("text"), *r.get("text"));
    EXPECT_EQ(*back.records[0].get("owner"), "");
    EXPECT_EQ(back.records[0].all("device"), (std::vector<std::string>{"\\", "="}));
}

TEST(RecordParser, WriterRefusesWhatCouldNotBeReadBack) {
    struct {
        // Each row has one defect: a newline in the name, an empty name, an unknown key, a value
        // that is no id, and a name of 12 characters.
        const char *name, *key, *value;
    } cases[] = {
        {"bad\nname", "uid", "1"},    {"", "uid", "1"}, {"ok", "colour", "red"}, {"ok", "uid", "x"},
        {"twelve-chars", "uid", "1"},
    };
    for (auto &c : cases) {
        record_file in;
        in.add(c.name).set(c.key, c.value);
        std::string text;
        record_error e;
        EXPECT_FALSE(format_records(in, "f", schema(), text, e)) << c.name << " " << c.key;
    }
    record_file twice;
    twice.add("a").add("uid", "1");
    // add appends a second value and does not replace the first, so the record now holds something
    // the parser would refuse. The writer's message names the record, where the parser's gives a
    // line.
    twice.records[0].add("uid", "2");
    std::string text;
    record_error e;
    EXPECT_FALSE(format_records(twice, "f", schema(), text, e));
    EXPECT_EQ(e.reason, "duplicate key \"uid\" in record \"a\"");
}

TEST(RecordReader, LenientModeSkipsAndLogsBadLines) {
    HostRoot root;
    root.write("/var/platform/audit.log", "");
    root.write("/etc/auth/db", "[a]\nuid=1\ncolour=red\n[a]\nuid=2\n[b]\nuid=x\nlocked=yes\n");
    record_file out;
    record_error e;
    EXPECT_EQ(read_records("/etc/auth/db", schema(), out, e), EBADMSG);
    EXPECT_EQ(e.text(), "/etc/auth/db:3: unknown key \"colour\"");

    // The last argument turns on lenient reading: the same bytes that gave EBADMSG now return 0,
    // and what was dropped is listed in out.skipped.
    ASSERT_EQ(read_records("/etc/auth/db", schema(), out, e, true), 0);
    ASSERT_EQ(out.records.size(), 2u);
    // The first record of a name wins; a 2 here would mean that the duplicate's fields had leaked
    // into it.
    EXPECT_EQ(*out.records[0].get("uid"), "1");
    EXPECT_EQ(out.records[1].name, "b");
    EXPECT_EQ(out.records[1].get("uid"), nullptr);
    EXPECT_EQ(*out.records[1].get("locked"), "yes");
    ASSERT_EQ(out.skipped.size(), 3u) << "the duplicate record is skipped with its fields";
    EXPECT_EQ(out.skipped[1].line, 4);
    EXPECT_EQ(out.skipped[2].line, 7);

    std::string log = root.read("/var/platform/audit.log");
    EXPECT_NE(log.find("\tcall=db_error\tfile=/etc/auth/db\tline=3\treason=unknown key \"colour\"\n"),
              std::string::npos)
        << log;
    // The tabs on both sides make this match the whole field, so a line number such as 70 would
    // not pass for 7.
    EXPECT_NE(log.find("\tline=7\t"), std::string::npos) << log;
}

TEST(RecordWriter, NewFileAndAFailedChangeLeavesTheOldBytes) {
    HostRoot root;
    ASSERT_EQ(mkdir(sys_path("/etc").c_str(), 0755), 0);
    record_error e;
    // The file does not exist yet, so the callback starts from an empty set. Its return value of 0
    // asks for the changed records to be written.
    ASSERT_EQ(update_records(
                  "/etc/db", schema(),
                  [](record_file &f) {
                      f.add("a").set("uid", "1");
                      return 0;
                  },
                  e),
              0);
    struct stat st {};
    ASSERT_EQ(stat(sys_path("/etc/db").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0660u);
    // 0604 differs from the 0660 a new file gets, so the later mode check can tell a kept mode
    // from a default one.
    ASSERT_EQ(chmod(sys_path("/etc/db").c_str(), 0604), 0);
    std::string before = root.read("/etc/db");
    EXPECT_EQ(before, "[a]\nuid=1\n");

    // The callback succeeds here, but the value breaks the schema, so the update fails with
    // EBADMSG after the change was made in memory and before the file is touched.
    EXPECT_EQ(update_records(
                  "/etc/db", schema(),
                  [](record_file &f) {
                      f.find("a")->set("uid", "not a number");
                      return 0;
                  },
                  e),
              EBADMSG);
    // A nonzero result from the callback abandons the update and is handed back unchanged.
    EXPECT_EQ(update_records(
                  "/etc/db", schema(), [](record_file &) { return EPERM; }, e),
              EPERM);
    EXPECT_EQ(root.read("/etc/db"), before);

    ASSERT_EQ(update_records(
                  "/etc/db", schema(),
                  [](record_file &f) {
                      f.add("b").set("locked", "no");
                      return 0;
                  },
                  e),
              0);
    EXPECT_EQ(root.read("/etc/db"), "[a]\nuid=1\n\n[b]\nlocked=no\n");
    ASSERT_EQ(stat(sys_path("/etc/db").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0604u) << "the old file's mode is kept";

    // The target is relative, so the link leads to the valid /etc/db inside the root. ELOOP thus
    // comes from refusing the link itself, not from a missing or damaged file.
    ASSERT_EQ(symlink("db", sys_path("/etc/link").c_str()), 0);
    EXPECT_EQ(update_records(
                  "/etc/link", schema(), [](record_file &) { return 0; }, e),
              ELOOP);

    root.write("/etc/broken", "uid=1\n");
    EXPECT_EQ(update_records(
                  "/etc/broken", schema(), [](record_file &) { return 0; }, e),
              EBADMSG);
    EXPECT_EQ(root.read("/etc/broken"), "uid=1\n") << "an unreadable file is never rewritten";
}

// If reading, changing and replacing were not one exclusive step, both processes could start from
// the same records, and the later replacement would drop what the other had added.
TEST(RecordWriter, TwoProcessesAddingRecordsBothSurvive) {
    HostRoot root;
    ASSERT_EQ(mkdir(sys_path("/etc").c_str(), 0755), 0);
    constexpr int per_writer = 25;
    pid_t writers[2];
    for (int w = 0; w < 2; ++w) {
        writers[w] = fork();
        ASSERT_GE(writers[w], 0);
        // The child leaves through _exit, so it neither goes on with the parent's part of the test
        // nor runs its destructors. Its exit status is how a failed update reaches the parent.
        if (writers[w] == 0) {
            for (int i = 0; i < per_writer; ++i) {
                record_error e;
                int rc = update_records(
                    "/etc/db", schema(),
                    [&](record_file &f) {
                        // The writer number and the index make each name unique, and the longest,
                        // "w1-24", stays within the 11 characters allowed. The uids do repeat
                        // between the writers.
                        f.add("w" + std::to_string(w) + "-" + std::to_string(i))
                            .set("uid", std::to_string(i));
                        return 0;
                    },
                    e);
                if (rc != 0)
                    _exit(1);
            }
            _exit(0);
        }
    }
    // Both children must have ended before the file is read, or the count of 2 * 25 = 50 could be
    // taken too early.
    for (pid_t p : writers) {
        int status = 0;
        ASSERT_EQ(waitpid(p, &status, 0), p);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    record_file out;
    record_error e;
    ASSERT_EQ(read_records("/etc/db", schema(), out, e), 0) << e.text();
    EXPECT_EQ(out.records.size(), 2u * per_writer);
    for (int w = 0; w < 2; ++w)
        for (int i = 0; i < per_writer; ++i)
            EXPECT_NE(out.find("w" + std::to_string(w) + "-" + std::to_string(i)), nullptr) << w << " " << i;
}

} // namespace
