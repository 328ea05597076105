// The accounts program run on a sample host for the screen tests: menu keys
// to reach a screen, the host's files read back, and the audit records
// written.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/sandbox.h"
#include "tests/support/slurp.h"
#include "tests/support/terminal.h"

struct vorden_session : testing::Test {
    testsupport::Sandbox sb;
    std::unique_ptr<testsupport::Terminal> t;

    // Starts the program (with `env` added) and waits for its menu bar.
    void start(const std::map<std::string, std::string> &env = {});
    // Types the menu keys, then waits for the screen's title.
    void open(const std::string &keys, const std::string &title);
    // Types the text into the current field and leaves it with Return.
    void enter(const std::string &text);
    // Go ahead in the confirm dialog; waits for the screen to close.
    void confirm(const std::string &title);
    // The lines of a record of the host's record file, without the header.
    std::vector<std::string> record(const std::string &host_path, const std::string &name);
    // The audit log's lines that hold every one of the texts.
    std::vector<std::string> audit_lines(const std::vector<std::string> &texts);
    // The program leaves cleanly through its menu.
    void quit();
};

namespace vorden_session_detail {

inline std::vector<std::string> lines_of(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

} // namespace vorden_session_detail

inline void vorden_session::start(const std::map<std::string, std::string> &env) {
    testsupport::launch_options o;
    o.argv = {std::string(TESVAN_STAGE_DIR) + "/bin/vorden"};
    o.env = sb.env(env);
    t = std::make_unique<testsupport::Terminal>(o);
    ASSERT_TRUE(t->wait_for_text("Users  Defaults  Terminals")) << t->dump();
}

inline void vorden_session::open(const std::string &keys, const std::string &title) {
    t->send(keys);
    ASSERT_TRUE(t->wait_for_text(title)) << t->dump();
}

inline void vorden_session::enter(const std::string &text) {
    t->send(text);
    t->send_key("Return");
}

inline void vorden_session::confirm(const std::string &title) {
    ASSERT_TRUE(t->wait_for_text("Go ahead")) << t->dump();
    t->send("g");
    ASSERT_TRUE(t->wait_for_gone(title)) << t->dump();
}

inline std::vector<std::string> vorden_session::record(const std::string &host_path,
                                                       const std::string &name) {
    std::vector<std::string> out;
    bool in = false;
    for (const auto &line : vorden_session_detail::lines_of(testsupport::slurp(sb.host(host_path)))) {
        if (!line.empty() && line[0] == '[')
            in = line == "[" + name + "]";
        else if (in && !line.empty())
            out.push_back(line);
    }
    return out;
}

inline std::vector<std::string> vorden_session::audit_lines(const std::vector<std::string> &texts) {
    std::vector<std::string> found;
    for (const auto &line :
         vorden_session_detail::lines_of(testsupport::slurp(sb.host("/var/platform/audit.log")))) {
        bool all = true;
        for (const auto &text : texts)
            all = all && line.find(text) != std::string::npos;
        if (all)
            found.push_back(line);
    }
    return found;
}

inline void vorden_session::quit() {
    t->send_key("Escape");
    t->send_key("Escape");
    t->send("q");
    EXPECT_EQ(t->wait_exit_code(), 0) << t->dump();
    testsupport::expect_no_sanitizer_report(t->stderr_text());
}
