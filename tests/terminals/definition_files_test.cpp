// The terminal program's definition files hold what the code it shares with
// the accounts program asks of them: every message under the terminal
// program's module word, and every help topic the shared forms name.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <string>

namespace {

const std::string defs = std::string(TESVAN_SOURCE_DIR) + "/defs";

// The keys of a message source whose routine is one of `routines`, with the
// module word left off.
std::set<std::string> keys_of(const std::string &path, const std::set<std::string> &routines) {
    std::ifstream in(path);
    std::set<std::string> keys;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        std::string key = line.substr(0, line.find('\t'));
        size_t first = key.find(','), last = key.rfind(',');
        if (routines.count(key.substr(first + 1, last - first - 1)))
            keys.insert(key.substr(0, last));
    }
    return keys;
}

// The numbers of the lines of `path` that match `pattern`'s first group.
std::set<int> numbers_of(const std::string &path, const std::regex &pattern) {
    std::ifstream in(path);
    std::set<int> numbers;
    std::smatch m;
    for (std::string line; std::getline(in, line);)
        if (std::regex_match(line, m, pattern))
            numbers.insert(std::stoi(m[1]));
    return numbers;
}

} // namespace

TEST(TerminalDefinitions, EveryTextOfTheSharedScreensIsThereUnderTheTerminalWord) {
    const std::set<std::string> shared = {"terminal",   "assign",   "upd_defs",
                                          "upd_devasg", "logcheck", "startup"};
    std::set<std::string> accounts = keys_of(defs + "/accounts/autherror.msgs", shared);
    std::set<std::string> terminals = keys_of(defs + "/terminals/termerror.msgs", shared);
    ASSERT_FALSE(accounts.empty());
    for (const auto &key : accounts)
        EXPECT_TRUE(terminals.count(key)) << key << ",term is missing";
}

TEST(TerminalDefinitions, EveryHelpTopicTheFormsNameIsInTheHelpFile) {
    const std::regex field_help("[A-Z]=[A-Z]+,.*,([0-9]+)");
    std::set<int> topics = numbers_of(defs + "/terminals/termhelp.help", std::regex("@topic ([0-9]+) .*"));
    std::set<int> named;
    for (const char *forms : {"/accounts/access.forms", "/terminals/termdefaults.forms"})
        named.merge(numbers_of(defs + forms, field_help));
    ASSERT_FALSE(named.empty());
    for (int topic : named)
        EXPECT_TRUE(topics.count(topic)) << "help topic " << topic;
}
