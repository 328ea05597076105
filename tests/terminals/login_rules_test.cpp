// The login controls of the terminal defaults, checked and refused in the
// terminal program's words.
#include <gtest/gtest.h>

#include <string>

#include "accounts/control_rules.h"
#include "tests/terminals/term_messages.h"

TEST(TerminalLoginRules, TriesDelayAndTimeoutAcceptTheirRangesAndSayWhatIsWrong) {
    // The checks take their refusal texts from the loaded messages, so this comes before the first
    // call.
    load_term_messages();
    const std::string tries_error = "Enter Infinite or a number of tries from 1 to 99";
    const std::string delay_error = "The delay is a number of seconds from 0 to 600";
    const std::string timeout_error = "Enter Infinite or a number of seconds from 0 to 600";
    using check_fn = const char *(*)(const char *, char *, size_t);
    // Rows sit on both sides of the limits: 1 and 99 tries pass while 0 and 100 are refused, and
    // 600 seconds pass where 601 do not. The keyword may be shortened, for the timeout even to
    // "in", but the delay does not take it.
    struct {
        check_fn check;
        const char *text;
        std::string error; // empty: accepted
    } cases[] = {
        {check_login_tries, "inf", ""},
        {check_login_tries, "Infinite", ""},
        {check_login_tries, "1", ""},
        {check_login_tries, "99", ""},
        {check_login_tries, "0", tries_error},
        {check_login_tries, "100", tries_error},
        {check_login_tries, "ten", tries_error},
        {check_login_delay, "0", ""},
        {check_login_delay, "600", ""},
        {check_login_delay, "601", delay_error},
        {check_login_delay, "inf", delay_error},
        {check_login_timeout, "0", ""},
        {check_login_timeout, "in", ""},
        {check_login_timeout, "600", ""},
        {check_login_timeout, "601", timeout_error},
    };
    for (auto &c : cases) {
        char buf[256];
        const char *error = c.check(c.text, buf, sizeof buf);
        // A check returns null for a value it accepts, which becomes the empty string such rows
        // hold.
        EXPECT_EQ(error ? std::string(error) : "", c.error) << c.text;
    }
    // Starting from 5 shows that the call writes its result: no limit is held as 0, although a
    // typed "0" is refused above.
    unsigned tries = 5;
    ASSERT_TRUE(str_to_login_tries("inf", &tries));
    EXPECT_EQ(tries, 0u);
    char buf[64];
    EXPECT_STREQ(login_tries_text(0, buf, sizeof buf), "Infinite");
}
