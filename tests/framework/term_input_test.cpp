// The input layer's tables and registries, without a terminal: the curses to
// framework translation over the whole table (break included), its limits,
// the sequence tree's prefix rule, the raw list, and the escape delay.
#include "framework/term_input.h"

#include <gtest/gtest.h>

#include <curses.h>

// The mapping is many to one, so it cannot be run backwards. KEY_HOME and KEY_A1 both give 261,
// and KEY_END, KEY_LL and KEY_C1 all give 270. The function keys sampled fit 280 + n (KEY_F(63)
// gives 343), so KEY_HELP at 281 cannot be told from KEY_F(1) once translated.
TEST(KeyCodeTable, DefaultsTranslateEveryCursesCodeOfTheTable) {
    struct row {
        int curses_code, fw;
    };
    const row rows[] = {
        {KEY_BREAK, 256},   {KEY_DOWN, 257},      {KEY_UP, 258},        {KEY_LEFT, 259},
        {KEY_RIGHT, 260},   {KEY_HOME, 261},      {KEY_BACKSPACE, 262}, {KEY_F(0), 280},
        {KEY_F(1), 281},    {KEY_F(63), 343},     {KEY_DL, 278},        {KEY_IL, 263},
        {KEY_DC, 264},      {KEY_IC, 265},        {KEY_EOL, 266},       {KEY_NPAGE, 267},
        {KEY_PPAGE, 268},   {KEY_ENTER, 352},     {KEY_PRINT, 269},     {KEY_LL, 270},
        {KEY_A1, 261},      {KEY_A3, 268},        {KEY_C1, 270},        {KEY_C3, 267},
        {KEY_BTAB, 271},    {KEY_COMMAND, 272},   {KEY_END, 270},       {KEY_EXIT, 282},
        {KEY_FIND, 285},    {KEY_HELP, 281},      {KEY_NEXT, 273},      {KEY_PREVIOUS, 274},
        {KEY_OPTIONS, 283}, {KEY_REFERENCE, 275}, {KEY_REFRESH, 276},   {KEY_REPLACE, 277},
        {KEY_MOUSE, 1001},  {KEY_CLEAR, 357},     {KEY_B2, 357},        {KEY_UNDO, 357},
        {KEY_SRIGHT, 357},
    };
    for (const row &r : rows)
        EXPECT_EQ(fw_key_translate(r.curses_code), r.fw) << r.curses_code;
    // Codes outside the table pass unchanged.
    for (int c : {0, int('a'), 256, 410, 1000})
        EXPECT_EQ(fw_key_translate(c), c);
}

// The key table is global state that outlives the test, so the entries changed here have to be put
// back before it ends.
TEST(KeyCodeTable, SetKeyCodeChangesOneEntryAndRefusesCodesOutsideTheTable) {
    ap_input_error = 0;
    // 256 and 410 lie just outside the two ends of the table: KEY_BREAK (257) and 409 are accepted
    // further down.
    for (int c : {256, 410, 512, -1}) {
        EXPECT_EQ(set_key_code(c, 999), 0) << c;
        EXPECT_EQ(ap_input_error, 11);
        // Cleared after each refusal, so that every 11 is known to come from the call just made.
        ap_input_error = 0;
    }
    int saved = fw_key_translate(KEY_F(4));
    EXPECT_EQ(set_key_code(KEY_F(4), 741), 1);
    EXPECT_EQ(fw_key_translate(KEY_F(4)), 741);
    EXPECT_EQ(set_key_code(KEY_BREAK, 354), 1);
    EXPECT_EQ(fw_key_translate(KEY_BREAK), 354);
    EXPECT_EQ(set_key_code(409, 357), 1);
    // 256 and 1001 are the defaults for KEY_BREAK and KEY_MOUSE (409) that the translation test
    // expects.
    set_key_code(KEY_F(4), saved);
    set_key_code(KEY_BREAK, 256);
    set_key_code(409, 1001);
}

TEST(KeySequences, AStringEndingWhereALongerOneContinuesIsRefused) {
    ap_input_error = 0;
    EXPECT_EQ(key_seq_add("\033zq", 700), 1);
    // ESC z is the beginning of the registered ESC z q, so it is refused with -1. An empty string
    // is refused with 0 instead.
    EXPECT_EQ(key_seq_add("\033z", 701), -1);
    EXPECT_EQ(ap_input_error, 6);
    // A longer one past a registered shorter one is fine.
    EXPECT_EQ(key_seq_add("\033y", 702), 1);
    EXPECT_EQ(key_seq_add("\033yq", 703), 1);
    EXPECT_EQ(key_seq_remove("\033zq"), 1);
    EXPECT_EQ(key_seq_remove("\033nothere"), 0);
    EXPECT_EQ(key_seq_add("", 704), 0);
}

TEST(KeySequences, RawListHoldsFortyCodesOnceEach) {
    ap_input_error = 0;
    EXPECT_EQ(key_raw_remove(600), 0);
    EXPECT_EQ(ap_input_error, 9);
    for (int i = 0; i < 40; ++i)
        ASSERT_EQ(key_raw_add(600 + i), 1) << i;
    // With 600 to 639 stored the list is full, yet a duplicate still reports 8 and not 7, so the
    // duplicate error wins over the full one. 640 is new and gets the full error.
    EXPECT_EQ(key_raw_add(600), 0);
    EXPECT_EQ(ap_input_error, 8);
    EXPECT_EQ(key_raw_add(640), 0);
    EXPECT_EQ(ap_input_error, 7);
    // Emptying the list also gives later tests in the same process all forty places back.
    for (int i = 0; i < 40; ++i)
        ASSERT_EQ(key_raw_remove(600 + i), 1) << i;
}

TEST(EscapeDelay, FromMsecdelayDefaultNotANumberAndTheCap) {
    struct c {
        const char *value;
        int ms;
    };
    // An unset variable gives 250, while a set one is read by its leading digits: "40ms" gives 40,
    // and text without digits gives 0. Results are held between 0 and 60000, even for numbers too
    // long for a 64-bit integer.
    for (const c &k : {c{nullptr, 250},
                       {"0", 0},
                       {"1000", 1000},
                       {"40ms", 40},
                       {"abc", 0},
                       {"", 0},
                       {"-5", 0},
                       {"-99999999999999999999", 0},
                       {"60001", 60000},
                       {"99999999999999999999", 60000}})
        EXPECT_EQ(tgetch_env_delay(k.value), k.ms) << (k.value ? k.value : "(unset)");
    tgetch_esc_delay(-3);
    EXPECT_EQ(tgetch_get_esc_delay(), 0);
    tgetch_esc_delay(300);
}
