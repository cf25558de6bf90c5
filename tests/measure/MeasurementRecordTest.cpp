/*
 * Tests the helpers behind a measurement. It checks how a 64-byte answer block is decoded into a
 * log record, how seconds are added to a local date and time, how the battery picture is picked
 * from RSOC, how panel texts are formatted, and how the model register maps to an IC model and its
 * names. Inputs are fixed by hand, with boundary values such as 0xFFFF, 0x8000 and the RSOC band
 * edges.
 */
#include "link/Protocol.h"
#include "measure/IcModel.h"
#include "measure/MeasurementRecord.h"

#include <gtest/gtest.h>

#include <tuple>

namespace {

TEST(MeasurementRecord, EveryFieldOfTheBlock) {
    // The offsets below show the layout: RSOC in byte 1, temperature at 2, voltage at 4, and item
    // k at byte offset 6 + 2k. So ITE shares item 0 at 6, Temp2 is item 4 at 14, Acurrent is item
    // 17 at 40, and the cell voltages and MinDcurrent are items 20 to 22.
    uint8_t p[64] = {};
    p[0] = ANS_MEASURE;
    p[1] = 80;
    // Temperatures arrive in 0.1 K: 2982 - 2732 = 250, which the record holds as 25.0 C; the 2832
    // below gives 10.0.
    PutWord(p + 2, 2982);
    PutWord(p + 4, 3800);
    PutWord(p + 6, 0xFFFF);  // ITE -1, item 0 65535
    PutWord(p + 14, 2832);
    PutWord(p + 16, 0xFFFE); // item 5 is signed
    PutWord(p + 8, 0xFFFE);  // item 1 is not
    PutWord(p + 40, 0x8000); // Acurrent -32768
    PutWord(p + 46, 4200);
    PutWord(p + 48, 65535);
    PutWord(p + 50, 0xFFF1); // MinDcurrent -15
    const LocalDateTime when{true, 2021, 3, 4, 5, 6, 7};
    const LOGDATA r = MakeMeasurementRecord(p, 12, when);
    EXPECT_EQ(r.ListRow, 12);
    EXPECT_EQ(r.Year, 2021);
    EXPECT_EQ(r.Second, 7);
    EXPECT_EQ(r.Rsoc, 80u);
    EXPECT_EQ(r.Temp, 25.0);
    EXPECT_EQ(r.Temp2, 10.0);
    EXPECT_EQ(r.Volt, 3800);
    EXPECT_EQ(r.Ite, -1);
    EXPECT_EQ(r.Item[0], 65535u);
    // Items are held as 32-bit words. Signed ones such as item 5 are sign-extended, so 0xFFFE
    // reads back as -2, while unsigned ones such as item 1 stay 65534.
    EXPECT_EQ(static_cast<int32_t>(r.Item[5]), -2);
    EXPECT_EQ(r.Item[1], 65534u);
    EXPECT_EQ(r.Acurrent, -32768);
    EXPECT_EQ(static_cast<int32_t>(r.Item[17]), -32768);
    EXPECT_EQ(r.MaxCellVolt, 4200);
    EXPECT_EQ(r.MinCellVolt, 65535);
    EXPECT_EQ(r.MinDcurrent, -15);
    EXPECT_EQ(r.Item[4], 2832u) << "item 4 holds the raw second temperature";

    // A time that is not valid gives the record year 0 and 0xFFFF in the time fields.
    const LOGDATA unknownTime = MakeMeasurementRecord(p, 0, LocalDateTime{});
    EXPECT_EQ(unknownTime.Year, 0);
    EXPECT_EQ(unknownTime.Hour, 0xFFFF);
    EXPECT_EQ(unknownTime.Second, 0xFFFF);
}

TEST(MeasurementRecord, LocalTimeAfterAStart) {
    const struct {
        LocalDateTime start;
        int64_t seconds;
        LocalDateTime expected;
    } cases[] = {
        {{true, 2024, 3, 9, 12, 0, 0}, 0, {true, 2024, 3, 9, 12, 0, 0}},
        {{true, 2024, 3, 9, 23, 59, 59}, 1, {true, 2024, 3, 10, 0, 0, 0}},
        {{true, 2024, 2, 28, 23, 0, 0}, 7200, {true, 2024, 2, 29, 1, 0, 0}}, // 2024 is a leap year
        {{true, 2023, 2, 28, 23, 0, 0}, 7200, {true, 2023, 3, 1, 1, 0, 0}},
        {{true, 2023, 12, 31, 23, 59, 30}, 40 * 86400 + 45, {true, 2024, 2, 10, 0, 0, 15}},
        {{true, 2024, 3, 1, 0, 0, 5}, -10, {true, 2024, 2, 29, 23, 59, 55}},
        {{true, 9999, 12, 31, 23, 59, 59}, 1, {}}, // past the years a log can hold
    };
    // The cases cover day, month and year rollover, the 2024 leap day that 2023 lacks, and a
    // negative offset back over a leap day. In the year case, 23:59:30 plus 45 s is 00:00:15 on
    // 2024-01-01, and 40 more days land on 2024-02-10. A result past year 9999 must come back
    // invalid.
    for (const auto& c : cases) {
        const LocalDateTime t = LocalDateTimeAfter(c.start, c.seconds);
        // Streaming the offset names the failing case when validity differs.
        EXPECT_EQ(t.valid, c.expected.valid) << c.seconds;
        if (t.valid) {
            EXPECT_EQ(std::tie(t.year, t.month, t.day, t.hour, t.minute, t.second),
                      std::tie(c.expected.year, c.expected.month, c.expected.day, c.expected.hour,
                               c.expected.minute, c.expected.second))
                << c.start.year << "/" << c.start.month << "/" << c.start.day << " + " << c.seconds;
        }
    }
}

TEST(MeasurementRecord, BatteryPictureByRsoc) {
    const struct {
        int rsoc;
        int bitmap;
    } cases[] = {{0, 134},  {4, 134},  {5, 135},  {10, 135}, {11, 136}, {20, 136}, {21, 137}, {40, 138},
                 {41, 139}, {55, 140}, {61, 141}, {71, 133}, {80, 133}, {81, 142}, {90, 142}, {91, 143},
                 {100, 143}, {101, 144}, {255, 144}};
    // Pairs on both sides of an edge pin where each picture starts: 0..4 give 134, 5..10 give 135,
    // 11..20 give 136, and anything above 100 gives 144, up to 255.
    for (const auto& c : cases) {
        EXPECT_EQ(BatteryBitmapFor(static_cast<uint8_t>(c.rsoc)), c.bitmap) << c.rsoc;
    }
}

TEST(MeasurementRecord, PanelTextsAndModelTexts) {
    PanelTexts t = MakePanelTexts(80, 25.0, 10.0, false);
    EXPECT_EQ(t.rsoc, QStringLiteral("80"));
    EXPECT_EQ(t.cellTemp, QStringLiteral("25.0"));
    EXPECT_EQ(t.ambientTemp, QStringLiteral("10.0"));
    // The largest unsigned RSOC prints in full, and the last flag replaces the ambient temperature
    // with dashes.
    t = MakePanelTexts(4294967295u, -273.2, 10.0, true);
    EXPECT_EQ(t.rsoc, QStringLiteral("4294967295"));
    EXPECT_EQ(t.cellTemp, QStringLiteral("-273.2"));
    EXPECT_EQ(t.ambientTemp, QStringLiteral("-----"));

    // Only the three listed register values name a model, and any other value, 0 included, gives
    // IC_UNKNOWN. IC_NONE has empty texts, and the pane text for IC_UNKNOWN has a leading space
    // that ModelName lacks.
    EXPECT_EQ(ModelFromRegister(0x0151), IC_QX81A);
    EXPECT_EQ(ModelFromRegister(0x0163), IC_QX81B);
    EXPECT_EQ(ModelFromRegister(0x0178), IC_QX81C);
    EXPECT_EQ(ModelFromRegister(0x0000), IC_UNKNOWN);
    EXPECT_EQ(DetectedModelPaneText(IC_QX81B), QStringLiteral("Detect : QX81B"));
    EXPECT_EQ(DetectedModelPaneText(IC_UNKNOWN), QStringLiteral(" Unknown IC"));
    EXPECT_EQ(DetectedModelPaneText(IC_NONE), QString());
    EXPECT_EQ(ModelName(IC_UNKNOWN), QStringLiteral("Unknown IC"));
    EXPECT_EQ(ModelName(IC_NONE), QString());
}

} // namespace
