/*
 * Tests CGraphInfo: the default item selections and ranges of the normal and extended modes, and
 * SetItemNames. SetItemNames copies names from CIniSetting once but keeps a pointer to its log
 * item table, so UnitOf follows later mode changes. Also covers SetRange's checks, Assign's copy,
 * and GraphValue's mapping of item indexes to record fields, including the all-ones RSOC that
 * means no value.
 */
#include "graph/GraphInfo.h"

#include "tests/graph/GraphTestData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(GraphInfo, DefaultsOfBothModes) {
    const CGraphInfo info;
    EXPECT_EQ(info.m_nItem, (std::array<int32_t, 2>{0, 1}));
    EXPECT_EQ(info.m_nExtItem, (std::array<int32_t, 2>{0, 1}));
    // The ranges are listed in item index order; the last extended entry, index 32, is the empty 0
    // to 0 range of the "none" choice.
    const GraphRange normal[] = {{0, 100},        {-20, 70},    {0, 5000},    {0, 1000},       {-20, 70},
                                 {-32768, 32767}, {2500, 5000}, {2500, 5000}, {-32768, 32767}, {0, 100}};
    for (int i = 0; i < kNormalItemCount; ++i) {
        EXPECT_EQ(info.m_range[i], normal[i]) << i;
    }
    const GraphRange ext[] = {{0, 100},        {-20, 70},  {0, 5000},    {0, 1000},       {0, 65535},
                              {0, 65535},      {0, 1000},  {2532, 3432}, {-32768, 32767}, {-32768, 32767},
                              {2500, 5000},    {0, 1},     {0, 65535},   {0, 65535},      {0, 65535},
                              {0, 65535},      {0, 65535}, {0, 65535},   {0, 65535},      {10, 100},
                              {-32768, 32767}, {0, 65535}, {0, 65535},   {2500, 5000},    {2500, 5000},
                              {-32768, 32767}, {0, 1000},  {0, 1000},    {0, 1000},       {0, 1000},
                              {0, 1000},       {0, 1000},  {0, 0}};
    for (int i = 0; i < kExtItemCount; ++i) {
        EXPECT_EQ(info.m_extRange[i], ext[i]) << i;
        // Names, units and the table pointer stay empty until SetItemNames is called.
        EXPECT_TRUE(info.m_strName[i].isEmpty()) << i;
        EXPECT_TRUE(info.m_strUnit[i].isEmpty()) << i;
    }
    EXPECT_EQ(info.m_pLogItems, nullptr);
}

TEST(GraphInfo, SetItemNamesTakesNamesOnceAndModesLive) {
    CIniSetting settings;
    settings.LogItem[0].ItemName = QStringLiteral("FirstItem");
    settings.LogItem[28].ItemName.clear();
    CGraphInfo info;
    info.SetItemNames(settings);

    EXPECT_EQ(info.m_pLogItems, &settings.LogItem);
    // Indexes 0 to 2 have fixed names, so LogItem[0]'s name lands at index 3. A cleared
    // LogItem[28] leaves index 31 empty, and index 32 is never named.
    EXPECT_EQ(info.m_strName[0], QStringLiteral("RSOC"));
    EXPECT_EQ(info.m_strName[1], QStringLiteral("Temp"));
    EXPECT_EQ(info.m_strName[2], QStringLiteral("Volt"));
    EXPECT_EQ(info.m_strName[3], QStringLiteral("FirstItem"));
    EXPECT_EQ(info.m_strName[3 + 4], settings.LogItem[4].ItemName);
    EXPECT_TRUE(info.m_strName[31].isEmpty());
    EXPECT_TRUE(info.m_strName[32].isEmpty());
    // Only indexes 0 to 8 get fixed units; the others are left to UnitOf, which derives them from
    // the log item mode.
    const char* units[] = {"％", "℃", "mV", "(x10)％", "℃", "uV", "mV", "mV", "uV"};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(info.m_strUnit[i], QString::fromUtf8(units[i])) << i;
    }
    for (int i = 9; i < kExtItemCount; ++i) {
        EXPECT_TRUE(info.m_strUnit[i].isEmpty()) << i;
    }

    // A later rename is not seen until the next start; a later mode change is seen at once.
    settings.LogItem[4].ItemName = QStringLiteral("Renamed");
    settings.LogItem[4].ItemMode = kModeHex16;
    EXPECT_NE(info.m_strName[7], QStringLiteral("Renamed"));
    EXPECT_EQ(info.UnitOf(7), QStringLiteral("(Hex)"));
}

// A range is stored, and true returned, only for an index from 0 to kNormalItemCount - 1 with min
// below max. NaN fails that comparison, and any positive width, even 1e-9, passes.
TEST(GraphInfo, SetRangeAcceptsOnlyIncreasingRangesOfNormalItems) {
    const struct {
        int index;
        double min, max;
        bool stored;
    } cases[] = {
        {3, 100, 100, false},
        {3, 200, 100, false},
        {3, -5, 10, true},
        {0, 0, 1e-9, true},
        {9, 1, 2, true},
        {10, 1, 2, false},
        {-1, 1, 2, false},
        {3, std::nan(""), 10, false},
        {3, 0, std::nan(""), false},
    };
    for (const auto& c : cases) {
        CGraphInfo info;
        // The whole table is compared with this copy, so a rejected call must change nothing and
        // an accepted one must change only its own entry.
        const CGraphInfo before = info;
        EXPECT_EQ(info.SetRange(c.index, c.min, c.max), c.stored) << c.index << " " << c.min << " " << c.max;
        for (int i = 0; i < kNormalItemCount; ++i) {
            const GraphRange expected =
                c.stored && i == c.index ? GraphRange{c.min, c.max} : before.m_range[i];
            EXPECT_EQ(info.m_range[i], expected) << c.index << " entry " << i;
        }
    }
}

TEST(GraphInfo, UnitOfFollowsTheLogItemMode) {
    CIniSetting settings;
    CGraphInfo info;
    info.SetItemNames(settings);
    const struct {
        int32_t mode;
        const char* unit;
    } cases[] = {{kModeTemp, "℃"},    {kModeHex16, "(Hex)"}, {kModeHex32, "(Dec)"},
                 {kModeDec, "(Dec)"}, {-1, "(Dec)"},         {65535, "(Dec)"}};
    for (const auto& c : cases) {
        settings.LogItem[4].ItemMode = c.mode; // extended item 7
        EXPECT_EQ(info.UnitOf(7), QString::fromUtf8(c.unit)) << c.mode;
    }
    EXPECT_EQ(info.UnitOf(0), QStringLiteral("％"));
    EXPECT_EQ(info.UnitOf(2), QStringLiteral("mV"));
    EXPECT_EQ(info.UnitOf(32), QStringLiteral("(Dec)"));
    CGraphInfo withoutTable;
    // Without a log item table, a mode-based unit falls back to "(Dec)".
    EXPECT_EQ(withoutTable.UnitOf(7), QStringLiteral("(Dec)"));
}

TEST(GraphInfo, AssignCopiesEverythingTheDialogsEdit) {
    CIniSetting settings;
    CGraphInfo dialogCopy;
    dialogCopy.SetItemNames(settings);
    dialogCopy.m_nItem = {5, 9};
    dialogCopy.m_nExtItem = {12, 32};
    ASSERT_TRUE(dialogCopy.SetRange(5, -10, 10));
    dialogCopy.m_extRange[12] = {1, 2};
    dialogCopy.m_strName[12] = QStringLiteral("Twelve");

    CGraphInfo window;
    window.Assign(dialogCopy);
    EXPECT_EQ(window.m_nItem, dialogCopy.m_nItem);
    EXPECT_EQ(window.m_nExtItem, dialogCopy.m_nExtItem);
    EXPECT_EQ(window.m_range, dialogCopy.m_range);
    EXPECT_EQ(window.m_extRange, dialogCopy.m_extRange);
    EXPECT_EQ(window.m_strName, dialogCopy.m_strName);
    EXPECT_EQ(window.m_strUnit, dialogCopy.m_strUnit);
    // The table pointer is copied too, so units in the window keep following the settings' modes.
    EXPECT_EQ(window.m_pLogItems, &settings.LogItem);
}

TEST(GraphInfo, GraphValueReadsTheFieldOfEachItem) {
    LOGDATA r = GraphTestRecord(0);
    r.Rsoc = 42;
    r.Temp = -12.5;
    r.Volt = 65535;
    r.Ite = -7;
    r.Temp2 = 31.25;
    r.Acurrent = -32768;
    r.MaxCellVolt = 4321;
    r.MinCellVolt = 3210;
    r.MinDcurrent = -1;
    r.Item[0] = 0xFFFFFFFFu; // -1 as a signed 32-bit value
    r.Item[28] = 70000;
    // In normal mode indexes 0 to 8 read the named fields in this order; index 9 reads 0 for this
    // record.
    const double normal[] = {42, -12.5, 65535, -7, 31.25, -32768, 4321, 3210, -1, 0};
    for (int item = 0; item < kNormalItemCount; ++item) {
        EXPECT_EQ(GraphValue(r, item, false), normal[item]) << item;
    }
    EXPECT_EQ(GraphValue(r, 0, true), 42);
    EXPECT_EQ(GraphValue(r, 1, true), -12.5);
    EXPECT_EQ(GraphValue(r, 2, true), 65535);
    // In extended mode index 3 reads Item[0] as a signed 32-bit value, so 0xFFFFFFFF becomes -1.
    // Index 31 reads Item[28]; indexes 32 and 33 and the negative index -1 give 0.
    EXPECT_EQ(GraphValue(r, 3, true), -1);
    EXPECT_EQ(GraphValue(r, 31, true), 70000);
    EXPECT_EQ(GraphValue(r, 32, true), 0);
    EXPECT_EQ(GraphValue(r, 33, true), 0);
    EXPECT_EQ(GraphValue(r, -1, false), 0);
}

TEST(GraphInfo, RsocWithoutValueInBothModes) {
    LOGDATA r = GraphTestRecord(0);
    for (const bool extended : {false, true}) {
        r.Rsoc = 0xFFFFFFFFu;
        EXPECT_EQ(GraphValue(r, 0, extended), NO_VALUE);
        r.Rsoc = 0;
        EXPECT_EQ(GraphValue(r, 0, extended), 0.0);
        r.Rsoc = 0xFFFFFFFEu; // only -1 means "no value"
        EXPECT_EQ(GraphValue(r, 0, extended), 4294967294.0);
    }
}

} // namespace
