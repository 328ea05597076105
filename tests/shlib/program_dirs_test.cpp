// The definition and program directories from the environment.
#include "shlib/program_dirs.h"

#include "platform/install_dirs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

// Checks how the definition and program directories are derived from environment variables, and
// how the form file path is joined. An env_value sets or unsets one variable for its scope and
// unsets it at the end, without restoring an earlier value.
struct env_value {
    const char *name;
    explicit env_value(const char *n, std::optional<std::string> v) : name(n) {
        if (v)
            setenv(name, v->c_str(), 1);
        else
            unsetenv(name);
    }
    ~env_value() { unsetenv(name); }
};

TEST(ProgramDirs, TrailingSlashBlanksAndUnset) {
    struct row {
        std::optional<std::string> value;
        bool ok;
        std::string tesvan, program;
    };
    // One character over the limit: a slash and DIR_MAX letters. Its first DIR_MAX characters just
    // fit, while the last row is still too long after losing its trailing slash.
    const std::string long_dir = "/" + std::string(DIR_MAX, 'd');
    const std::string installed = installed_definition_dir();
    // Unset or blank values succeed for both, but only TESVAN falls back to the installed
    // directory. A single trailing slash is dropped, so "/opt/defs//" keeps one.
    const row rows[] = {
        {std::nullopt, true, installed, ""},
        {"", true, installed, ""},
        {" \t ", true, installed, ""},
        {"/opt/defs/", true, "/opt/defs", "/opt/defs"},
        {"/opt/defs//", true, "/opt/defs/", "/opt/defs/"},
        {"relative", true, "relative", "relative"},
        {long_dir.substr(0, DIR_MAX), true, long_dir.substr(0, DIR_MAX), long_dir.substr(0, DIR_MAX)},
        {long_dir + "/", false, "", ""},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.value.value_or("(unset)"));
        env_value t("TESVAN", r.value), p("DEMODIR", r.value);
        // Starting from "x" proves that a failure empties the output.
        std::string tesvan = "x", program = "x";
        EXPECT_EQ(get_tesvan_dir(tesvan), r.ok);
        EXPECT_EQ(get_program_dir("DEMODIR", program), r.ok);
        EXPECT_EQ(tesvan, r.tesvan);
        EXPECT_EQ(program, r.program);
    }
}

TEST(ProgramDirs, FormFileIsTheProgramDirectoryAndName) {
    set_form_file("/opt/demo", ".demoform");
    EXPECT_EQ(form_file_path(), "/opt/demo/.demoform");
}

} // namespace
