// Where the records of logs of different periods and start times meet when runs are compared: by
// elapsed time, passed charge and reference SOC, worked out by hand.

#include "overlay/AlignedPositions.h"
#include "overlay/RunAnalysis.h"
#include "tests/analysis/AnalysisTestData.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A rest at full, then a discharge at `currentUv` (10 mOhm: -10000 uV is 1 A) for `steps` periods
// down to the terminate voltage (3000 mV) on the last record, all `periodS` apart from `startS`.
CLogRecords Discharge(int64_t startS, int64_t periodS, int steps, int16_t currentUv) {
    CLogRecords log;
    int row = 0;
    for (int k = 0; k < 2; ++k) {
        log.push_back(TestRecord({startS + k * periodS, 100, 0, 4150}, row++));
    }
    for (int k = 0; k <= steps; ++k) {
        const int64_t t = startS + (2 + k) * periodS;
        const auto rsoc = static_cast<uint32_t>(99 - 99 * k / steps);
        const auto volt = static_cast<uint16_t>(4000 - 1000 * k / steps);
        log.push_back(TestRecord({t, rsoc, currentUv, volt}, row++));
    }
    return log;
}

std::vector<double> Expected(std::initializer_list<double> values) {
    return values;
}

} // namespace

TEST(AlignedPositions, ElapsedTimeOfLogsWithOtherPeriodsAndStarts) {
    // A: every 60 s from midnight. B: every 30 s from a quarter to midnight on another day, over it.
    const CLogRecords a = Discharge(0, 60, 6, -10000);
    const CLogRecords b = Discharge(86400 * 40 + 86400 - 900, 30, 12, -10000);
    const AlignedPositions pa = ElapsedTimePositions(a);
    const AlignedPositions pb = ElapsedTimePositions(b);
    EXPECT_EQ(pa.positions, Expected({0, 60, 120, 180, 240, 300, 360, 420, 480}));
    ASSERT_EQ(pb.positions.size(), 15u);
    EXPECT_EQ(pb.first, 0u);
    EXPECT_FALSE(pb.descending);
    for (size_t i = 0; i < pb.positions.size(); ++i) {
        EXPECT_EQ(pb.positions[i], 30.0 * static_cast<double>(i)) << i;
    }
    // A's record 5 (300 s) meets B's record 10; between B's records, B holds the one before.
    const struct {
        double position;
        std::optional<size_t> record;
    } cases[] = {{pa.At(5), 10}, {pa.At(0), 0}, {pa.At(8), std::nullopt}, {299.0, 9}, {420, 14},
                 {420.5, std::nullopt}, {-1, std::nullopt}, {std::nan(""), std::nullopt}};
    for (const auto& c : cases) {
        EXPECT_EQ(RecordAtPosition(pb, c.position), c.record) << c.position;
    }
}

TEST(AlignedPositions, ElapsedTimeNeverFallsAndGrowsWithTheLog) {
    // A clock set back by 5 s and a forward gap of an hour: the step back adds nothing, the gap its
    // length.
    CLogRecords log = TestLog({{0, 50, 0, 3800}, {10, 50, 0, 3800}, {20, 50, 0, 3800}, {15, 50, 0, 3800},
                               {25, 50, 0, 3800}, {3625, 50, 0, 3800}});
    AlignedPositions p = ElapsedTimePositions(log);
    EXPECT_EQ(p.positions, Expected({0, 10, 20, 20, 30, 3630}));
    EXPECT_EQ(RecordAtPosition(p, 20), 3u); // the last of the records that stand at 20

    // Records appended later are added to what is there, as if made at once.
    log.push_back(TestRecord({3626, 50, 0, 3800}, 6));
    log.push_back(TestRecord({3628, 50, 0, 3800}, 7));
    ExtendElapsedTimePositions(p, log);
    EXPECT_EQ(p.positions, ElapsedTimePositions(log).positions);
    // A log that became shorter (cleared and read again) is made anew.
    const CLogRecords shorter = TestLog({{100, 50, 0, 3800}, {101, 50, 0, 3800}});
    ExtendElapsedTimePositions(p, shorter);
    EXPECT_EQ(p.positions, Expected({0, 1}));
}

TEST(AlignedPositions, ChargeAndSocOfLogsWithOtherPeriodsAndCurrents) {
    // Both deliver 100 mAh at 1 A: A in six 60 s steps (16.667 mAh each), B in twelve 30 s steps
    // (8.333 mAh each), from another start.
    const CLogRecords a = Discharge(0, 60, 6, -10000);
    const CLogRecords b = Discharge(86400 * 7 + 5, 30, 12, -10000);
    const AccuracyOptions options;
    const RunAnalysis ra = AnalyseRun(a.Snapshot(), options);
    const RunAnalysis rb = AnalyseRun(b.Snapshot(), options);
    ASSERT_TRUE(ra.figures) << ra.reason.toStdString();
    ASSERT_TRUE(rb.figures) << rb.reason.toStdString();
    EXPECT_NEAR(ra.figures->chargeMah, 100, 1e-9);
    EXPECT_NEAR(rb.figures->chargeMah, 100, 1e-9);

    // The runs start at record 2 of each log, after the rest at full.
    ASSERT_EQ(ra.charge.first, 2u);
    ASSERT_EQ(rb.charge.first, 2u);
    ASSERT_EQ(ra.charge.positions.size(), 7u);
    ASSERT_EQ(rb.charge.positions.size(), 13u);
    for (size_t k = 0; k < 7; ++k) {
        EXPECT_NEAR(ra.charge.positions[k], 100.0 * static_cast<double>(k) / 6, 1e-9) << k;
        EXPECT_NEAR(ra.soc.positions[k], 100 - 100.0 * static_cast<double>(k) / 6, 1e-9) << k;
    }
    EXPECT_TRUE(ra.soc.descending);
    // 50 mAh and 50 % are A's run record 3 (log record 5) and B's run record 6 (log record 8).
    EXPECT_EQ(RecordAtPosition(rb.charge, ra.charge.At(5)), 8u);
    EXPECT_EQ(RecordAtPosition(rb.soc, ra.soc.At(5)), 8u);
    EXPECT_EQ(RecordAtPosition(ra.soc, rb.soc.At(9)), 5u); // B at 41.7 %: A still holds 50 %
    // Before the run starts there is no position: the rest records are not on the axis.
    EXPECT_FALSE(ra.charge.Holds(1));
    EXPECT_EQ(RecordAtPosition(ra.soc, 100.5), std::nullopt);
}

TEST(AlignedPositions, LogsWithoutADischargeSayWhy) {
    const CLogRecords rest = TestLog({{0, 80, 0, 3900}, {60, 80, 0, 3900}, {120, 80, 0, 3900}});
    const RunAnalysis r = AnalyseRun(rest.Snapshot(), AccuracyOptions{});
    EXPECT_TRUE(r.charge.Empty());
    EXPECT_TRUE(r.soc.Empty());
    EXPECT_FALSE(r.figures);
    EXPECT_FALSE(r.soc.reason.isEmpty());
    EXPECT_FALSE(r.charge.reason.isEmpty());

    // A discharge that never reaches the terminate voltage has passed charge, but no reference SOC.
    const CLogRecords cut = TestLog({{0, 100, 0, 4150}, {60, 99, -10000, 4000}, {120, 90, -10000, 3900},
                                     {180, 80, -10000, 3800}});
    const RunAnalysis c = AnalyseRun(cut.Snapshot(), AccuracyOptions{});
    EXPECT_EQ(c.charge.positions.size(), 3u);
    EXPECT_TRUE(c.soc.Empty());
    EXPECT_FALSE(c.soc.reason.isEmpty());
}
