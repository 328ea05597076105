// helpc: compiles a readable help source into the binary help file the
// framework's help system reads (framework/help_format.h).
//
// Usage: helpc SOURCE OUTPUT.  Every mistake the reader would trip over is
// reported as `file:line: message` and nothing is written; the output is
// written to a temporary file beside it and renamed into place.
//
// Source format (directives start with '@'; outside a text, blank lines and
// lines starting with '#' are ignored):
//
//   @minimum 80              the program's default topic: topics up to it must exist
//   @topic 2 Moving around   topic number and title (at most 30 characters)
//   @kind 3                  optional: 2 link in full screen, 3 full screen, 4 alias
//   @size 4 40               optional pop-up text height and width (else measured)
//   @related 3 4 7           optional: up to 22 topics; the first is the link
//   @short                   the lines up to the next directive: the pop-up text
//   @full                    the lines up to the next directive: the full text
//
// A text line that starts with "@@" stands for a line starting with "@".
// Topic 0 is the index: lines of "group entry title".  Topic 1 is the help
// on help.  Every topic from 0 to the last must be written.

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>


#include "framework/help_format.h"
#include "platform/file_replace.h"

namespace {

// Compiles a help source in three steps that share one compiler object. Reading splits the source
// into topics and reports mistakes visible on a single line; checking tests what needs all topics,
// such as gaps, links and the index; writing lays out header, fixed-size records and texts.
// Mistakes are gathered in a common list rather than stopping the run, and writing takes place
// only while that list is empty. Writing relies on the checks, because it places topics by number
// and needs each number from 0 to the last exactly once.
struct topic_src {
    int number = -1;
    int line = 0; // line of its @topic
    std::string title;
    int kind = HP_KIND_PLAIN;
    int height = -1, width = -1; // -1: measured from the short text
    int size_line = 0;
    std::vector<int> related;
    int related_line = 0;
    std::vector<std::string> short_text, full_text;
    std::vector<int> short_lines, full_lines; // source line of each text line
    bool has_full = false;
};

// Must be used in the order read, check, write. A failed step is known by the contents of errors,
// which main prints.
struct compiler {
    std::string file;
    std::vector<std::string> errors;
    std::vector<topic_src> topics;
    // Topics 0 and 1 are required even without an @minimum line.
    int minimum = 1;

    void error(int line, const std::string &msg) {
        errors.push_back(file + ":" + std::to_string(line) + ": " + msg);
    }

    // Accepts only a whole string within signed 16-bit range: "12x" and "40000" both fail. On
    // failure *out is left untouched, so callers must test the result before using it.
    static bool parse_int(const std::string &s, int *out) {
        if (s.empty())
            return false;
        // strtol sets errno on overflow but does not clear it, so an old value would look like a
        // failure here.
        errno = 0;
        char *end = nullptr;
        long v = std::strtol(s.c_str(), &end, 10);
        if (*end != '\0' || errno != 0 || v < -32768 || v > 32767)
            return false;
        *out = static_cast<int>(v);
        return true;
    }

    static std::vector<std::string> words(const std::string &s) {
        std::istringstream in(s);
        std::vector<std::string> w;
        std::string x;
        while (in >> x)
            w.push_back(x);
        return w;
    }

    void read(std::istream &in);
    void check();
    void check_index(const topic_src &t, const std::set<int> &numbers);
    bool write(const std::string &out);
};

// Both vectors shrink together, so that lines[i] stays the source line of text[i].
void drop_trailing_blank_lines(std::vector<std::string> &text, std::vector<int> &lines) {
    while (!text.empty() && text.back().find_first_not_of(" \t") == std::string::npos) {
        text.pop_back();
        lines.pop_back();
    }
}

// Works line by line with two pieces of state: cur, the topic that directives apply to, and text,
// the body being collected or null outside one. A directive always ends the current body; inside a
// body every other line is kept, blank lines and "#" lines included.
void compiler::read(std::istream &in) {
    std::string line;
    int n = 0;
    topic_src *cur = nullptr;
    std::vector<std::string> *text = nullptr;
    std::vector<int> *text_lines = nullptr;
    while (std::getline(in, line)) {
        ++n;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // "@short" is a directive, but "@@ at the start" is not: inside a text it is stored as "@
        // at the start".
        bool directive = line.size() >= 1 && line[0] == '@' && !(line.size() >= 2 && line[1] == '@');
        if (text && !directive) {
            text->push_back(line.compare(0, 2, "@@") == 0 ? line.substr(1) : line);
            text_lines->push_back(n);
            continue;
        }
        if (!directive) {
            auto first = line.find_first_not_of(" \t");
            if (first == std::string::npos || line[first] == '#')
                continue;
            error(n, "text outside @short or @full");
            continue;
        }
        // Done when the text is closed, because blank lines in the middle of a text must be kept
        // and only the next directive shows which ones were last.
        if (text)
            drop_trailing_blank_lines(*text, *text_lines);
        text = nullptr;
        text_lines = nullptr;
        std::string rest;
        std::string name;
        {
            auto sp = line.find_first_of(" \t");
            // For "@topic 2 Two" the first blank is at 6, so five characters from position 1 give
            // "topic".
            name = line.substr(1, sp == std::string::npos ? std::string::npos : sp - 1);
            if (sp != std::string::npos) {
                auto b = line.find_first_not_of(" \t", sp);
                if (b != std::string::npos)
                    rest = line.substr(b);
            }
            while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t'))
                rest.pop_back();
        }
        auto w = words(rest);
        // Handled before the test for a current topic, so @minimum may stand anywhere in the
        // source, also ahead of the first @topic.
        if (name == "minimum") {
            int v;
            if (w.size() != 1 || !parse_int(w[0], &v) || v < 1)
                error(n, "@minimum needs one topic number above 0");
            else
                minimum = v;
            continue;
        }
        if (name == "topic") {
            // Added even if its number turns out bad, so that the directives after it do not land
            // on the previous topic. The number then stays -1. Growing the vector may move the
            // topics, so cur is taken again here, and the text pointers were cleared above.
            topics.emplace_back();
            cur = &topics.back();
            cur->line = n;
            // Trailing blanks are already gone from rest, so a blank found here has a title after
            // it. "2 Moving around" splits into "2" and "Moving around".
            auto sp = rest.find_first_of(" \t");
            std::string num = rest.substr(0, sp);
            int v;
            if (!parse_int(num, &v) || v < 0)
                error(n, "@topic needs a topic number from 0 to " + std::to_string(HP_MAX_TOPIC));
            else
                cur->number = v;
            if (sp != std::string::npos)
                cur->title = rest.substr(rest.find_first_not_of(" \t", sp));
            if (cur->title.empty())
                error(n, "topic without a title");
            else if (cur->title.size() > static_cast<size_t>(HP_TITLE_MAX))
                error(n, "title longer than " + std::to_string(HP_TITLE_MAX) + " characters: \"" +
                             cur->title + "\"");
            continue;
        }
        if (!cur) {
            error(n, "@" + name + " before the first @topic");
            continue;
        }
        if (name == "kind") {
            int v;
            if (w.size() != 1 || !parse_int(w[0], &v) || v < 0 || v > 255)
                error(n, "@kind needs a number from 0 to 255");
            else
                cur->kind = v;
        } else if (name == "size") {
            int h, wd;
            // Both numbers must be good before either is stored, so a faulty @size leaves the size
            // to be measured.
            if (w.size() != 2 || !parse_int(w[0], &h) || !parse_int(w[1], &wd) || h < 1 || wd < 1)
                error(n, "@size needs a height and a width above 0");
            else {
                cur->height = h;
                cur->width = wd;
                cur->size_line = n;
            }
        } else if (name == "related") {
            // Several @related lines in a topic add up, and the limit below applies to their
            // total. The stored line is the last one, which later errors about missing topics
            // point to.
            cur->related_line = n;
            for (auto &x : w) {
                int v;
                if (!parse_int(x, &v) || v < 1)
                    error(n, "related topics are numbered from 1: \"" + x + "\"");
                else
                    cur->related.push_back(v);
            }
            if (cur->related.size() > static_cast<size_t>(HP_MAX_RELATED))
                error(n, "more than " + std::to_string(HP_MAX_RELATED) + " related topics");
        } else if (name == "short") {
            // The text is opened even after this error, so its lines are not each reported as
            // stray text.
            if (!w.empty())
                error(n, "@short takes nothing after it");
            text = &cur->short_text;
            text_lines = &cur->short_lines;
        } else if (name == "full") {
            if (!w.empty())
                error(n, "@full takes nothing after it");
            cur->has_full = true;
            text = &cur->full_text;
            text_lines = &cur->full_lines;
        } else {
            error(n, "unknown directive @" + name);
        }
    }
    // The last text has no directive after it to close it, so its trailing blank lines are dropped
    // here.
    if (text)
        drop_trailing_blank_lines(*text, *text_lines);
}

// The width a text line takes on the screen: a trailing "@@" only marks
// that the next line holds its attributes, which are not shown.
void measure(const std::vector<std::string> &text, int *rows, int *cols) {
    *rows = 0;
    *cols = 0;
    // "bold@@" followed by "BBBB" counts as one row of 4 columns. If the marked line is the last,
    // the extra step just ends the loop.
    for (size_t i = 0; i < text.size(); ++i) {
        std::string l = text[i];
        bool attrs = l.size() >= 2 && l.compare(l.size() - 2, 2, "@@") == 0;
        if (attrs)
            l.resize(l.size() - 2);
        ++*rows;
        *cols = std::max(*cols, static_cast<int>(l.size()));
        if (attrs)
            ++i; // the attribute line
    }
}

// Checks the index lines as "group entry title". A negative entry names a topic, a positive one
// opens another group, and 0 refers to nothing. Group references are kept until the end, because a
// line may open a group that is only listed further down.
void compiler::check_index(const topic_src &t, const std::set<int> &numbers) {
    std::vector<std::string> all = t.short_text;
    std::vector<int> lines = t.short_lines;
    all.insert(all.end(), t.full_text.begin(), t.full_text.end());
    lines.insert(lines.end(), t.full_lines.begin(), t.full_lines.end());
    std::set<int> groups;
    std::vector<std::pair<int, int>> group_refs; // (group, source line)
    int last_group = 0;
    for (size_t i = 0; i < all.size(); ++i) {
        const std::string &l = all[i];
        // Fields are split at single spaces: "1 -1 Help" has them at 1 and 4, giving group 1,
        // entry -1 and the title after. A double space leaves an empty field, which does not
        // parse.
        auto s1 = l.find(' ');
        auto s2 = s1 == std::string::npos ? std::string::npos : l.find(' ', s1 + 1);
        int g = 0, e = 0;
        if (s2 == std::string::npos || !parse_int(l.substr(0, s1), &g) ||
            !parse_int(l.substr(s1 + 1, s2 - s1 - 1), &e) || s2 + 1 >= l.size()) {
            error(lines[i], "index line is not \"group entry title\"");
            continue;
        }
        if (g < 1)
            error(lines[i], "index groups are numbered from 1");
        else if (g < last_group)
            error(lines[i], "index groups must be in ascending order");
        // Keeps the highest group seen, so after groups 2 and 1 another line of group 1 is
        // reported as well.
        last_group = std::max(last_group, g);
        groups.insert(g);
        if (e > 0)
            group_refs.emplace_back(e, lines[i]);
        else if (e < 0 && !numbers.count(-e))
            error(lines[i], "index entry names topic " + std::to_string(-e) + ", which does not exist");
    }
    // An index without text lines is accepted; only one that has lines must have group 1.
    if (!all.empty() && !groups.count(1))
        error(t.line, "the index has no group 1");
    for (auto &[g, ln] : group_refs)
        if (!groups.count(g))
            error(ln, "index entry opens group " + std::to_string(g) + ", which does not exist");
}

// Runs in two stages. Duplicate numbers are looked for first, and the tests across topics follow
// only if nothing has been reported so far, including by read.
void compiler::check() {
    std::set<int> numbers;
    std::map<int, int> first_line;
    int last = -1;
    for (auto &t : topics) {
        if (t.number < 0)
            continue;
        if (!numbers.insert(t.number).second)
            error(t.line, "topic " + std::to_string(t.number) + " written twice (first at line " +
                              std::to_string(first_line[t.number]) + ")");
        else
            first_line[t.number] = t.line;
        last = std::max(last, t.number);
    }
    // Stops here because later tests would report consequences of earlier mistakes: a mistyped
    // topic number would also show up as a missing topic.
    if (!errors.empty())
        return;
    if (topics.empty()) {
        error(1, "no topics");
        return;
    }
    // With duplicates already refused, having no gaps means there are exactly last + 1 topics,
    // which write depends on.
    for (int i = 0; i <= last; ++i)
        if (!numbers.count(i))
            error(topics.back().line, "topic " + std::to_string(i) + " is missing");
    if (last < minimum)
        error(topics.back().line, "the last topic is " + std::to_string(last) + ", fewer than the minimum " +
                                      std::to_string(minimum));
    if (last < HP_HELP_ON_HELP)
        error(topics.back().line, "topics 0 (the index) and 1 (help on help) are needed");
    for (auto &t : topics) {
        for (int r : t.related)
            if (!numbers.count(r))
                error(t.related_line, "related topic " + std::to_string(r) + " does not exist");
        // The reader follows the first related topic for these two kinds, so an empty list would
        // leave nothing to show.
        if ((t.kind == HP_KIND_LINK_FULL || t.kind == HP_KIND_ALIAS) && t.related.empty())
            error(t.line, "a topic of kind " + std::to_string(t.kind) + " needs a linked topic (@related)");
        if (t.number == HP_INDEX_TOPIC)
            check_index(t, numbers);
    }
}

// Builds the whole image in memory before touching the output. Returns false after adding to
// errors, when the texts outgrow the offsets or the file cannot be replaced.
bool compiler::write(const std::string &out) {
    // Sorted by topic number rather than source order. The size equals the highest number plus one
    // only because check accepted the topics; otherwise the indexing below could go out of bounds.
    std::vector<const topic_src *> order(topics.size());
    for (auto &t : topics)
        order[t.number] = &t;
    int last = static_cast<int>(order.size()) - 1;
    std::string texts;
    std::vector<unsigned char> records(static_cast<size_t>(HP_RECORD_SIZE) * order.size());
    // The offset just after the last record, where the texts begin. Held in 64 bits so that a
    // total beyond 32 bits shows up in the test below instead of wrapping.
    uint64_t base = static_cast<uint64_t>(hp_record_offset(last + 1));
    for (int i = 0; i <= last; ++i) {
        const topic_src &s = *order[i];
        hp_topic t{};
        std::strncpy(t.title, s.title.c_str(), HP_TITLE_MAX);
        t.kind = s.kind;
        int rows, cols;
        measure(s.short_text, &rows, &cols);
        // A size from @size is used if given; otherwise the measured one, raised to at least 1 so
        // that a topic without a short text still gets a size of 1 by 1.
        t.height = s.height > 0 ? s.height : std::max(rows, 1);
        t.width = s.width > 0 ? s.width : std::max(cols, 1);
        // Each offset is taken before its text is appended. With short text "ab" and full text
        // "c", the three offsets are base, base + 3 and base + 5, newlines counted.
        t.short_off = static_cast<uint32_t>(base + texts.size());
        for (auto &l : s.short_text)
            texts += l + "\n";
        t.full_off = static_cast<uint32_t>(base + texts.size());
        for (auto &l : s.full_text)
            texts += l + "\n";
        t.end_off = static_cast<uint32_t>(base + texts.size());
        // The offsets just stored may already have been cut to 32 bits, but returning here keeps
        // that record from being written.
        if (base + texts.size() > 0xffffffffu) {
            errors.push_back(file + ": the texts do not fit the file's 32-bit offsets");
            return false;
        }
        // Unused slots are filled with -1, so a topic without related topics has -1 in the first.
        for (int r = 0; r < HP_MAX_RELATED; ++r)
            t.related[r] = r < static_cast<int>(s.related.size()) ? s.related[r] : -1;
        hp_encode_topic(t, records.data() + static_cast<size_t>(HP_RECORD_SIZE) * i);
    }
    unsigned char hdr[HP_HEADER_SIZE];
    hp_encode_header(last, hdr);

    // Built with an explicit length, since the header holds zero bytes that would end a plain C
    // string. Header, records and texts must follow in this order, because base was computed for
    // it.
    std::string image(reinterpret_cast<const char *>(hdr), sizeof hdr);
    image.append(records.begin(), records.end());
    image += texts;
    if (int e = replace_file_contents(out, image)) {
        errors.push_back(out + ": " + std::strerror(e));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: helpc SOURCE OUTPUT\n");
        return 2;
    }
    compiler c;
    c.file = argv[1];
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "helpc: cannot open %s: %s\n", argv[1], std::strerror(errno));
        return 1;
    }
    c.read(in);
    c.check();
    // The result can be ignored: a failed write leaves a message in errors, which sets the exit
    // status below.
    if (c.errors.empty())
        c.write(argv[2]);
    for (auto &e : c.errors)
        std::fprintf(stderr, "%s\n", e.c_str());
    return c.errors.empty() ? 0 : 1;
}
