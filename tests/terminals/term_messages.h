// The terminal program's messages and the layer's, as installed, loaded once
// into the chain with the module word of the terminal program, for the tests
// of code that shows their texts.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "accounts/control_rules.h"
#include "seclayer/msgfile.h"
#include "terminals/term_messages.h"
#include "tests/seclayer/wem_messages.h"

inline const std::string term_msg_path = std::string(TESVAN_DEF_DIR) + "/.termerror";

inline void load_term_messages() {
    load_wem_messages();
    static msgfile *kvf = mf_load(TESVAN_DEF_DIR "/.kvfmsgs", MF_PRELOAD);
    ASSERT_NE(kvf, nullptr) << mf_error();
    static msgfile *term = mf_load(term_msg_path.c_str(), MF_PRELOAD);
    ASSERT_NE(term, nullptr) << mf_error();
    static bool loaded = (load_term_standard(term_msg_path.c_str()), set_control_module("term"), true);
    (void)loaded;
}
