// The accuracy report on small logs whose every figure is worked out by hand, and on the logs it must
// refuse with a clear reason.

#include "analysis/Accuracy.h"
#include "analysis/AccuracyCsv.h"
#include "analysis/AccuracyReportText.h"
#include "analysis/AnalysisSetting.h"
#include "analysis/RecordTime.h"
#include "tests/analysis/AnalysisTestData.h"
#include "tests/support/TestPaths.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// 60 s period, 10 mOhm: 1 A is -10000 uV. Rest, a discharge from 99 % to the terminate voltage at
// record 6 (and on below it), rest, charge.
CLogRecords HandLog() {
    return TestLog({
        {0, 100, 0, 4150},
        {60, 100, 0, 4150},
        {120, 99, -10000, 4000}, // run start: dQ 0
        {180, 80, -10000, 3800}, // 16.667 mAh
        {240, 60, -10000, 3600}, // 33.333
        {300, 30, -20000, 3300}, // 50, the current doubles
        {360, 0, -20000, 3000},  // 83.333 = Q: the terminate voltage
        {420, 0, -20000, 2950},
        {480, 0, 0, 3200},
        {540, 0, 5000, 3500},
        {600, 10, 5000, 3600},
    });
}

TEST(Accuracy, PhasesOfTheCurrent) {
    const AccuracyReport r = AnalyseAccuracy(HandLog(), AccuracyOptions{});
    ASSERT_EQ(r.phases.size(), 4u);
    const struct {
        PhaseKind kind;
        size_t first, last;
        double chargeMah; // the steps starting at its records, the one into the next phase included
    } expected[] = {
        {PhaseKind::Rest, 0, 1, 0},
        {PhaseKind::Discharge, 2, 7, (3 * 1000 + 3 * 2000) * 60 / 3600.0},
        {PhaseKind::Rest, 8, 8, 0},
        {PhaseKind::Charge, 9, 10, 500 * 60 / 3600.0},
    };
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(r.phases[i].kind, expected[i].kind) << i;
        EXPECT_EQ(r.phases[i].first, expected[i].first) << i;
        EXPECT_EQ(r.phases[i].last, expected[i].last) << i;
        EXPECT_NEAR(r.phases[i].absChargeUvS / 10.0 / 3600, expected[i].chargeMah, 1e-9) << i;
    }
    EXPECT_EQ(r.periodS, 60);
    EXPECT_EQ(r.gapCount, 0u);
}

TEST(Accuracy, FiguresOfARunByHand) {
    const AccuracyReport r = AnalyseAccuracy(HandLog(), AccuracyOptions{});
    ASSERT_EQ(r.runs.size(), 1u);
    const AccuracyRun& run = r.runs[0];
    ASSERT_TRUE(run.analysed) << run.reason.toStdString();
    EXPECT_EQ(run.first, 2u);
    EXPECT_EQ(run.last, 6u);
    EXPECT_TRUE(run.complete);
    EXPECT_EQ(run.endMv, 3000);
    EXPECT_EQ(run.DurationS(), 240);
    const double q = 50 + 2000 * 60 / 3600.0; // 83.333 mAh
    EXPECT_NEAR(run.chargeMah, q, 1e-9);
    EXPECT_NEAR(*run.meanCurrentMa, q * 3600 / 240, 1e-9);
    const std::vector<double> reference = {100, 80, 60, 40, 0};
    const std::vector<double> error = {-1, 0, 0, -10, 0};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_NEAR(run.curves.referenceSoc[i], reference[i], 1e-9) << i;
        EXPECT_NEAR(run.curves.rsocError[i], error[i], 1e-9) << i;
    }
    EXPECT_NEAR(run.maxError->error, -10, 1e-9);
    EXPECT_EQ(run.maxError->record, 5u);
    EXPECT_EQ(run.maxError->timeS, TestBaseS() + 300);
    EXPECT_NEAR(run.maxError->referenceSoc, 40, 1e-9);
    EXPECT_NEAR(*run.rmsError, std::sqrt(101.0 / 5), 1e-9);
    // The first record at or below 50, 20, 10 and 5 % of the reference: records 5, 6, 6, 6.
    EXPECT_NEAR(*run.errorAt[0].rsocError, -10, 1e-9);
    for (size_t a = 1; a < 4; ++a) {
        EXPECT_NEAR(*run.errorAt[a].rsocError, 0, 1e-9) << a;
    }
    EXPECT_EQ(*run.emptyEarlyMin, 0.0);
    // 60 % to 30 % is the load doubling, not a jump; 30 % to 0 at a steady 2 A is one.
    ASSERT_EQ(run.jumpCount, 1u);
    EXPECT_EQ(run.jumps[0].record, 6u);
    EXPECT_EQ(run.jumps[0].from, 30);
    EXPECT_EQ(run.jumps[0].to, 0);
    EXPECT_FALSE(run.hasIte);
    EXPECT_FALSE(run.iteMaxError);
    // The capacity found sets the rest threshold: C/50.
    EXPECT_NEAR(*r.capacityMah, q, 1e-9);
    EXPECT_NEAR(r.restThresholdMa, q / 50, 1e-9);
}

// Where RSOC reads 0 against where the voltage reaches the terminate voltage.
TEST(Accuracy, EmptyEarlyAndLate) {
    const struct {
        uint32_t rsocAt[4]; // RSOC of records 1..4
        std::optional<double> earlyMin;
    } cases[] = {
        {{60, 0, 0, 0}, 2.0},            // 0 at record 2, the terminate voltage at record 4
        {{60, 30, 5, 0}, 0.0},           // both at record 4
        {{60, 30, 10, 5}, std::nullopt}, // never in this discharge... unless later in it:
    };
    for (const auto& c : cases) {
        const CLogRecords log = TestLog({
            {0, 100, -10000, 4000},
            {60, c.rsocAt[0], -10000, 3800},
            {120, c.rsocAt[1], -10000, 3500},
            {180, c.rsocAt[2], -10000, 3200},
            {240, c.rsocAt[3], -10000, 2990},
            {300, 2, -10000, 2900},
        });
        const AccuracyReport r = AnalyseAccuracy(log, AccuracyOptions{});
        ASSERT_EQ(r.AnalysedRuns(), 1u);
        EXPECT_EQ(r.runs[0].emptyEarlyMin, c.earlyMin);
    }
    const CLogRecords late = TestLog({
        {0, 100, -10000, 4000},
        {60, 50, -10000, 3500},
        {120, 8, -10000, 2990},
        {180, 3, -10000, 2950},
        {240, 0, -10000, 2900},
        {300, 0, 0, 3100},
    });
    const AccuracyReport r = AnalyseAccuracy(late, AccuracyOptions{});
    ASSERT_EQ(r.AnalysedRuns(), 1u);
    EXPECT_EQ(r.runs[0].last, 2u);
    EXPECT_EQ(r.runs[0].emptyEarlyMin, -2.0) << "two minutes after the terminate voltage";
}

// Where a run starts and where a rest ends it.
TEST(Accuracy, WhichDischargesAreRuns) {
    const struct {
        const char* name;
        std::vector<TestSample> samples;
        size_t runs;
        size_t notFromFull;
    } cases[] = {
        {"right after a charge",
         {{0, 40, 8000, 4100}, {60, 50, -10000, 3500}, {120, 10, -10000, 2990}},
         1,
         0},
        {"after a rest that follows a charge",
         {{0, 40, 8000, 4100}, {60, 50, 0, 4000}, {120, 50, -10000, 3500}, {180, 10, -10000, 2990}},
         1,
         0},
        {"from 95 %", {{0, 95, 0, 4100}, {60, 95, -10000, 3500}, {120, 10, -10000, 2990}}, 1, 0},
        {"not from full", {{0, 94, 0, 4100}, {60, 94, -10000, 3500}, {120, 10, -10000, 2990}}, 0, 1},
        // A rest of 300 s inside the discharge leaves one run; one of 360 s ends it, and what follows
        // does not start from full.
        {"a rest of 5 minutes",
         {{0, 100, -10000, 3900}, {60, 80, 0, 3950}, {360, 60, -10000, 3700}, {420, 10, -10000, 2990}},
         1,
         0},
        {"a rest of 6 minutes",
         {{0, 100, -10000, 3900},
          {60, 80, 0, 3950},
          {300, 80, 0, 3950},
          {420, 60, -10000, 3700},
          {480, 10, -10000, 2990}},
         1,
         1},
    };
    AccuracyOptions o;
    o.periodS = 120; // no step of these logs is a gap
    for (const auto& c : cases) {
        CLogRecords log;
        for (const TestSample& s : c.samples) {
            log.push_back(TestRecord(s, static_cast<int>(log.size())));
        }
        const AccuracyReport r = AnalyseAccuracy(log, o);
        EXPECT_EQ(r.runs.size(), c.runs) << c.name;
        EXPECT_EQ(r.dischargesNotFromFull, c.notFromFull) << c.name;
    }
}

// A discharge slower than C/50 of the capacity it delivers (100 mA for 60 h: 6000 mAh) stays a
// discharge: the rest threshold stays below half its current.
TEST(Accuracy, ASlowDischargeIsNoRest) {
    CLogRecords log;
    for (int h = 0; h <= 60; ++h) {
        log.push_back(TestRecord({h * 3600, static_cast<uint32_t>(100 - h * 100 / 60), -1000,
                                  static_cast<uint16_t>(h == 60 ? 2990 : 3700)},
                                 h));
    }
    const AccuracyReport r = AnalyseAccuracy(log, AccuracyOptions{});
    ASSERT_EQ(r.AnalysedRuns(), 1u) << NoAnalysedRunText(r, AccuracyOptions{}).toStdString();
    EXPECT_NEAR(r.runs[0].chargeMah, 6000, 1e-9);
    EXPECT_NEAR(r.restThresholdMa, 50, 1e-9);
}

TEST(Accuracy, BadInputGivesAReasonAndNoRun) {
    AccuracyOptions zero;
    zero.senseResistorMohm = 0;
    AccuracyOptions negative;
    negative.senseResistorMohm = -5;
    const AccuracyOptions usual;
    const struct {
        const char* name;
        CLogRecords log;
        AccuracyOptions options;
        QString reason;
    } cases[] = {
        {"empty", CLogRecords(), usual, QStringLiteral("the log holds no records")},
        {"one record", TestLog({{0, 100, -10000, 2900}}), usual,
         QStringLiteral("the log holds a single record; a discharge needs two or more")},
        {"no current", TestLog({{0, 100, 0, 4000}, {60, 90, 0, 3000}, {120, 80, 0, 2900}}), usual,
         QStringLiteral("the log holds no current: Acurrent is 0 in every record")},
        {"zero sense resistor", HandLog(), zero, InvalidSenseResistorText(0)},
        {"negative sense resistor", HandLog(), negative, InvalidSenseResistorText(-5)},
        {"a charge only", TestLog({{0, 10, 8000, 3500}, {60, 50, 8000, 3900}, {120, 100, 8000, 4200}}), usual,
         QStringLiteral("the log holds no discharge of 10 mA or more (only charge and rest)")},
        {"not from full", TestLog({{0, 60, -10000, 3700}, {60, 40, -10000, 3500}, {120, 10, -10000, 2990}}),
         usual, QStringLiteral("no discharge starts from full (RSOC 95 % or more, or right after a charge)")},
        {"above the terminate voltage",
         TestLog({{0, 100, -10000, 4000}, {60, 80, -10000, 3500}, {120, 60, -10000, 3412}}), usual,
         QStringLiteral("no discharge reaches 3000 mV; the last one ends at 3412 mV")},
        {"at the terminate voltage at once", TestLog({{0, 100, -10000, 2990}, {60, 80, -10000, 2980}}), usual,
         QStringLiteral("the discharge from 2024/03/05 00:00:00 reached 3000 mV at its first record")},
    };
    for (const auto& c : cases) {
        const AccuracyReport r = AnalyseAccuracy(c.log, c.options);
        EXPECT_EQ(r.AnalysedRuns(), 0u) << c.name;
        EXPECT_EQ(NoAnalysedRunText(r, c.options), c.reason) << c.name;
        // Text and JSON of every such report are made without trouble.
        EXPECT_FALSE(AccuracyText(r, c.options).isEmpty());
        EXPECT_TRUE(AccuracyJson(r, c.options)[QStringLiteral("runs")].isArray());
    }
}

// A clock set back inside a discharge is a gap: the discharge ends there, and what follows it does not
// start from full. Standby records are counted and left out of the errors.
TEST(Accuracy, ClockSetBackAndStandby) {
    const CLogRecords back = TestLog({
        {3600, 100, -10000, 4000},
        {3660, 90, -10000, 3800},
        {60, 80, -10000, 3600},
        {120, 70, -10000, 2990},
    });
    const AccuracyReport r = AnalyseAccuracy(back, AccuracyOptions{});
    EXPECT_EQ(r.gapCount, 1u);
    ASSERT_EQ(r.runs.size(), 1u);
    EXPECT_FALSE(r.runs[0].complete);
    EXPECT_EQ(r.runs[0].last, 1u);
    EXPECT_EQ(r.dischargesNotFromFull, 1u);

    const CLogRecords standby = TestLog({
        {0, 100, -10000, 4000},
        {60, kStandby, -10000, 3800},
        {120, kStandby, -10000, 3600},
        {180, 30, -10000, 2990},
    });
    const AccuracyReport s = AnalyseAccuracy(standby, AccuracyOptions{});
    ASSERT_EQ(s.AnalysedRuns(), 1u);
    const AccuracyRun& run = s.runs[0];
    EXPECT_EQ(s.standbyRecords, 2u);
    EXPECT_EQ(run.standbyRecords, 2u);
    EXPECT_TRUE(std::isnan(run.curves.rsocError[1]));
    EXPECT_NEAR(run.maxError->error, 30, 1e-9);
    EXPECT_NEAR(*run.rmsError, std::sqrt((0 + 900) / 2.0), 1e-9) << "over the two records with an RSOC";
    // At 50 % the reference is met by a Standby record: the next record with an RSOC gives the error.
    EXPECT_NEAR(*run.errorAt[0].rsocError, 30, 1e-9);
}

// The extended mode takes the current from log item 18 and ITE from log item 1; the sign of a
// discharge is a setting.
TEST(Accuracy, ExtendedModeIteAndDischargeSign) {
    CLogRecords log = HandLog();
    for (size_t i = 0; i < log.size(); ++i) {
        log[i].Acurrent = 0; // only the item holds the current
        log[i].Item[kItemIte] = log[i].Rsoc * 10 + 5;
    }
    AccuracyOptions o;
    o.extended = true;
    const AccuracyReport r = AnalyseAccuracy(log, o);
    ASSERT_EQ(r.AnalysedRuns(), 1u);
    const AccuracyRun& run = r.runs[0];
    EXPECT_TRUE(run.hasIte);
    EXPECT_NEAR(run.iteMaxError->error, -9.5, 1e-9);
    EXPECT_NEAR(*run.errorAt[0].iteError, -9.5, 1e-9);

    CLogRecords positive = HandLog();
    for (size_t i = 0; i < positive.size(); ++i) {
        positive[i].Acurrent = static_cast<int16_t>(-positive[i].Acurrent);
    }
    AccuracyOptions p;
    p.dischargeNegative = false;
    const AccuracyReport rp = AnalyseAccuracy(positive, p);
    ASSERT_EQ(rp.AnalysedRuns(), 1u);
    EXPECT_NEAR(rp.runs[0].chargeMah, AnalyseAccuracy(HandLog(), AccuracyOptions{}).runs[0].chargeMah, 1e-9);
}

TEST(Accuracy, CancelledLeavesNothing) {
    int calls = 0;
    const AccuracyReport r = AnalyseAccuracy(HandLog(), AccuracyOptions{}, [&calls](double) {
        ++calls;
        return false;
    });
    EXPECT_GT(calls, 0);
    EXPECT_TRUE(r.cancelled);
    EXPECT_TRUE(r.runs.empty());
    EXPECT_EQ(NoAnalysedRunText(r, AccuracyOptions{}), QStringLiteral("the analysis was cancelled"));
}

TEST(Accuracy, JsonOfCompleteAndIncompleteRuns) {
    const AccuracyOptions o;
    const QJsonObject j = AccuracyJson(AnalyseAccuracy(HandLog(), o), o);
    const QJsonObject run = j[QStringLiteral("runs")].toArray()[0].toObject();
    EXPECT_EQ(run[QStringLiteral("start")].toString(), QStringLiteral("2024/03/05 00:02:00"));
    EXPECT_EQ(run[QStringLiteral("end")].toString(), QStringLiteral("2024/03/05 00:06:00"));
    EXPECT_TRUE(run[QStringLiteral("complete")].toBool());
    EXPECT_NEAR(run[QStringLiteral("charge_mAh")].toDouble(), 83.3333, 1e-4);
    EXPECT_EQ(run[QStringLiteral("max_abs_error")].toDouble(), 10);
    EXPECT_EQ(run[QStringLiteral("max_error_at_soc")].toDouble(), 40);
    EXPECT_NEAR(run[QStringLiteral("rms_error")].toDouble(), 4.4944, 1e-4);
    const QJsonObject at = run[QStringLiteral("error_at")].toObject();
    EXPECT_EQ(at.keys(), (QStringList{QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("5"),
                                      QStringLiteral("50")}));
    EXPECT_EQ(at[QStringLiteral("50")].toDouble(), -10);
    EXPECT_EQ(run[QStringLiteral("empty_early_min")].toDouble(), 0);
    EXPECT_EQ(run[QStringLiteral("jump_count")].toInt(), 1);
    EXPECT_EQ(run[QStringLiteral("jumps")].toArray()[0].toObject()[QStringLiteral("from")].toDouble(), 30);
    EXPECT_TRUE(run[QStringLiteral("ite")].isNull());
    EXPECT_EQ(j[QStringLiteral("phases")].toArray().size(), 4);
    EXPECT_EQ(j[QStringLiteral("phases")].toArray()[1].toObject()[QStringLiteral("kind")].toString(),
              QStringLiteral("discharge"));

    const QJsonObject incomplete =
        AccuracyJson(AnalyseAccuracy(TestLog({{0, 100, -10000, 4000}, {60, 80, -10000, 3500}}), o), o);
    const QJsonObject r = incomplete[QStringLiteral("runs")].toArray()[0].toObject();
    EXPECT_FALSE(r[QStringLiteral("complete")].toBool());
    EXPECT_EQ(r[QStringLiteral("reason")].toString(),
              QStringLiteral("did not reach 3000 mV (it ends at 3500 mV)"));
    for (const char* key :
         {"max_abs_error", "max_error_at_soc", "rms_error", "error_at", "empty_early_min", "jumps"}) {
        EXPECT_TRUE(r[QString::fromLatin1(key)].isNull()) << key;
    }
    EXPECT_NEAR(r[QStringLiteral("charge_mAh")].toDouble(), 1000 / 60.0, 1e-9);
}

TEST(Accuracy, PerRecordCsv) {
    const CTestDir dir;
    const QString path = dir.File(QStringLiteral("accuracy.csv"));
    CLogRecords log = HandLog();
    log[3].Rsoc = kStandby;
    ASSERT_TRUE(WriteAccuracyCsv(path, AnalyseAccuracy(log, AccuracyOptions{})).ok);
    const QList<QByteArray> lines = ReadFile(path).split('\n');
    ASSERT_EQ(lines.size(), 7); // the title, five records, and the empty rest after the last line end
    EXPECT_EQ(
        lines[0],
        "Run,Date/Time,Passed charge[mAh],Reference[%],RSOC[%],Error[points],ITE[%],ITE error[points]\r");
    EXPECT_EQ(lines[1], "1,2024/03/05 00:02:00,0.000,100.000,99,-1.000,,\r");
    EXPECT_EQ(lines[2], "1,2024/03/05 00:03:00,16.667,80.000,Standby,,,\r");
    EXPECT_EQ(lines[5], "1,2024/03/05 00:06:00,83.333,0.000,0,0.000,,\r");

    const QString missing = dir.File(QStringLiteral("no/such/folder/accuracy.csv"));
    const LogFileResult failed = WriteAccuracyCsv(missing, AnalyseAccuracy(log, AccuracyOptions{}));
    EXPECT_FALSE(failed.ok);
    EXPECT_TRUE(failed.error.contains(QStringLiteral("accuracy.csv")));
}

} // namespace
