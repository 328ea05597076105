/*
 * Turns typed text into an argument vector: split_words cuts it up, expand_patterns swaps patterns
 * for matching names, and argv_of lays pointers over the result. The first two return copies; the
 * last only points into its input, so those strings must not change while the vector is used.
 */
#include "menu/command_words.h"

#include <glob.h>

std::vector<std::string> split_words(const std::string &text) {
    std::vector<std::string> words;
    std::string word;
    for (char c : text) {
        // Quotes and backslashes are ordinary characters here, so a word can't contain a blank.
        if (c == ' ' || c == '\t') {
            if (!word.empty())
                words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty())
        words.push_back(word);
    return words;
}

std::vector<std::string> expand_patterns(const std::vector<std::string> &words) {
    std::vector<std::string> out;
    for (const std::string &word : words) {
        if (word.find_first_of("*?[") == std::string::npos) {
            out.push_back(word);
            continue;
        }
        glob_t found{};
        // A glob error counts as no match.
        if (glob(word.c_str(), 0, nullptr, &found) != 0 || found.gl_pathc == 0) {
            out.push_back(word);
        } else {
            for (size_t i = 0; i < found.gl_pathc; ++i) {
                std::string name = found.gl_pathv[i];
                if (name[0] == '-' || name[0] == '+')
                    name = "./" + name;
                out.push_back(name);
            }
        }
        globfree(&found);
    }
    return out;
}

std::vector<const char *> argv_of(const std::vector<std::string> &words) {
    std::vector<const char *> argv;
    argv.reserve(words.size() + 1);
    for (const std::string &w : words)
        argv.push_back(w.c_str());
    argv.push_back(nullptr);
    return argv;
}
