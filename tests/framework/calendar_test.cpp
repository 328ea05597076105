// The calendar pop-up in a real terminal: the three months on view, the
// shown day in standout, arrows and page keys, Home to a fixed today, a
// typed date on the prompt line, cancel, and a window that is too narrow.
#include "tests/support/sandbox.h"
#include "tests/support/terminal.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace testsupport;

namespace {

const std::string demo = std::string(TESVAN_TEST_PROGRAMS) + "/calendar_demo";

// The pop-up's inner window: rows 11 to 18, columns 6 to 73.
constexpr int top = 11, left = 6, rows = 8, cols = 68;

struct calendar_run {
    Sandbox sb;
    std::unique_ptr<Terminal> term;

    explicit calendar_run(const std::vector<std::string> &args, bool wait = true) {
        launch_options o;
        o.argv = {demo};
        o.argv.insert(o.argv.end(), args.begin(), args.end());
        o.env = sb.env();
        term = std::make_unique<Terminal>(o);
        if (wait)
            term->wait_for_text("calendar demo");
    }

    // The text of the cells drawn in standout inside the pop-up.
    std::string marked() {
        std::string s;
        for (int r = top; r < top + rows; ++r)
            for (int c = left; c < left + cols; ++c)
                if (term->attrs_at(r, c).reverse)
                    s += term->char_at(r, c);
        return s;
    }

    bool wait_marked(const std::string &want) {
        return term->wait_until([&] { return marked() == want; }, "day " + want + " in standout");
    }

    // A row of the screen from the pop-up's first inner column on.
    std::string inner_row(int row) {
        std::string text = term->row_text(row);
        return text.size() > static_cast<size_t>(left) ? text.substr(left) : std::string();
    }

    std::string result() {
        EXPECT_EQ(term->wait_exit_code(), 0);
        std::string err = term->stderr_text();
        expect_no_sanitizer_report(err);
        size_t at = err.find("day=");
        return at == std::string::npos ? err : err.substr(at, err.find('\n', at) - at);
    }
};

} // namespace

TEST(Calendar, ArrowsAndPageKeysMoveTheShownDay) {
    calendar_run run({"-T", "2025-06-13", "-d", "31/1/2025"});
    Terminal &t = *run.term;
    auto has = [&](int row, const char *text) { return t.row_text(row).find(text) != std::string::npos; };
    ASSERT_TRUE(t.wait_until(
        [&] {
            return has(top, "Dec 2024") && has(top, "Jan 2025") && has(top, "Feb 2025") &&
                   has(top + 1, "Su Mo Tu We Th Fr Sa");
        },
        "December to February"));
    ASSERT_TRUE(run.wait_marked("31"));

    // Next month cuts the day to February's length; February is on view.
    t.send_key("PgDn");
    ASSERT_TRUE(run.wait_marked("28"));
    EXPECT_TRUE(has(top, "Dec 2024"));
    // Another month leaves the view: it moves on by one month.
    t.send_key("PgDn");
    ASSERT_TRUE(
        t.wait_until([&] { return has(top, "Jan 2025") && has(top, "Mar 2025") && !has(top, "Dec 2024"); },
                     "January to March"));
    ASSERT_TRUE(run.wait_marked("28"));
    t.send_key("Down"); // 4 April
    ASSERT_TRUE(t.wait_for_text("Apr 2025"));
    ASSERT_TRUE(run.wait_marked(" 4"));
    t.send_key("Left"); // 3 April
    ASSERT_TRUE(run.wait_marked(" 3"));
    t.send_key("Up"); // 27 March
    ASSERT_TRUE(run.wait_marked("27"));
    t.send_key("Right"); // 28 March
    ASSERT_TRUE(run.wait_marked("28"));
    t.send_key("PgUp"); // 28 February
    ASSERT_TRUE(run.wait_marked("28"));
    t.send_key("Return");
    EXPECT_EQ(run.result(), "day=45716 date=28.2.2025");
}

TEST(Calendar, HomeGoesToTodayAndEscapeCancels) {
    {
        calendar_run run({"-T", "2025-06-13", "-d", "1/1/2000"});
        ASSERT_TRUE(run.term->wait_for_text("Jan 2000"));
        run.term->send_key("Home");
        ASSERT_TRUE(run.term->wait_for_text("Jun 2025"));
        ASSERT_TRUE(run.wait_marked("13"));
        run.term->send_key("F10");
        EXPECT_EQ(run.result(), "day=45821 date=13.6.2025");
    }
    {
        calendar_run run({"-T", "2025-06-13"});
        ASSERT_TRUE(run.wait_marked("13"));
        run.term->send_key("Escape");
        EXPECT_EQ(run.result(), "day=-1 date=0.0.0");
    }
}

TEST(Calendar, TypedDateOnThePromptLine) {
    calendar_run run({"-T", "2025-06-13"});
    Terminal &t = *run.term;
    ASSERT_TRUE(run.wait_marked("13"));
    // An invalid date beeps and keeps the line; Escape goes back to the keys.
    t.send("2/30");
    t.send_key("Return");
    ASSERT_TRUE(t.wait_for_row(21, "     Date: 2/30"));
    t.send_key("Escape");
    ASSERT_TRUE(t.wait_for_gone("Date: 2/30"));
    t.send_key("Right");
    ASSERT_TRUE(run.wait_marked("14"));
    // A typed date is read against the shown day: "20" is the 20th of June.
    t.send("20");
    ASSERT_TRUE(t.wait_for_text("Date: 20"));
    t.send_key("Return");
    EXPECT_EQ(run.result(), "day=45828 date=20.6.2025");
}

TEST(Calendar, NeedsSixtySevenColumns) {
    {
        calendar_run run({"-T", "2025-06-13", "-W", "66"}, false);
        EXPECT_EQ(run.result(), "day=-1 date=0.0.0");
    }
    {
        // The third month's last cell ends in the last column: nothing wraps.
        calendar_run run({"-T", "2025-06-13", "-d", "28/7/2025", "-W", "67"});
        Terminal &t = *run.term;
        const std::string fourth = "22 23 24 25 26 27 28   20 21 22 23 24 25 26   17 18 19 20 21 22 23";
        const std::string fifth = "29 30                  27 28 29 30 31         24 25 26 27 28 29 30";
        ASSERT_TRUE(
            t.wait_until([&] { return run.inner_row(top + 5) == fourth && run.inner_row(top + 6) == fifth; },
                         "fourth and fifth weeks of June to August"));
        ASSERT_TRUE(run.wait_marked("28"));
        t.send_key("Return");
        EXPECT_EQ(run.result(), "day=45866 date=28.7.2025");
    }
}
