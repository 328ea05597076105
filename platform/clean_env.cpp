/*
 * Builds the environment from an empty start and copies in only named variables, so nothing else
 * this process inherited is passed along.
 */
#include "platform/clean_env.h"

#include "platform/sys_path.h"

#include <cstdlib>

std::vector<std::string> clean_environment() {
    std::vector<std::string> env = {"IFS= \t\n", "PATH=" + sys_path("/bin") + ":" + sys_path("/usr/bin")};
    for (const char *name : {"TZ", "HZ", "LANG"})
        if (const char *value = std::getenv(name))
            env.push_back(std::string(name) + "=" + value);
    if (!sys_root().empty())
        env.push_back("PLATFORM_ROOT=" + sys_root());
    return env;
}
