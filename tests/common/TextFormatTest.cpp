/*
 * Checks the printf-style formatters, the digit appenders and the decimal-text reader, with a
 * fixture that sets a comma-decimal locale for the whole process. Under that locale snprintf
 * itself writes a comma, so output with '.' shows the formatters do not follow the locale. The
 * fixture saves the locale before switching and restores it in TearDown; its tests skip when
 * neither comma locale can be set. The appender results are compared with snprintf, including
 * rounding near ties and very large values.
 */
#include "common/TextFormat.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace {

// Runs the formatting checks with a comma-decimal locale set for the whole process, as a user's
// desktop may have it.
class CommaLocale : public ::testing::Test {
protected:
    void SetUp() override {
        const char* previous = setlocale(LC_ALL, nullptr);
        // setlocale may overwrite the returned string on its next call, so it is copied before the
        // switch.
        m_saved = previous ? previous : "C";
        // True when either locale could be set; the tests skip otherwise.
        m_haveComma = setlocale(LC_ALL, "de_DE.UTF-8") || setlocale(LC_ALL, "fr_FR.UTF-8");
    }
    // TearDown runs after a skip too, so the process locale is restored in every case.
    void TearDown() override { setlocale(LC_ALL, m_saved.c_str()); }
    std::string m_saved;
    bool m_haveComma = false;
};

TEST_F(CommaLocale, PrintfFormatsUseDecimalPoint) {
    if (!m_haveComma) {
        GTEST_SKIP() << "no comma-decimal locale installed";
    }
    char probe[32];
    snprintf(probe, sizeof probe, "%.1f", 25.5);
    // Proves the locale is in effect, so the checks below show CFormat ignoring it.
    ASSERT_STREQ(probe, "25,5") << "the locale really uses a decimal comma";

    // 25.25 is exactly representable, so the tie rounds to even as printf does, giving "25.2".
    EXPECT_EQ(CFormat("%.1f", 25.25), "25.2");
    EXPECT_EQ(CFormat("%0.1f", -273.2), "-273.2");
    EXPECT_EQ(CFormat("%.0f", 32767.0), "32767");
    EXPECT_EQ(QFormat("%s\n%.1f %s", "Temp", 25.0, "\xE2\x84\x83"), QStringLiteral("Temp\n25.0 \u2103"));
    char buf[kMaxFixedChars];
    // The appender's return value marks the end of the text written into buf.
    EXPECT_EQ(std::string(buf, AppendFixed(buf, 3.95, 1)), CFormat("%.1f", 3.95));
}

TEST(TextFormat, PrintfFormatsOfTheTool) {
    EXPECT_EQ(CFormat("%u", 4294967295u), "4294967295");
    EXPECT_EQ(CFormat("%d", -120), "-120");
    EXPECT_EQ(CFormat("0x%04x", 0xABu), "0x00ab");
    EXPECT_EQ(CFormat("0x%08x", 0x1234ABCDu), "0x1234abcd");
    EXPECT_EQ(CFormat("%04X%04X", 0x67DEu, 0xAC22u), "67DEAC22");
    EXPECT_EQ(CFormat("%04d/%02d/%02d", 2021, 3, 4), "2021/03/04");
    const std::string longText(1000, 'x');
    // A 1000-character argument checks that output is not cut to a fixed buffer size.
    EXPECT_EQ(CFormat("%s!", longText.c_str()), longText + "!");
}

TEST(TextFormat, AppendersMatchPrintf) {
    // Values such as 0.05, 0.15 and -5.55 lie near rounding ties in binary, so they test that the
    // appender rounds exactly as snprintf.
    const double values[] = {0.0, -0.04, 0.05, 0.15, 0.25, 25.35, -273.2, 1e15, 123456.789, -5.55};
    for (double v : values) {
        for (int precision : {0, 1}) {
            char buf[kMaxFixedChars];
            char expected[kMaxFixedChars];
            snprintf(expected, sizeof expected, "%.*f", precision, v);
            EXPECT_EQ(std::string(buf, AppendFixed(buf, v, precision)), expected) << v;
        }
    }
    char buf[kMaxFixedChars];
    // 1e308 at precision 1 prints 309 integer digits, '.' and one decimal: 311 characters, all
    // within kMaxFixedChars.
    EXPECT_EQ(std::string(buf, AppendFixed(buf, 1e308, 1)).size(), 311u); // huge values fit the buffer
    EXPECT_EQ(std::string(buf, AppendHex(buf, 0x1A2B, 4, false)), "1a2b");
    EXPECT_EQ(std::string(buf, AppendHex(buf, 0xFFFF, 4, true)), "FFFF");
    // The width is a minimum: 0x12345 at width 4 still writes all five digits.
    EXPECT_EQ(std::string(buf, AppendHex(buf, 0x12345, 4, false)), "12345");
    EXPECT_EQ(std::string(buf, AppendHex(buf, 0, 8, false)), "00000000");
    EXPECT_EQ(std::string(buf, AppendZeroPadded(buf, 7, 2)), "07");
    EXPECT_EQ(std::string(buf, AppendZeroPadded(buf, 65535, 2)), "65535");
    // -2147483647 - 1 forms the minimum int without the literal 2147483648, which does not fit
    // int.
    EXPECT_EQ(std::string(buf, AppendI32(buf, -2147483647 - 1)), "-2147483648");
    EXPECT_EQ(std::string(buf, AppendU32(buf, 4294967295u)), "4294967295");
}

TEST_F(CommaLocale, DecimalTextIsReadWithAPointOnly) {
    const std::pair<const char*, std::optional<double>> cases[] = {
        {"10", 10.0},   {"2.5", 2.5},      {" -20 ", -20.0}, {"+.5", 0.5},    {"3.", 3.0},
        {"0.005", 0.005}, {"", std::nullopt}, {"2,5", std::nullopt}, {"1e3", std::nullopt},
        {"ten", std::nullopt}, {"1.2.3", std::nullopt}, {"-", std::nullopt}, {".", std::nullopt},
    };
    for (const auto& [text, value] : cases) {
        // Only an optional sign, digits with at most one '.', and surrounding spaces are accepted;
        // a comma, an exponent, a second point, or a lone sign or point gives nullopt.
        EXPECT_EQ(ParseDecimalText(QString::fromLatin1(text)), value) << text;
    }
}

} // namespace
