/*
 * Checks the text the graph draws: the axis labels at a range's top, middle and bottom for normal
 * and extended items, the rounding of the middle value, and the cursor readout of one item and of
 * a record's time. Item modes are set in CIniSetting and copied into CGraphInfo by SetItemNames
 * before any formatting, because the extended items take their formats from those modes.
 */
#include "graph/GraphText.h"

#include "tests/graph/GraphTestData.h"

#include <gtest/gtest.h>

namespace {

struct Labels {
    QString upper, middle, lower;
};

// Returns the three labels of one scale in the order they are drawn from top to bottom: dMax, the
// middle, dMin.
Labels ScaleLabels(const CGraphInfo& info, GraphRange range, int item, bool extended) {
    return {FormatAxisValue(info, range.dMax, item, extended), MiddleAxisText(info, range, item, extended),
            FormatAxisValue(info, range.dMin, item, extended)};
}

TEST(GraphText, ScaleLabels) {
    CIniSetting settings;
    // Each extended item k takes its mode from LogItem[k - 3], as the comments on these lines pair
    // them.
    settings.LogItem[4].ItemMode = kModeTemp;  // extended item 7
    settings.LogItem[5].ItemMode = kModeHex16; // extended item 8
    settings.LogItem[6].ItemMode = kModeHex32; // extended item 9
    settings.LogItem[7].ItemMode = kModeDec;   // extended item 10
    settings.LogItem[8].ItemMode = -1;         // extended item 11
    CGraphInfo info;
    info.SetItemNames(settings);
    const struct {
        GraphRange range;
        int item;
        bool extended;
        const char *upper, *middle, *lower;
    } cases[] = {
        {{0, 100}, 0, false, "100", "50", "0"},
        {{-20, 70}, 1, false, "70.0", "25.0", "-20.0"},
        {{-1, 0}, 0, false, "0", "0", "-1"},        // the middle -0 reads 0
        {{-1, 0}, 1, false, "0.0", "-0.0", "-1.0"}, // only "-0" itself is replaced
        {{-20, 70}, 4, false, "70", "25", "-20"},   // Temp2 has no decimal
        {{0, 5}, 2, false, "5", "3", "0"},          // 2.6 rounds up
        {{0, 3}, 2, false, "3", "2", "0"},          // 1.6
        {{-3, 0}, 2, false, "0", "-1", "-3"},       // -1.4
        {{-20, 70}, 1, true, "70.0", "25.0", "-20.0"},
        {{2532, 3432}, 7, true, "70.0", "25.0", "-20.0"},
        {{0, 65535}, 8, true, "0xFFFF", "0x8000", "0x0000"},
        {{0, 65535}, 9, true, "0xFFFF", "0x8000", "0x0000"},
        {{-32768, 32767}, 10, true, "32767", "0", "-32768"},
        {{0, 1000}, 11, true, "0x03E8", "0x01F4", "0x0000"},
        {{0, 0}, 32, true, "0", "0", "0"},
        {{0, 4294967295.0}, 8, true, "0x7FFFFFFF", "0x7FFFFFFF", "0x0000"}, // saturated, not undefined
    };
    // The middle labels match half the range's sum plus 0.1, rounded: {0, 5} gives 2.6 and so 3,
    // and {-3, 0} gives -1.4 and so -1. The Temp-mode item 7 shows (raw - 2732) / 10, so {2532,
    // 3432} reads -20.0 to 70.0.
    for (const auto& c : cases) {
        const Labels l = ScaleLabels(info, c.range, c.item, c.extended);
        EXPECT_EQ(l.upper, QString::fromUtf8(c.upper)) << c.item << " " << c.range.dMax;
        EXPECT_EQ(l.middle, QString::fromUtf8(c.middle)) << c.item << " " << c.range.dMax;
        EXPECT_EQ(l.lower, QString::fromUtf8(c.lower)) << c.item << " " << c.range.dMax;
    }
}

TEST(GraphText, MiddleValueIsRoundedInSinglePrecision) {
    // The expected values follow half the sum plus 0.1, converted to float and then rounded half
    // away from zero.
    EXPECT_EQ(MiddleAxisValue({0, 65535}), 32768.0); // 32767.6
    EXPECT_EQ(MiddleAxisValue({0, 0.8}), 1.0);       // 0.5 rounds away from zero
    EXPECT_EQ(MiddleAxisValue({-1.2, 0}), -1.0);     // -0.5 rounds away from zero
    // 16777217.1 is 16777218 in single precision; rounded in double precision it would be 16777217.
    EXPECT_EQ(MiddleAxisValue({16777217, 16777217}), 16777218.0);
}

TEST(GraphText, CursorReadouts) {
    CIniSetting settings;
    settings.LogItem[4].ItemMode = kModeTemp;  // item 7
    settings.LogItem[5].ItemMode = kModeHex16; // item 8
    settings.LogItem[5].ItemName = QStringLiteral("Status");
    CGraphInfo info;
    info.SetItemNames(settings);
    LOGDATA r = GraphTestRecord(0);
    r.Rsoc = 55;
    r.Temp = 25.34;
    r.Volt = 3712;
    r.Temp2 = 31.6;
    r.Item[4] = 2982;
    r.Item[5] = 0x12345;
    r.Item[6] = 0xFFFFFFFFu;
    const struct {
        int item;
        bool extended;
        const char* text;
    } cases[] = {
        {0, false, "RSOC\n55 ％"},         {1, false, "Temp\n25.3 ℃"},  {2, false, "Volt\n3712 mV"},
        {4, false, "Temp2\n32 ℃"},         {9, false, "\n0 "},          {0, true, "RSOC\n55 ％"},
        {1, true, "Temp\n25.3 ℃"},         {2, true, "Volt\n3712 mV"},  {7, true, "AmbientTemp\n25.0 ℃"},
        {8, true, "Status\n0x2345 (Hex)"}, {9, true, "Ext1\n-1 (Dec)"}, {32, true, "\n0 (Dec)"},
    };
    // Hex16 item 8 shows the low 16 bits, so 0x12345 reads 0x2345, and item 9 reads 0xFFFFFFFF as
    // signed, giving -1. Temp2's 31.6 is rounded to 32, and item 7 gives (2982 - 2732) / 10 =
    // 25.0. Normal item 9 and extended item 32 have no name.
    for (const auto& c : cases) {
        EXPECT_EQ(CursorValueText(info, r, c.item, c.extended), QString::fromUtf8(c.text)) << c.item;
    }
    // All ones in Rsoc marks a record without RSOC; it is shown as Standby in both modes.
    r.Rsoc = 0xFFFFFFFFu;
    EXPECT_EQ(CursorValueText(info, r, 0, false), QStringLiteral("RSOC\nStandby"));
    EXPECT_EQ(CursorValueText(info, r, 0, true), QStringLiteral("RSOC\nStandby"));

    r.Hour = 7;
    r.Minute = 8;
    r.Second = 9;
    EXPECT_EQ(CursorDateTimeText(&r), QStringLiteral("2024/03/05 07:08:09"));
    // A null record gives a single space, not an empty string.
    EXPECT_EQ(CursorDateTimeText(nullptr), QStringLiteral(" "));
}

} // namespace
