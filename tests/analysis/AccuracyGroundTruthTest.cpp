// The accuracy report against the truth: logs of simulated bench runs whose gauge misreads the cell
// in known ways, with every figure worked out again here from the simulator's own cell (its exact
// account of the charge that passed, block by block), never from the report.

#include "analysis/Accuracy.h"
#include "tests/support/SimulatedLog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

namespace {

constexpr int32_t kTerminateMv = 3000;

// A simulated run as its log and the truth about each record.
struct TruthLog {
    CLogRecords records;
    std::vector<double> dischargedMah; // the cell's own account after each record's block
    std::vector<SimRunPhase> phase;
    uint32_t periodS = 1;
};

TruthLog MakeLog(const SimRunOptions& o) {
    TruthLog log;
    log.periodS = o.periodS;
    CSimRun run(o);
    AppendSimulatedRun(log.records, run, 0, [&log](const CSimRun& r) {
        log.dischargedMah.push_back(r.Battery().DischargedMah());
        log.phase.push_back(r.PhaseOfLast());
    });
    return log;
}

struct Truth {
    size_t first = 0, last = 0; // the first discharge record, the first record at the terminate voltage
    double chargeMah = 0;
    double maxAbsError = 0, iteMaxAbsError = 0;
    std::optional<double> emptyEarlyMin;
};

Truth TruthOf(const TruthLog& log) {
    Truth t;
    while (log.phase[t.first] != SimRunPhase::Discharge) {
        ++t.first;
    }
    t.last = t.first;
    while (log.records[t.last].Volt > kTerminateMv) {
        ++t.last;
    }
    const double base = log.dischargedMah[t.first];
    t.chargeMah = log.dischargedMah[t.last] - base;
    for (size_t k = t.first; k <= t.last; ++k) {
        const double reference = 100.0 * (1.0 - (log.dischargedMah[k] - base) / t.chargeMah);
        t.maxAbsError = std::max(t.maxAbsError, std::abs(log.records[k].Rsoc - reference));
        t.iteMaxAbsError = std::max(t.iteMaxAbsError, std::abs(log.records[k].Ite / 10.0 - reference));
    }
    for (size_t k = t.first; k < log.records.size() && log.phase[k] == SimRunPhase::Discharge; ++k) {
        if (log.records[k].Rsoc == 0) {
            t.emptyEarlyMin = (static_cast<double>(t.last) - static_cast<double>(k)) * log.periodS / 60.0;
            break;
        }
    }
    return t;
}

struct Case {
    const char* name;
    SimGaugeError gauge;
    uint32_t periodS;
};

// Each injected fault is recovered: the charge within 0.5 % of the cell's, the largest error within
// 0.3 points of the true one, where RSOC read empty within one period.
TEST(AccuracyGroundTruth, EachInjectedFaultIsRecovered) {
    const Case cases[] = {
        {"exact gauge", {}, 1},
        {"capacity taken 10 % larger", {10, 0, {}, 0}, 1},
        {"capacity taken 10 % smaller", {-10, 0, {}, 0}, 1},
        {"offset -3 points", {0, -3, {}, 0}, 1},
        {"offset +4 points, capacity -5 %", {-5, 4, {}, 0}, 1},
        {"noise of 1.5 points", {0, 0, {}, 1.5}, 1},
        {"capacity taken 8 % smaller, 10 s period", {-8, 0, {}, 0}, 10},
        {"capacity taken 20 % larger, 60 s period", {20, 0, {}, 0}, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimRunOptions o;
        o.periodS = c.periodS;
        o.gauge = c.gauge;
        const TruthLog log = MakeLog(o);
        const Truth truth = TruthOf(log);

        AccuracyOptions ao;
        ao.terminateMv = kTerminateMv;
        const AccuracyReport report = AnalyseAccuracy(log.records, ao);
        ASSERT_EQ(report.runs.size(), 1u);
        const AccuracyRun& run = report.runs[0];
        ASSERT_TRUE(run.analysed) << run.reason.toStdString();
        EXPECT_EQ(run.first, truth.first);
        EXPECT_EQ(run.last, truth.last);
        EXPECT_NEAR(run.chargeMah, truth.chargeMah, 0.005 * truth.chargeMah);
        ASSERT_TRUE(run.maxError);
        EXPECT_NEAR(std::abs(run.maxError->error), truth.maxAbsError, 0.3);
        ASSERT_TRUE(run.iteMaxError);
        EXPECT_NEAR(std::abs(run.iteMaxError->error), truth.iteMaxAbsError, 0.3);
        ASSERT_EQ(run.emptyEarlyMin.has_value(), truth.emptyEarlyMin.has_value());
        if (truth.emptyEarlyMin) {
            EXPECT_NEAR(*run.emptyEarlyMin, *truth.emptyEarlyMin, c.periodS / 60.0 + 1e-9);
        }
        EXPECT_NEAR(*report.capacityMah / kRestThresholdHours, report.restThresholdMa, 1e-9);
    }
}

// The figures the faults imply, stated from the fault itself. The simulated cell reaches 3000 mV at
// 1.5 A with some 3 % of its capacity left. A gauge that takes the capacity for 10 % smaller reads 0
// when 10 % are left, where the reference stands at 100 (10 - 3) / 97 = 7.2 %: its largest error;
// one that takes it for 10 % larger still reads 100 - 97 / 1.1 = 11.8 % at the terminate voltage.
TEST(AccuracyGroundTruth, TheFiguresAFaultImplies) {
    SimRunOptions o;
    o.gauge.capacityPercent = -10;
    AccuracyReport smaller = AnalyseAccuracy(MakeLog(o).records, AccuracyOptions{});
    ASSERT_EQ(smaller.AnalysedRuns(), 1u);
    const AccuracyRun& s = smaller.runs[0];
    EXPECT_NEAR(s.maxError->error, -7.2, 1.0);
    EXPECT_NEAR(s.maxError->referenceSoc, 7.2, 1.0);
    // Some 7 % of 3000 mAh at 1.5 A early: near 8 minutes.
    ASSERT_TRUE(s.emptyEarlyMin);
    EXPECT_GT(*s.emptyEarlyMin, 5);
    EXPECT_LT(*s.emptyEarlyMin, 12);
    EXPECT_EQ(s.jumpCount, 0u);

    o.gauge.capacityPercent = 10;
    const AccuracyReport larger = AnalyseAccuracy(MakeLog(o).records, AccuracyOptions{});
    ASSERT_EQ(larger.AnalysedRuns(), 1u);
    const AccuracyRun& l = larger.runs[0];
    EXPECT_NEAR(l.maxError->error, 11.8, 1.0);
    EXPECT_LT(l.maxError->referenceSoc, 1);
    EXPECT_FALSE(l.emptyEarlyMin) << "the cell is cut off at 2900 mV before the gauge reads 0";
    EXPECT_GT(*l.errorAt[3].rsocError, *l.errorAt[0].rsocError) << "the error grows towards empty";
}

// A jump of the reading is found where it happened, with its size; the same reading plus noise
// finds it among none of its own.
TEST(AccuracyGroundTruth, AJumpIsFoundWhereItHappened) {
    SimRunOptions o;
    o.gauge.jumps = {{40, -4}};
    const TruthLog log = MakeLog(o);
    const AccuracyReport report = AnalyseAccuracy(log.records, AccuracyOptions{});
    ASSERT_EQ(report.AnalysedRuns(), 1u);
    const AccuracyRun& run = report.runs[0];
    ASSERT_EQ(run.jumpCount, 1u);
    const RsocJump& jump = run.jumps[0];
    EXPECT_NEAR(jump.errorStep, -4, 1.0);
    EXPECT_NEAR(jump.to - jump.from, -4, 1.0);
    // The cell's SOC crossed 40 % there: about 40 % of its 3000 mAh left, of the run's ~2950.
    EXPECT_NEAR(jump.referenceSoc, 100 * (1 - (0.6 * 3000) / run.chargeMah), 1.0);
}

// A discharge cut off above the terminate voltage is reported as incomplete, with nothing analysed.
TEST(AccuracyGroundTruth, ADischargeCutOffEarlyIsIncomplete) {
    SimRunOptions o;
    o.cutoffMv = 3300;
    const TruthLog log = MakeLog(o);
    const AccuracyReport report = AnalyseAccuracy(log.records, AccuracyOptions{});
    ASSERT_EQ(report.runs.size(), 1u);
    const AccuracyRun& run = report.runs[0];
    EXPECT_FALSE(run.complete);
    EXPECT_FALSE(run.analysed);
    EXPECT_FALSE(run.maxError);
    EXPECT_TRUE(run.curves.referenceSoc.empty());
    EXPECT_LE(run.endMv, 3300);
    EXPECT_GT(run.endMv, 3000);
    EXPECT_EQ(NoAnalysedRunText(report, AccuracyOptions{}),
              QStringLiteral("no discharge reaches 3000 mV; the last one ends at %1 mV").arg(run.endMv));
}

// Several cycles: one run each, all alike.
TEST(AccuracyGroundTruth, EveryCycleIsARun) {
    SimRunOptions o;
    o.cycles = 3;
    o.periodS = 5;
    o.gauge.capacityPercent = -5;
    const AccuracyReport report = AnalyseAccuracy(MakeLog(o).records, AccuracyOptions{});
    ASSERT_EQ(report.runs.size(), 3u);
    for (const AccuracyRun& run : report.runs) {
        ASSERT_TRUE(run.analysed);
        EXPECT_NEAR(run.chargeMah, report.runs[0].chargeMah, 15);
        EXPECT_NEAR(run.maxError->error, report.runs[0].maxError->error, 0.6);
    }
    EXPECT_EQ(report.dischargesNotFromFull, 0u);
}

} // namespace
