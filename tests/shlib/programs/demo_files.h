// The task-program set-up the common library's test programs share: the task
// demo's form, help, error and prompt files (tests/fixtures/shlib) and its
// directory variable, with each program's own menus and start mode.
#pragma once

#include "shlib/task_startup.h"

inline task_program demo_task_program(int (*menu_mode)(int, char **), const char *full_menu,
                                      const char *restricted_menu) {
    task_program demo{};
    demo.menu_mode = menu_mode;
    demo.dir_variable = "DEMODIR";
    demo.form_file = ".demoform";
    demo.full_menu = full_menu;
    demo.restricted_menu = restricted_menu;
    demo.help_file = ".demohelp";
    demo.error_file = ".demoerrs";
    demo.prompt_file = ".demoprompts";
    demo.help_title = "Demo";
    demo.help_minimum = 2;
    demo.label_prompt = 1;
    demo.slot9_prompt = 8;
    demo.title_prompt = 9;
    return demo;
}
