/*
 * Unit tests of the option value parsers, called directly without running the program. They cover
 * hexadecimal numbers with an upper bound, durations with a unit suffix, and CSV column lists
 * resolved against the log item names. Each part is a table of input text and expected result,
 * where nullopt marks text that must be refused.
 */
#include "cli/CliValues.h"
#include "cli/CsvColumns.h"

#include <gtest/gtest.h>

namespace {

TEST(CliValues, HexAndDurations) {
    const struct {
        const char* text;
        uint32_t max;
        std::optional<uint32_t> value;
    } hex[] = {
        {"1b", 0xFF, 0x1B},
        {"0x1B", 0xFF, 0x1B},
        {"0X00ff", 0xFF, 0xFF},
        {"100", 0xFF, std::nullopt},
        {"", 0xFF, std::nullopt},
        {"0x", 0xFF, std::nullopt},
        {" 1b", 0xFF, std::nullopt},
        {"1g", 0xFF, std::nullopt},
        {"-1", 0xFF, std::nullopt},
        {"FFFFFFFF", 0xFFFFFFFF, 0xFFFFFFFF},
        {"100000000", 0xFFFFFFFF, std::nullopt},
    };
    for (const auto& c : hex) {
        // An optional 0x or 0X prefix is allowed, but no sign or spaces. The maximum is inclusive:
        // "100" is over 0xFF, while FFFFFFFF fits a 32-bit maximum and nine digits are refused.
        EXPECT_EQ(ParseHexValue(QString::fromLatin1(c.text), c.max), c.value) << c.text;
    }
    const struct {
        const char* text;
        std::optional<uint64_t> seconds;
    } durations[] = {
        {"90", 90},
        {"90s", 90},
        {"15m", 900},
        {"2h", 7200},
        {"3d", 259200},
        {"366d", 31622400},
        {"367d", std::nullopt},
        {"0", std::nullopt},
        {"m", std::nullopt},
        {"1.5h", std::nullopt},
        {"-5", std::nullopt},
        {"5 m", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : durations) {
        // A bare number counts as seconds, and s, m, h and d are the suffixes. 366 d (31622400 s)
        // is the largest value accepted; zero, fractions, signs and inner spaces are refused.
        EXPECT_EQ(ParseDurationSeconds(QString::fromLatin1(c.text)), c.seconds) << c.text;
    }
}

TEST(CliValues, CsvColumnsByNameNumberAndRange) {
    // Renaming two items shows that columns can be chosen by an item's current name.
    std::array<tagLOGITEM, kLogItemCount> items = CIniSetting::DefaultLogItems();
    items[2].ItemName = QStringLiteral("Cell Current");
    items[3].ItemName = QStringLiteral("7"); // an item named like a column number is taken by name
    const struct {
        const char* columns;
        std::vector<int> ticked; // columns 0..33
    } cases[] = {
        {"Date", {0}},
        {"time, rsoc ,VOLT", {1, 2, 4}},
        {"Volt,Date", {0, 4}}, // the file keeps the window's order anyway
        {"1,3-5", {0, 2, 3, 4}},
        {"cell current,item1,Item29", {5, 7, 33}},
        {"7", {8}},
        {"34", {33}},
        {"Date,,Time", {0, 1}},
    };
    for (const auto& c : cases) {
        QString error;
        // Names match without regard to case or surrounding spaces. Numbers are 1-based and ranges
        // inclusive, so "1,3-5" ticks indices 0, 2, 3 and 4. An empty entry between commas is
        // skipped.
        const auto checks = ParseCsvColumns(QString::fromLatin1(c.columns), items, &error);
        ASSERT_TRUE(checks) << c.columns << ": " << error.toStdString();
        std::vector<int> ticked;
        for (int j = 0; j < kCsvColumnCount; ++j) {
            if (checks->IsTicked(j)) {
                ticked.push_back(j);
            }
        }
        EXPECT_EQ(ticked, c.ticked) << c.columns;
    }
    QString error;
    const auto all = ParseCsvColumns(QStringLiteral("ALL"), items, &error);
    ASSERT_TRUE(all);
    for (int j = 0; j < kCsvColumnCount; ++j) {
        EXPECT_TRUE(all->IsTicked(j)) << j;
    }
    // Zero, 35, reversed or open ranges, unknown names, empty text and text of only separators are
    // refused, each with an error message.
    for (const char* bad : {"0", "35", "5-3", "1-", "Dates", "", " , "}) {
        EXPECT_FALSE(ParseCsvColumns(QString::fromLatin1(bad), items, &error)) << bad;
        EXPECT_FALSE(error.isEmpty());
    }
}

} // namespace
