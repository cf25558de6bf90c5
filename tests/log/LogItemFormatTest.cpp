/*
 * Checks the text produced for single log items and for list cells. FormatLogItem turns one item
 * into a character buffer with a length and reports whether a Hex32 value took the next item as
 * its upper half, and FormatLogItemQ must give the same text as a QString. ShownItemCells marks
 * which item cells stay visible once those partners are taken; RecordCellText uses it through a
 * RowFormat to give each column's text, with optional dashes in the Temp2 cell. AppendTenths must
 * match printf's %.1f for any double, and the date and time helpers pad their fields to a minimum
 * width.
 */
#include "log/LogItemFormat.h"

#include "common/TextFormat.h"

#include "tests/log/LogTestData.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

// Items that are not listed keep ItemMode 0 from value initialisation, and the cells of those
// items are expected in decimal.
std::array<tagLOGITEM, kLogItemCount> ModeTable(std::initializer_list<std::pair<int, int32_t>> modes) {
    std::array<tagLOGITEM, kLogItemCount> items{};
    for (auto [k, mode] : modes) {
        items[k].ItemMode = mode;
    }
    return items;
}

// Collects every column of one row; the count follows the format's extended flag, so the Message
// column is included.
QStringList RowTexts(const LOGDATA& r, const RowFormat& format, bool dashes) {
    QStringList cells;
    const int columns = format.extended ? kExtendedColumnCount : kNormalColumnCount;
    for (int c = 0; c < columns; ++c) {
        cells << RecordCellText(r, c, format, dashes);
    }
    return cells;
}

TEST(LogItemFormat, ItemModes) {
    struct Case {
        int item;
        uint32_t value;
        uint32_t next; // the following item's value (Hex32 upper half)
        int32_t mode;
        const char* text;
        bool consumed;
    };
    // Temp takes the low 16 bits, subtracts 2732 and shows tenths of the signed 16-bit result.
    // 2985 gives 253, shown as 25.3. 65535 gives 62803, which wraps to -2733, shown as -273.3.
    // 35500 gives 32768, which wraps to -32768, shown as -3276.8. 0xABCD0BB9 keeps 0x0BB9 = 3001,
    // shown as 26.9.
    const Case cases[] = {
        {0, 853, 0, kModeDec, "853", false},
        {0, 0xFFFFFF88, 0, kModeDec, "-120", false}, // sign-extended word
        {0, 0x80000000, 0, kModeDec, "-2147483648", false},
        {1, 0x12345678, 0, kModeHex16, "0x5678", false}, // low 16 bits only
        {1, 0x0000000A, 0, kModeHex16, "0x000a", false},
        {4, 2985, 0, kModeTemp, "25.3", false},
        {4, 2732, 0, kModeTemp, "0.0", false},
        {4, 2631, 0, kModeTemp, "-10.1", false},
        {4, 2727, 0, kModeTemp, "-0.5", false},
        {4, 0, 0, kModeTemp, "-273.2", false},
        {4, 0xFFFF, 0, kModeTemp, "-273.3", false}, // 65535 - 2732 wraps in 16 bits
        {4, 35500, 0, kModeTemp, "-3276.8", false},
        {4, 0xABCD0BB9, 0, kModeTemp, "26.9", false}, // upper half ignored
        {2, 0x1234, 0xABCD, kModeHex32, "0xabcd1234", true},
        {2, 0x0000, 0x0001, kModeHex32, "0x00010000", true},
        {28, 0x1234, 0, kModeHex32, "0x00001234", false}, // no partner after the last item
        {28, 0xFFFF1234, 0, kModeHex32, "0xffff1234", false},
        {3, 77, 0, -1, "77", false}, // unknown modes read as Dec
        {3, 0xFFFFFFFF, 0, 65535, "-1", false},
        {3, 5, 0, 4, "5", false},
    };
    for (const Case& c : cases) {
        LOGDATA r{};
        r.Item[c.item] = c.value;
        // Only items before the last have a partner, so item 28 is set up without writing past the
        // array.
        if (c.item + 1 < kLogItemCount) {
            r.Item[c.item + 1] = c.next;
        }
        // A Hex32 item with a partner puts the next item above its low half, so 0x1234 under
        // 0xABCD gives 0xabcd1234; item 28 has no partner and prints all 32 bits of its own value.
        const LogItemText t = FormatLogItem(r, c.item, c.mode);
        // The buffer is compared by its returned length.
        EXPECT_EQ(std::string(t.text, static_cast<size_t>(t.length)), c.text) << c.item << " mode " << c.mode;
        EXPECT_EQ(t.consumedNext, c.consumed) << c.text;
        EXPECT_EQ(FormatLogItemQ(r, c.item, c.mode), QString::fromLatin1(c.text));
    }
}

TEST(LogItemFormat, ShownCellsSkipTheHex32Partner) {
    // Hex32 at 2 hides 3; Hex32 at 10 hides 11, so 11's own Hex32 mode is never applied and 12 shows;
    // Hex32 at 28 has no partner.
    const auto items = ModeTable({{2, kModeHex32}, {10, kModeHex32}, {11, kModeHex32}, {28, kModeHex32}});
    const auto shown = ShownItemCells(items);
    for (int k = 0; k < kLogItemCount; ++k) {
        EXPECT_EQ(shown[k], k != 3 && k != 11) << k;
    }
}

TEST(LogItemFormat, NormalRowCells) {
    // Normal rows have twelve columns: date, time, nine readings and an empty Message cell.
    const LOGDATA r = ExampleRecord();
    RowFormat normal;
    const QStringList expected = Texts(
        {"2021/03/04", "05:06:07", "85", "25.3", "3912", "853", "25.1", "-120", "3915", "3909", "-15", ""});
    EXPECT_EQ(RowTexts(r, normal, false), expected);

    // With dashes, only the Temp2 cell in column 6 becomes five dashes.
    QStringList withDashes = expected;
    withDashes[6] = QStringLiteral("-----");
    EXPECT_EQ(RowTexts(r, normal, true), withDashes);

    LOGDATA standby = r;
    // RSOC prints as unsigned, so all ones shows as 4294967295, where an item in Dec would show
    // -1.
    standby.Rsoc = 4294967295u;
    EXPECT_EQ(RecordCellText(standby, 2, normal, false), QStringLiteral("4294967295"));
}

TEST(LogItemFormat, ExtendedRowCells) {
    LOGDATA r = ExampleRecord();
    r.Item[2] = 0x1234;
    r.Item[3] = 0x00AB;
    const auto items = ModeTable({{1, kModeHex16}, {2, kModeHex32}, {4, kModeTemp}, {28, kModeHex32}});
    // RowFormat keeps a pointer to items, so the table must outlive the format; extended item
    // cells sit at column 5 plus the item number.
    RowFormat format{true, &items, ShownItemCells(items)};

    const QStringList cells = RowTexts(r, format, false);
    ASSERT_EQ(cells.size(), kExtendedColumnCount);
    EXPECT_EQ(cells.mid(0, 5), Texts({"2021/03/04", "05:06:07", "85", "25.3", "3912"}));
    EXPECT_EQ(cells[5], QStringLiteral("853"));
    EXPECT_EQ(cells[6], QStringLiteral("0x0065"));      // item 1, 101
    EXPECT_EQ(cells[7], QStringLiteral("0x00ab1234"));  // item 2 with item 3 as upper half
    EXPECT_EQ(cells[8], QString());                     // item 3 consumed
    EXPECT_EQ(cells[9], QStringLiteral("25.1"));        // item 4, Temp
    EXPECT_EQ(cells[22], QStringLiteral("-120"));       // item 17, Dec of a sign-extended word
    EXPECT_EQ(cells[33], QStringLiteral("0x00000080")); // item 28 (128), upper half 0
    EXPECT_EQ(cells[34], QString());                    // Message column

    // With a QX81C the item 4 cell is dashes whatever its mode; nothing else changes.
    QStringList dashed = cells;
    dashed[9] = QStringLiteral("-----");
    EXPECT_EQ(RowTexts(r, format, true), dashed);

    // When item 3 is Hex32 it consumes item 4: the cell stays empty, dashes or not.
    const auto items3 = ModeTable({{3, kModeHex32}});
    RowFormat format3{true, &items3, ShownItemCells(items3)};
    EXPECT_EQ(RecordCellText(r, 9, format3, true), QString());
    // As Hex32, item 3 takes item 4 as its upper half: 0x00AB under 0x0BA7 (2983, the Temp reading
    // shown as 25.1) gives 0x0ba700ab.
    EXPECT_EQ(RecordCellText(r, 8, format3, true), QStringLiteral("0x0ba700ab"));
}

TEST(LogItemFormat, TenthsAsPrintfGivesThem) {
    // The values cover signed zero, halves that binary cannot hold exactly, huge magnitudes,
    // subnormals, infinities and NaN; random bit patterns reach magnitudes near 1e308, so
    // kMaxFixedChars must hold the longest %.1f text.
    std::vector<double> values = {0.0,
                                  -0.0,
                                  0.05,
                                  0.15,
                                  0.25,
                                  -0.05,
                                  -0.25,
                                  1e11 + 0.5,
                                  1e12,
                                  -1e12,
                                  1e300,
                                  5e-324,
                                  std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity(),
                                  std::numeric_limits<double>::quiet_NaN(),
                                  25.3,
                                  -273.2,
                                  2147483647.7,
                                  0.1 + 0.2};
    // Every tenth from -4000.0 to 4000.0, made by division so that each value carries ordinary
    // binary rounding.
    for (int k = -40000; k <= 40000; ++k) {
        values.push_back(k / 10.0);
    }
    std::mt19937_64 rng(3);
    for (int i = 0; i < 20000; ++i) {
        uint64_t bits = rng();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        values.push_back(d);
        values.push_back(std::uniform_real_distribution<double>(-5000, 5000)(rng));
    }
    char expected[kMaxFixedChars];
    char got[kMaxFixedChars];
    for (double v : values) {
        const int n = std::snprintf(expected, sizeof expected, "%.1f", v);
        // ASSERT stops at the first differing value instead of reporting thousands of failures.
        ASSERT_EQ(std::string(got, AppendTenths(got, v)), std::string(expected, static_cast<size_t>(n))) << v;
    }
}

TEST(LogItemFormat, DateAndTimeTexts) {
    LOGDATA r{};
    r.Year = 987;
    r.Month = 1;
    r.Day = 2;
    r.Hour = 3;
    r.Minute = 4;
    r.Second = 5;
    // Fields are zero padded to a minimum width: four digits for the year and two for the others.
    EXPECT_EQ(RecordDateText(r), QStringLiteral("0987/01/02"));
    EXPECT_EQ(RecordTimeText(r), QStringLiteral("03:04:05"));
    char buf[64];
    EXPECT_EQ(std::string(buf, AppendRecordDateTime(buf, r, ' ')), "0987/01/02 03:04:05");
    r.Year = 65535; // a garbage year read from a file keeps all its digits
    r.Second = 100;
    // Widths are minimums, not limits, so a second of 100 keeps all three digits.
    EXPECT_EQ(std::string(buf, AppendRecordDateTime(buf, r, ' ')), "65535/01/02 03:04:100");
}

} // namespace
