// A sandbox host for tesvan.menu: its definition directory holds copies of
// the staged files, so a test can take one away or put a stand-in task
// program beside them before it starts the program.
#pragma once

#include "tests/support/sandbox.h"
#include "tests/support/slurp.h"
#include "tests/support/terminal.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <map>
#include <string>

struct menu_sandbox {
    testsupport::Sandbox sb;
    std::string defs;

    menu_sandbox() {
        defs = sb.base() + "/defs";
        for (const char *name : {"libstrs", "help_menu", "syslibstrs", ".sysform", ".sysmenu", ".syshelp",
                                 ".syserrs", ".sysprompts", ".menu-kernel", ".menu-network", ".menu-other",
                                 ".menu-hardware", ".menu-execute"})
            sb.write_file("defs/" + std::string(name),
                          testsupport::slurp(std::string(TESVAN_DEF_DIR) + "/" + name));
    }
    void remove(const std::string &name) { ::unlink((defs + "/" + name).c_str()); }

    // A recording command (Sandbox::add_command) put at `path` instead of
    // the sandbox's bin: a host command or a task program.
    void place_command(const std::string &name, const std::string &path, int status = 0,
                       const std::string &output = "") {
        sb.add_command(name, status, output);
        sb.write_file(path, sb.read_file(sb.bin() + "/" + name), 0755);
        ::unlink((sb.bin() + "/" + name).c_str());
    }

    testsupport::launch_options opts(std::map<std::string, std::string> extra = {}) {
        testsupport::launch_options o;
        o.argv = {std::string(TESVAN_STAGE_DIR) + "/bin/tesvan.menu"};
        extra.emplace("TESVAN", defs);
        extra.emplace("QVLIB", "");
        o.env = sb.env(extra);
        o.cwd = sb.home();
        return o;
    }
};

// The program's top menu on the screen.
inline bool menu_at_top(testsupport::Terminal &t) {
    return t.wait_for_text("QuenDrix");
}

// Back to the top menu from any depth and out: status 0, no sanitizer
// report.
inline void menu_quit_from_anywhere(testsupport::Terminal &t) {
    for (int i = 0; i < 4; ++i)
        t.send_key("Escape");
    t.send("Q");
    EXPECT_EQ(t.wait_exit_code(), 0);
    testsupport::expect_no_sanitizer_report(t.stderr_text());
}

// `text` typed into the current field, which Return then leaves.
inline void type_field(testsupport::Terminal &t, const std::string &text) {
    t.send(text);
    t.send_key("Return");
}

// A run that ends in the key wait: the wait seen and answered.
inline void finish_run(testsupport::Terminal &t) {
    ASSERT_TRUE(t.wait_for_text("Press any key"));
    t.send_key("Return");
    ASSERT_TRUE(t.wait_for_gone("Press any key"));
}
