/*
 * Checks the 32-bit integer and double text converters against fixed tables and against
 * std::strtod. The integer tables pin saturation at the 32-bit limits whatever the width of long,
 * the count of characters consumed, and where decimal and hex parsing stop. Each fast variant is
 * compared with its exact counterpart, both over edge texts and over every one-decimal value from
 * -3276.8 to 3276.7. One test runs the double parser under a comma-decimal locale to show it still
 * reads '.'.
 */
#include "common/CrtConvert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

namespace {

// One row: the input, the value expected and how many characters the parse should report as
// consumed, leading blanks included, so "  \t-17xyz" counts 6.
struct LongCase {
    const char* text;
    int32_t expected;
    // Zero marks text with no number at all: "", "   ", "-" and "abc" all report 0 even when
    // blanks come first.
    size_t consumed;
};

TEST(CrtConvert, DecimalSigned32) {
    const LongCase cases[] = {
        {"", 0, 0},
        {"   ", 0, 0},
        {"42", 42, 2},
        {"  \t-17xyz", -17, 6},
        {"+5", 5, 2},
        {"-", 0, 0},
        {"abc", 0, 0},
        {"12.9", 12, 2},
        {"2147483647", 2147483647, 10},
        {"-2147483648", std::numeric_limits<int32_t>::min(), 11},
        // A 64-bit long would hold these; the 32-bit rules saturate.
        {"2147483648", std::numeric_limits<int32_t>::max(), 10},
        {"-2147483649", std::numeric_limits<int32_t>::min(), 11},
        {"99999999999999999999999", std::numeric_limits<int32_t>::max(), 23},
        {"4294967295", std::numeric_limits<int32_t>::max(), 10},
    };
    for (const auto& c : cases) {
        // Starts at 99 so that a row expecting 0 shows the converter writes the count even when it
        // finds no digits.
        size_t consumed = 99;
        EXPECT_EQ(StrToLong32(c.text, &consumed), c.expected) << c.text;
        EXPECT_EQ(consumed, c.consumed) << c.text;
    }
}

// Overflow saturates at 0xFFFFFFFF, a leading '-' is expected to wrap ("-1" gives 0xFFFFFFFF), and
// "0x10" gives 0 because decimal reading stops at the 'x'.
TEST(CrtConvert, DecimalUnsigned32) {
    const struct {
        const char* text;
        uint32_t expected;
    } cases[] = {
        {"", 0},
        {"  85%", 85},
        {"4294967295", 0xFFFFFFFF},  // a signed 32-bit reading would saturate at 2147483647
        {"4294967296", 0xFFFFFFFF},
        {"99999999999999999999", 0xFFFFFFFF},
        {"2147483648", 0x80000000},
        {"-1", 0xFFFFFFFF},
        {"+7", 7},
        {"0x10", 0},
        {"abc", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StrToULong32(c.text), c.expected) << c.text;
    }
}

// An optional 0x or 0X prefix is accepted; "0x" and "0xG" give 0, "1G" stops at the G, and "-2"
// negates within 32 bits to 0xFFFFFFFE.
TEST(CrtConvert, HexUnsigned32) {
    const struct {
        const char* text;
        uint32_t expected;
    } cases[] = {
        {"", 0},
        {"1b", 0x1B},
        {"0x1B", 0x1B},
        {"0X1b", 0x1B},
        {"  ABCD", 0xABCD},
        {"1G", 0x01},
        {"G1", 0x00},
        {"0x", 0},
        {"0xG", 0},
        {"0x0x1234", 0},  // "0x" + "0x1234": the conversion stops after the second 0
        {"FFFFFFFF", 0xFFFFFFFF},
        {"100000000", 0xFFFFFFFF}, // beyond 32 bits; a 64-bit strtoul would give 0x100000000
        {"123456789ABC", 0xFFFFFFFF},
        {"-1", 0xFFFFFFFF},
        {"-2", 0xFFFFFFFE},
        {"+10", 0x10},
        {"12345", 0x12345},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StrToULong32Hex(c.text), c.expected) << c.text;
    }
}

TEST(CrtConvert, DecimalFractionMatchesStrtod) {
    const char* texts[] = {"25.3", "-10.1", "0", "-0.0", "  7.25abc", ".5", "5.", "1e3", "-2.5E-2",
                           "abc", "", "123456789012345678901234.5", "0.1", "3.14159265358979323846",
                           "inf", "-nan", "0x1p3", "1.2.3", "+4.75", "-", "9007199254740993"};
    for (const char* t : texts) {
        char* end = nullptr;
        // In the default C locale strtod reads '.', so it serves as the reference both for the
        // value and for where parsing ends.
        const double expected = std::strtod(t, &end);
        size_t consumed = 0;
        const double got = StrToDouble(t, &consumed);
        // NaN never compares equal to itself, so a NaN result is checked with isnan alone.
        if (std::isnan(expected)) {
            EXPECT_TRUE(std::isnan(got)) << t;
        } else {
            EXPECT_EQ(got, expected) << t;
            // -0.0 == 0.0 holds, so the sign bit is checked separately to catch a lost sign on
            // "-0.0".
            EXPECT_EQ(std::signbit(got), std::signbit(expected)) << t;
        }
        // The consumed count must equal strtod's end offset, e.g. 7 for "  7.25abc" and 0 for
        // "abc".
        EXPECT_EQ(consumed, static_cast<size_t>(end - t)) << t;
    }
}

TEST(CrtConvert, DecimalFractionIgnoresCommaLocale) {
    // The process locale may use a decimal comma; the files always use ".".
    const char* previous = setlocale(LC_NUMERIC, nullptr);
    // The string setlocale returns may be overwritten by the next call, so it is copied before
    // switching.
    const std::string saved = previous ? previous : "C";
    // A failed setlocale leaves the locale as it was, so skipping here needs no restore.
    if (!setlocale(LC_NUMERIC, "de_DE.UTF-8") && !setlocale(LC_NUMERIC, "fr_FR.UTF-8")) {
        GTEST_SKIP() << "no comma-decimal locale installed";
    }
    EXPECT_EQ(StrToDouble("25.3"), 25.3);
    EXPECT_EQ(StrToDouble("1.5e1"), 15.0);
    setlocale(LC_NUMERIC, saved.c_str());
}

TEST(CrtConvert, FastPathsGiveTheExactResults) {
    // The plain forms the fast paths take, their limits, and texts that must fall back.
    const char* texts[] = {"0",   "7",    "-7",  "123456789", "-123456789", "1234567890", "4294967295", "-",
                           "",    "+5",   " 5",  "5 ",        "-0",         "25.3",       "-10.1",      "-0.0",
                           "5.",  ".5",   "1.2.3", "123456789012345.0", "12345678901234.5", "1e3", "12a",
                           "0x0", "0x1A2b", "0XFFFFFFFF", "0x100000000", "0x", "0xg", "0x12 ", "00x1", "-0x1"};
    for (const char* t : texts) {
        // Every text must give the same result fast and exact, including texts the fast paths
        // cannot take and must pass on, such as " 5", "1e3" or "0x100000000".
        EXPECT_EQ(StrToLong32Fast(t), StrToLong32(t)) << t;
        EXPECT_EQ(StrToULong32Fast(t), StrToULong32(t)) << t;
        EXPECT_EQ(StrToULong32HexFast(t), StrToULong32Hex(t)) << t;
        const double fast = StrToDoubleFast(t);
        const double exact = StrToDouble(t);
        // memcmp compares bit patterns, so 0.0 against -0.0 for "-0" or "-0.0" counts as a
        // mismatch where == would not.
        EXPECT_EQ(std::memcmp(&fast, &exact, sizeof fast), 0) << t;
    }
    // Every one-decimal text of the Temp range, the form the log files hold most.
    char buf[32];
    // d runs from -32768 to 32767, giving texts from "-3276.8" to "3276.7"; e.g. d = -5 prints
    // "-0.5".
    for (int d = -32768; d <= 32767; ++d) {
        const int n = std::snprintf(buf, sizeof buf, "%.1f", d / 10.0);
        const std::string_view t(buf, static_cast<size_t>(n));
        // ASSERT stops at the first mismatch instead of reporting up to 65536 failures.
        ASSERT_EQ(StrToDoubleFast(t), StrToDouble(t)) << t;
        ASSERT_EQ(StrToDoubleFast(t), d / 10.0) << t;
    }
}

TEST(CrtConvert, TrimCSpace) {
    // Spaces, tabs, CR and LF are stripped only at the ends; the space inside "a b" stays.
    EXPECT_EQ(TrimCSpace(" \t a b \r\n"), "a b");
    EXPECT_EQ(TrimCSpace("   "), "");
    EXPECT_EQ(TrimCSpace(""), "");
}

} // namespace
