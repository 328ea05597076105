// A sample host for the account update tests, used by this process itself
// (PLATFORM_ROOT points at it), with a curses screen for the boxes and the
// runs of the home installer, and the stores read back as text.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "accounts/account_update.h"
#include "accounts/identity_rules.h"
#include "platform/sys_path.h"
#include "seclayer/child_settings.h"
#include "seclayer/creation_caches.h"
#include "seclayer/plist.h"
#include "seclayer/user_record.h"
#include "tests/accounts/auth_messages.h"
#include "tests/framework/offscreen.h"
#include "tests/support/fresh_process.h"
#include "tests/support/sandbox.h"

class AccountUpdateTest : public ::testing::Test {
  public:
    // Every test runs in a process of its own: the current record, the
    // shell-class cache and the screen last as long as the process.
    bool fresh() { return testsupport::rerun_in_fresh_process(); }

    void start() {
        sb = std::make_unique<testsupport::Sandbox>();
        setenv("PLATFORM_ROOT", sb->root().c_str(), 1);
        sys_root_reset();
        // The children's clean environment names the sample host, so the
        // site's scripts act on it and never on this machine.
        mode_t mask = umask(022);
        set_wem_params(mask);
        load_auth_messages();
        // The installer's runs wait for a key: the answer is at hand.
        ASSERT_NE(std::freopen("/dev/null", "r", stdin), nullptr);
        screen = std::make_unique<offscreen>(24, 80);
        new_audit(); // what building the host wrote
    }

    void TearDown() override {
        user_free(current_user);
        current_user = nullptr;
        screen.reset();
        unsetenv("PLATFORM_ROOT");
        sys_root_reset();
    }

    std::string read(const std::string &host_path) const { return sb->read_file(sb->host(host_path)); }
    void write(const std::string &host_path, const std::string &text, int mode = 0644) const {
        sb->write_file(sb->host(host_path), text, mode);
    }
    bool exists(const std::string &host_path) const {
        struct stat st {};
        return lstat(sb->host(host_path).c_str(), &st) == 0;
    }
    void set_faketcb() const {
        std::string settings = read("/var/platform/settings");
        write("/var/platform/settings", settings + "faketcb=yes\n");
    }

    // The audit records written since the last call, one text a record:
    // "<call> <code> <object or name>: <text>".
    std::vector<std::string> new_audit() {
        std::vector<std::string> out;
        std::string log = exists("/var/platform/audit.log") ? read("/var/platform/audit.log") : "";
        size_t at = audit_seen;
        audit_seen = log.size();
        for (size_t nl; at < log.size() && (nl = log.find('\n', at)) != std::string::npos; at = nl + 1) {
            std::string line = log.substr(at, nl - at);
            auto field = [&](const std::string &key) {
                size_t k = line.find("\t" + key + "=");
                if (k == std::string::npos)
                    return std::string();
                k += key.size() + 2;
                return line.substr(k, line.find('\t', k) - k);
            };
            std::string object = field("object").empty() ? field("name") : field("object");
            object = object.empty() ? field("path") : object;
            out.push_back(field("call") + " " + field("code") + " " + object + ": " + field("text"));
        }
        return out;
    }

    // A record of the account `name` (not yet in any store), made current,
    // as the create-user screen leaves it: a general user in group 2001.
    void new_account(const char *name, const char *uid) {
        current_user = user_by_name(name);
        ASSERT_NE(current_user, nullptr);
        ASSERT_EQ(current_user->state, US_NONE);
        fill_identity(uid);
    }
    void fill_identity(const char *uid) {
        char buf[1024];
        ASSERT_EQ(set_user_name(current_user, current_user->name.c_str(), buf, sizeof buf), nullptr);
        ASSERT_EQ(set_uid(current_user, uid, buf, sizeof buf), nullptr);
        current_user->pw.gid = {true, 2001};
        current_user->pw.gecos = "New Account";
        current_user->pw.home = "/home/" + current_user->name;
        current_user->pw.shell = "/bin/sh";
        current_user->prpw.own.type = 1u << 5;
        current_user->prpw.own_flags.w1 |= PW1_TYPE;
    }
    void load_current(const char *name) {
        current_user = user_by_name(name);
        ASSERT_NE(current_user, nullptr);
    }

    static plist *names(std::vector<const char *> list) {
        plist *l = plist_new_strs(8, 4);
        for (const char *n : list)
            plist_append(l, n);
        return l;
    }

    std::unique_ptr<testsupport::Sandbox> sb;
    std::unique_ptr<offscreen> screen;
    size_t audit_seen = 0;
    char buf[1024] = {};
};
