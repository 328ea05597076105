// A sandbox for the task-program demo: its definition directory holds the
// staged library and framework files and the demo's own, so a test can take
// any of them away before it starts the program.
#pragma once

#include "tests/support/sandbox.h"
#include "tests/support/slurp.h"
#include "tests/support/terminal.h"

#include <unistd.h>

#include <map>
#include <string>
#include <vector>

struct demo_sandbox {
    testsupport::Sandbox sb;
    std::string defs;
    std::string program = "task_demo"; // a program of tests/shlib/programs

    demo_sandbox() {
        defs = sb.base() + "/defs";
        for (const char *name : {"libstrs", "help_menu", "syslibstrs"})
            sb.write_file("defs/" + std::string(name),
                          testsupport::slurp(std::string(TESVAN_DEF_DIR) + "/" + name));
        for (const char *name :
             {".demoform", ".demomenu", ".demosmenu", ".pickmenu", ".demohelp", ".demoerrs", ".demoprompts"})
            sb.write_file("defs/" + std::string(name),
                          testsupport::slurp(std::string(TESVAN_SHLIB_DEFS) + "/" + name));
    }
    void remove(const std::string &name) { ::unlink((defs + "/" + name).c_str()); }

    testsupport::launch_options opts(std::vector<std::string> args = {},
                                     std::map<std::string, std::string> extra = {}) {
        testsupport::launch_options o;
        o.argv = {std::string(TESVAN_TEST_PROGRAMS) + "/" + program};
        o.argv.insert(o.argv.end(), args.begin(), args.end());
        extra.emplace("TESVAN", defs);
        extra.emplace("QVLIB", "");
        o.env = sb.env(extra);
        o.cwd = sb.home();
        return o;
    }
};
