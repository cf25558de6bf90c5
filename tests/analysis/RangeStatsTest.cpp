// Range statistics against figures computed by hand. Every case states its records (time in s,
// RSOC, Acurrent in uV, Volt in mV) and the expected figures with the arithmetic that gives them;
// the sense resistor is 10 mOhm, so the current in mA is Acurrent / 10.

#include "analysis/RangeStats.h"

#include "AnalysisTestData.h"
#include "graph/GraphInfo.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

struct Expected {
    int64_t records;
    int64_t durationS;
    int64_t integratedS;
    int64_t gapCount;
    int64_t gapS;
    double chargeMah;
    double dischargedMah;
    double chargedMah;
    std::optional<double> meanCurrentMa;
    double energyMwh;
};

struct StatsCase {
    const char* name;
    std::vector<TestSample> samples;
    Expected expected;
};

CLogRecords LogOf(const std::vector<TestSample>& samples) {
    CLogRecords log;
    int row = 0;
    for (const TestSample& s : samples) {
        log.push_back(TestRecord(s, row++));
    }
    return log;
}

void ExpectFigures(const RangeStats& s, const Expected& e) {
    EXPECT_EQ(s.records, e.records);
    EXPECT_EQ(s.durationS, e.durationS);
    EXPECT_EQ(s.integratedS, e.integratedS);
    EXPECT_EQ(s.gapCount, e.gapCount);
    EXPECT_EQ(s.gapS, e.gapS);
    EXPECT_NEAR(s.chargeMah, e.chargeMah, 1e-9);
    EXPECT_NEAR(s.dischargedMah, e.dischargedMah, 1e-9);
    EXPECT_NEAR(s.chargedMah, e.chargedMah, 1e-9);
    ASSERT_EQ(s.meanCurrentMa.has_value(), e.meanCurrentMa.has_value());
    if (e.meanCurrentMa) {
        EXPECT_NEAR(*s.meanCurrentMa, *e.meanCurrentMa, 1e-9);
    }
    EXPECT_NEAR(s.energyMwh, e.energyMwh, 1e-9);
}

TEST(RangeStats, HandComputedTables) {
    const StatsCase cases[] = {
        {"constant current: -100 mA at 4000 mV for 3 x 10 s",
         {{0, 90, -1000, 4000}, {10, 89, -1000, 4000}, {20, 88, -1000, 4000}, {30, 87, -1000, 4000}},
         // charge = -100 * 30 / 3600; energy = 4000 * -100 * 30 / 3.6e6
         {4, 30, 30, 0, 0, -3000.0 / 3600, 3000.0 / 3600, 0, -100.0, -12e6 / 3.6e6}},
        {"changing current: each step counts with the current at its start",
         {{0, 90, -1000, 4000}, {10, 89, -2000, 3900}, {20, 88, -3000, 3800}, {30, 87, -4000, 3700}},
         // charge = (-100 - 200 - 300) * 10 / 3600 (the last record's -400 mA starts no step)
         // energy = (4000 * -100 + 3900 * -200 + 3800 * -300) * 10 / 3.6e6
         {4, 30, 30, 0, 0, -6000.0 / 3600, 6000.0 / 3600, 0, -200.0, -23.2e6 / 3.6e6}},
        {"discharge, charge and rest: the amounts are split by direction",
         {{0, 50, -1000, 3800}, {10, 49, 500, 3850}, {20, 50, 0, 3840}, {30, 50, -3000, 3800}, {40, 48, -3000, 3700}},
         // steps: -100 mA, +50 mA, 0 mA, -300 mA, 10 s each
         // charge = (-1000 + 500 + 0 - 3000) / 3600; discharged = 4000 / 3600; charged = 500 / 3600
         // energy = (3800 * -1000 + 3850 * 500 + 3800 * -3000) / 3.6e6; mean = -3500 / 40
         {5, 40, 40, 0, 0, -3500.0 / 3600, 4000.0 / 3600, 500.0 / 3600, -87.5,
          (3800.0 * -1000 + 3850.0 * 500 + 3800.0 * -3000) / 3.6e6}},
        {"a gap longer than three periods is not integrated; exactly three periods is",
         {{0, 90, -1000, 4000}, {10, 89, -1000, 4000}, {20, 88, -1000, 4000}, {50, 87, -1000, 4000},
          {110, 86, -1000, 4000}, {120, 85, -1000, 4000}},
         // period 10 s (steps 10, 10, 30, 60, 10); 60 > 30 is the gap; integrated 10 + 10 + 30 + 10
         {6, 120, 60, 1, 60, -6000.0 / 3600, 6000.0 / 3600, 0, -100.0, -24e6 / 3.6e6}},
        {"a clock set back is a gap of its own and adds no time",
         {{0, 90, -1000, 4000}, {10, 89, -1000, 4000}, {20, 88, -1000, 4000}, {5, 87, -1000, 4000},
          {15, 86, -1000, 4000}},
         // steps 10, 10, -15, 10: integrated 30; the duration is last - first = 15
         {5, 15, 30, 1, 0, -3000.0 / 3600, 3000.0 / 3600, 0, -100.0, -12e6 / 3.6e6}},
        {"one record: no time passes",
         {{0, 70, -1000, 3900}},
         {1, 0, 0, 0, 0, 0, 0, 0, std::nullopt, 0}},
        {"an empty range", {}, {0, 0, 0, 0, 0, 0, 0, 0, std::nullopt, 0}},
    };
    for (const StatsCase& c : cases) {
        SCOPED_TRACE(c.name);
        const CLogRecords log = LogOf(c.samples);
        const RangeStats s = ComputeRangeStats(log, WholeLog(log.size()), {});
        ExpectFigures(s, c.expected);
        EXPECT_EQ(s.currentValid, true);
    }
}

TEST(RangeStats, StandbyRowsAreCountedAndLeftOutOfRsocOnly) {
    const CLogRecords log = TestLog({{0, 80, -1000, 4000, 20.0},
                                     {10, kStandby, -1000, 3990, 21.0},
                                     {20, 78, -1000, 3980, 22.0},
                                     {30, kStandby, -1000, 3970, 23.0}});
    StatsOptions o;
    o.curveItems = {0, 2}; // the graph's RSOC curve leaves Standby out too
    const RangeStats s = ComputeRangeStats(log, WholeLog(log.size()), o);
    EXPECT_EQ(s.records, 4);
    EXPECT_EQ(s.standbyRecords, 2);
    EXPECT_EQ(s.rsoc, (SeriesStats{2, 80, 78, 78, 80, 79}));
    EXPECT_EQ(s.curves.at(0), s.rsoc);
    EXPECT_EQ(s.temp, (SeriesStats{4, 20, 23, 20, 23, 21.5}));
    EXPECT_EQ(s.volt, (SeriesStats{4, 4000, 3970, 3970, 4000, 3985}));
    EXPECT_EQ(s.curves.at(1), s.volt);
    // The Standby rows' current still counts: 3 steps of -100 mA x 10 s.
    EXPECT_NEAR(s.chargeMah, -3000.0 / 3600, 1e-12);

    const CLogRecords allStandby = TestLog({{0, kStandby, 0, 4000}, {10, kStandby, 0, 4000}});
    const RangeStats none = ComputeRangeStats(allStandby, WholeLog(2), {});
    EXPECT_EQ(none.standbyRecords, 2);
    EXPECT_EQ(none.rsoc.count, 0);
}

TEST(RangeStats, SenseResistorSignAndExtendedMode) {
    const CLogRecords log = TestLog({{0, 50, -1000, 3800}, {10, 49, 500, 3850}, {20, 49, 500, 3850}});
    StatsOptions o;
    o.senseResistorMohm = 2.5; // -1000 uV / 2.5 mOhm = -400 mA, 500 uV = 200 mA
    RangeStats s = ComputeRangeStats(log, WholeLog(3), o);
    EXPECT_NEAR(s.chargeMah, (-4000.0 + 2000.0) / 3600, 1e-12);
    EXPECT_NEAR(s.dischargedMah, 4000.0 / 3600, 1e-12);
    EXPECT_NEAR(s.chargedMah, 2000.0 / 3600, 1e-12);
    EXPECT_EQ(s.currentMa, (SeriesStats{3, -400, 200, -400, 200, 0}));

    // A board whose figure is positive while discharging: the same steps, the other way round.
    o.dischargeNegative = false;
    s = ComputeRangeStats(log, WholeLog(3), o);
    EXPECT_NEAR(s.chargeMah, (-4000.0 + 2000.0) / 3600, 1e-12); // the figure's own sign
    EXPECT_NEAR(s.dischargedMah, 2000.0 / 3600, 1e-12);
    EXPECT_NEAR(s.chargedMah, 4000.0 / 3600, 1e-12);

    // Extended mode reads log item 18 (index 17), not the normal-mode field.
    CLogRecords ext = TestLog({{0, 50, 0, 3800}, {10, 50, 0, 3800}});
    LOGDATA& first = ext[0];
    first.Item[kItemAcurrent] = 0xF830; // -2000 as a 16-bit word
    o = {};
    o.extended = true;
    s = ComputeRangeStats(ext, WholeLog(2), o);
    EXPECT_NEAR(s.chargeMah, -200.0 * 10 / 3600, 1e-12);
    o.extended = false;
    s = ComputeRangeStats(ext, WholeLog(2), o);
    EXPECT_EQ(s.chargeMah, 0.0);

    // An unusable sense resistor leaves every current figure out, never divides by it.
    for (const double bad : {0.0, -10.0, std::numeric_limits<double>::quiet_NaN()}) {
        o.senseResistorMohm = bad;
        s = ComputeRangeStats(log, WholeLog(3), o);
        EXPECT_FALSE(s.currentValid);
        EXPECT_EQ(s.chargeMah, 0.0);
        EXPECT_FALSE(s.meanCurrentMa);
        EXPECT_EQ(s.currentMa.count, 0);
        EXPECT_EQ(s.rsoc.count, 3); // the rest is there
    }
}

TEST(RangeStats, RangesBetweenMarkersAndByTime) {
    const CLogRecords log = TestLog({{0, 90, -1000, 4000},
                                     {10, 80, -1000, 4000},
                                     {20, 70, -2000, 4000},
                                     {30, 60, -2000, 4000},
                                     {40, 50, -2000, 4000}});
    EXPECT_EQ(RangeBetween(3, 1), (RecordRange{1, 3}));
    EXPECT_EQ(RangeBetween(1, 3), (RecordRange{1, 3}));
    EXPECT_EQ(RangeBetween(2, 2), (RecordRange{2, 1}));
    const RangeStats s = ComputeRangeStats(log, RangeBetween(3, 1), {});
    EXPECT_EQ(s.records, 3);
    EXPECT_EQ(s.rsoc, (SeriesStats{3, 80, 60, 60, 80, 70}));
    EXPECT_NEAR(s.chargeMah, (-100.0 - 200.0) * 10 / 3600, 1e-12);
    EXPECT_EQ(s.firstTimeS, TestBaseS() + 10);
    EXPECT_EQ(s.lastTimeS, TestBaseS() + 30);

    const int64_t b = TestBaseS();
    EXPECT_EQ(RangeByTime(log, std::nullopt, std::nullopt), (RecordRange{0, 5}));
    EXPECT_EQ(RangeByTime(log, b + 10, b + 30), (RecordRange{1, 3}));   // both bounds included
    EXPECT_EQ(RangeByTime(log, b + 11, b + 29), (RecordRange{2, 1}));
    EXPECT_EQ(RangeByTime(log, b + 25, std::nullopt), (RecordRange{3, 2}));
    EXPECT_EQ(RangeByTime(log, std::nullopt, b - 1).count, 0u);
    EXPECT_EQ(RangeByTime(log, b + 31, b + 39).count, 0u);
    EXPECT_EQ(RangeByTime(log, b + 30, b + 10).count, 0u);
    // A range past the end is cut to the log.
    EXPECT_EQ(ComputeRangeStats(log, {3, 100}, {}).records, 2);
    EXPECT_EQ(ComputeRangeStats(log, {9, 1}, {}).records, 0);
}

TEST(RangeStats, PeriodIsTheMostFrequentStepAlsoInLongLogs) {
    // 20,000 records every 2 s with every 50th step taking 3 s, and one long pause: more steps than
    // the estimate samples.
    CLogRecords log;
    int64_t t = 0;
    for (int i = 0; i < 20000; ++i) {
        log.push_back(TestRecord({t, 50, -1000, 3800}, i));
        t += i == 10000 ? 3600 : (i % 50 == 49 ? 3 : 2);
    }
    EXPECT_EQ(EstimatePeriodS(log, WholeLog(log.size())), 2.0);
    const RangeStats s = ComputeRangeStats(log, WholeLog(log.size()), {});
    EXPECT_EQ(s.periodS, 2.0);
    EXPECT_EQ(s.gapCount, 1);
    EXPECT_EQ(s.gapS, 3600);
    ASSERT_EQ(s.gaps.size(), 1u);
    EXPECT_EQ(s.gaps[0].after, 10000u);
    EXPECT_EQ(s.integratedS, s.durationS - 3600);

    // A tie between two steps takes the shorter; a given period overrides the estimate.
    const CLogRecords tie = TestLog({{0, 50, 0, 0}, {10, 50, 0, 0}, {40, 50, 0, 0}});
    EXPECT_EQ(EstimatePeriodS(tie, WholeLog(3)), 10.0);
    StatsOptions o;
    o.periodS = 5;
    EXPECT_EQ(ComputeRangeStats(tie, WholeLog(3), o).gapCount, 1); // 30 s > 3 x 5 s
    // No step forward at all: no period, nothing integrated.
    const CLogRecords still = TestLog({{0, 50, -1000, 0}, {0, 50, -1000, 0}});
    EXPECT_EQ(EstimatePeriodS(still, WholeLog(2)), 0.0);
    EXPECT_EQ(ComputeRangeStats(still, WholeLog(2), {}).integratedS, 0);
}

TEST(RangeStats, GraphCurvesOfEitherMode) {
    CLogRecords log = TestLog({{0, 50, -1000, 3800}, {10, 49, -1000, 3790}, {20, 48, -1000, 3780}});
    for (size_t i = 0; i < log.size(); ++i) {
        LOGDATA& r = log[i];
        r.Ite = static_cast<int32_t>(500 - i * 10);
        r.Item[4] = static_cast<uint32_t>(2982 + i); // a Temp-mode item in 0.1 K
    }
    StatsOptions o;
    o.curveItems = {3, kNormalNoneItem};
    RangeStats s = ComputeRangeStats(log, WholeLog(3), o);
    EXPECT_EQ(s.curves.at(0), (SeriesStats{3, 500, 480, 480, 500, 490}));
    EXPECT_EQ(s.curves.at(1), (SeriesStats{3, 0, 0, 0, 0, 0})); // "none" draws nothing and is 0

    o.extended = true;
    o.curveItems = {kExtFirstLogItem + 4};
    s = ComputeRangeStats(log, WholeLog(3), o);
    EXPECT_EQ(s.curves.at(0), (SeriesStats{3, 2982, 2984, 2982, 2984, 2983}));
}

} // namespace
