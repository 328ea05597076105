// The layer's own message file, as installed, loaded once into the chain for
// the tests of code that shows its texts.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "seclayer/msgfile.h"

inline void load_wem_messages() {
    static msgfile *wem = mf_load((std::string(TESVAN_DEF_DIR) + "/.wemmsgs").c_str(), MF_PRELOAD);
    ASSERT_NE(wem, nullptr) << mf_error();
}
