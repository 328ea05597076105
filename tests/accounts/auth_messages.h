// The accounts program's messages and the layer's, as installed, loaded
// once into the chain for the tests of code that shows their texts.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "accounts/account_messages.h"
#include "seclayer/msgfile.h"
#include "tests/seclayer/wem_messages.h"

inline const std::string auth_msg_path = std::string(TESVAN_DEF_DIR) + "/.autherror";

inline void load_auth_messages() {
    load_wem_messages();
    static msgfile *kvf = mf_load(TESVAN_DEF_DIR "/.kvfmsgs", MF_PRELOAD);
    ASSERT_NE(kvf, nullptr) << mf_error();
    static msgfile *auth = mf_load(auth_msg_path.c_str(), MF_PRELOAD);
    ASSERT_NE(auth, nullptr) << mf_error();
    static bool loaded = (load_auth_standard(auth_msg_path.c_str()), true);
    (void)loaded;
}
