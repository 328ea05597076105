// Answering the sample host's password program in the terminal: the same
// new password twice, then the key the screen waits for afterwards; the
// screen that ran it is shown again when `screen_title` is back.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/support/terminal.h"

inline void answer_password_program(testsupport::Terminal &t, const std::string &screen_title) {
    ASSERT_TRUE(t.wait_for_text("New password:")) << t.dump();
    t.send("Secret12\r");
    ASSERT_TRUE(t.wait_for_text("Re-enter new password:")) << t.dump();
    t.send("Secret12\r");
    ASSERT_TRUE(t.wait_for_text("Press <Return> to continue")) << t.dump();
    t.send("\r");
    ASSERT_TRUE(t.wait_for_text(screen_title)) << t.dump();
}
