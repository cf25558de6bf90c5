/*
 * Checks the three renderings of range statistics. StatsJson gives a JSON object whose keys name
 * their units and whose missing figures are null. StatsText gives a summary and an aligned table.
 * StatsTable names and formats graph curves the way the graph shows them. Each test runs
 * ComputeRangeStats and then renders the result with the same StatsOptions, because the report
 * also shows the sense resistor and sign taken from the options.
 */
#include "analysis/StatsReport.h"

#include "AnalysisTestData.h"
#include "graph/GraphInfo.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// The records are 10 s apart, so the period is 10 s. The 3600 s step is more than three periods,
// so it is a gap, which leaves 20 s integrated. The Standby row is left out of RSOC only.
CLogRecords ReportLog() {
    return TestLog({{0, 90, -1000, 4000, 25.0},
                    {10, kStandby, -1000, 3990, 25.5},
                    {20, 88, -1000, 3980, 26.0},
                    {3620, 87, -1000, 3970, 26.5}}); // a gap of an hour after the third record
}

TEST(StatsReport, JsonCarriesEveryFigureWithItsUnitInTheKey) {
    const CLogRecords log = ReportLog();
    const StatsOptions o;
    const QJsonObject j = StatsJson(ComputeRangeStats(log, WholeLog(log.size()), o), o);
    EXPECT_EQ(j[QStringLiteral("records")].toInteger(), 4);
    EXPECT_EQ(j[QStringLiteral("standby_records")].toInteger(), 1);
    EXPECT_EQ(j[QStringLiteral("first_time")].toString(), QStringLiteral("2024/03/05 00:00:00"));
    EXPECT_EQ(j[QStringLiteral("last_time")].toString(), QStringLiteral("2024/03/05 01:00:20"));
    EXPECT_EQ(j[QStringLiteral("duration_s")].toInteger(), 3620);
    EXPECT_EQ(j[QStringLiteral("period_s")].toDouble(), 10.0);
    EXPECT_EQ(j[QStringLiteral("gaps")].toInteger(), 1);
    EXPECT_EQ(j[QStringLiteral("gap_s")].toInteger(), 3600);
    const QJsonObject gap = j[QStringLiteral("gap_list")].toArray().at(0).toObject();
    // after_record is one-based: the gap follows the third record.
    EXPECT_EQ(gap[QStringLiteral("after_record")].toInteger(), 3);
    EXPECT_EQ(gap[QStringLiteral("from")].toString(), QStringLiteral("2024/03/05 00:00:20"));
    EXPECT_EQ(gap[QStringLiteral("length_s")].toInteger(), 3600);
    EXPECT_EQ(j[QStringLiteral("integrated_s")].toInteger(), 20);
    // Two steps of -100 mA x 10 s give -2000 / 3600 mAh; the gap step counts nothing.
    EXPECT_DOUBLE_EQ(j[QStringLiteral("charge_mAh")].toDouble(), -2000.0 / 3600);
    EXPECT_DOUBLE_EQ(j[QStringLiteral("discharged_mAh")].toDouble(), 2000.0 / 3600);
    EXPECT_EQ(j[QStringLiteral("charged_mAh")].toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(j[QStringLiteral("mean_current_mA")].toDouble(), -100.0);
    // Each step uses the volts at its start: (4000 + 3990) mV x -100 mA x 10 s, divided by 3.6e6
    // to give mWh.
    EXPECT_DOUBLE_EQ(j[QStringLiteral("energy_mWh")].toDouble(), (4000.0 + 3990.0) * -1000 / 3.6e6);
    EXPECT_EQ(j[QStringLiteral("sense_resistor_mOhm")].toDouble(), 10.0);
    EXPECT_TRUE(j[QStringLiteral("discharge_negative")].toBool());
    const QJsonObject rsoc = j[QStringLiteral("rsoc")].toObject();
    EXPECT_EQ(rsoc[QStringLiteral("count")].toInteger(), 3);
    EXPECT_EQ(rsoc[QStringLiteral("first")].toDouble(), 90.0);
    EXPECT_EQ(rsoc[QStringLiteral("last")].toDouble(), 87.0);
    EXPECT_EQ(rsoc[QStringLiteral("min")].toDouble(), 87.0);
    EXPECT_EQ(rsoc[QStringLiteral("max")].toDouble(), 90.0);
    // RSOC has three values without the Standby row: (90 + 88 + 87) / 3.
    EXPECT_DOUBLE_EQ(rsoc[QStringLiteral("mean")].toDouble(), 265.0 / 3);
    // The temperature includes the Standby row: (25 + 25.5 + 26 + 26.5) / 4.
    EXPECT_EQ(j[QStringLiteral("temp")].toObject()[QStringLiteral("mean")].toDouble(), 25.75);
    EXPECT_EQ(j[QStringLiteral("volt")].toObject()[QStringLiteral("last")].toDouble(), 3970.0);
    EXPECT_EQ(j[QStringLiteral("current_mA")].toObject()[QStringLiteral("min")].toDouble(), -100.0);
}

TEST(StatsReport, FiguresThatDoNotExistAreNull) {
    const CLogRecords empty;
    StatsOptions o;
    QJsonObject j = StatsJson(ComputeRangeStats(empty, WholeLog(0), o), o);
    EXPECT_EQ(j[QStringLiteral("records")].toInteger(), 0);
    for (const char* key : {"first_time", "last_time", "duration_s", "period_s", "charge_mAh", "mean_current_mA",
                            "energy_mWh"}) {
        EXPECT_TRUE(j[QLatin1String(key)].isNull()) << key;
    }
    EXPECT_TRUE(j[QStringLiteral("rsoc")].toObject()[QStringLiteral("first")].isNull());

    const CLogRecords one = TestLog({{0, 50, -1000, 3800}});
    j = StatsJson(ComputeRangeStats(one, WholeLog(1), o), o);
    // A single record gives a charge of 0 rather than null; the default of -1 would show if the
    // value were null. The mean current stays null because no time passes.
    EXPECT_EQ(j[QStringLiteral("charge_mAh")].toDouble(-1), 0.0);
    EXPECT_TRUE(j[QStringLiteral("mean_current_mA")].isNull());

    // A sense resistor of 0 makes every current figure null, while RSOC is still reported.
    o.senseResistorMohm = 0;
    j = StatsJson(ComputeRangeStats(one, WholeLog(1), o), o);
    EXPECT_TRUE(j[QStringLiteral("charge_mAh")].isNull());
    EXPECT_TRUE(j[QStringLiteral("current_mA")].isNull());
    EXPECT_EQ(j[QStringLiteral("rsoc")].toObject()[QStringLiteral("first")].toDouble(), 50.0);
}

TEST(StatsReport, TextShowsTheSummaryAndAnAlignedTable) {
    const CLogRecords log = ReportLog();
    const StatsOptions o;
    const QString text = StatsText(ComputeRangeStats(log, WholeLog(log.size()), o), o, nullptr);
    // The rounded figures come from -2000 / 3600 = -0.5556 mAh and -7990 / 3600 = -2.219 mWh. The
    // Difference column is last minus first, for example 87 - 90 = -3 for RSOC.
    const QString expected = QStringLiteral(
        "From:           2024/03/05 00:00:00 (record 1)\n"
        "To:             2024/03/05 01:00:20 (record 4)\n"
        "Duration:       1:00:20\n"
        "Records:        4 (1 Standby, left out of RSOC)\n"
        "Period:         10 s\n"
        "Gaps:           1, 1:00:00 not integrated (the first after 2024/03/05 00:00:20, 1:00:00)\n"
        "Passed charge:  -0.56 mAh (discharged 0.56 mAh, charged 0.00 mAh)\n"
        "Mean current:   -100.00 mA\n"
        "Energy:         -2.22 mWh\n"
        "Sense resistor: 10 m\u03A9, discharge is negative\n"
        "\n"
        "Quantity  Unit  First (A)  Last (B)  Difference  Minimum  Maximum      Mean\n"
        "RSOC      %            90        87          -3       87       90     88.33\n"
        "Temp      \u00B0C         25.0      26.5         1.5     25.0     26.5     25.75\n"
        "Volt      mV         4000      3970         -30     3970     4000   3985.00\n"
        "Current   mA      -100.00   -100.00        0.00  -100.00  -100.00  -100.000\n");
    EXPECT_EQ(text.toStdString(), expected.toStdString());

    const CLogRecords empty;
    // An empty range gives only this one line, with no summary and no table.
    EXPECT_EQ(StatsText(ComputeRangeStats(empty, WholeLog(0), o), o, nullptr),
              QStringLiteral("Records: 0 (no records in the range)\n"));
}

TEST(StatsReport, GraphCurvesAreNamedAndFormattedAsTheGraphShowsThem) {
    CIniSetting settings;
    settings.LogItem[4].ItemMode = kModeTemp;  // "AmbientTemp", 0.1 K
    settings.LogItem[10].ItemMode = kModeHex16;
    CGraphInfo info;
    info.SetItemNames(settings);
    CLogRecords log = TestLog({{0, 50, -1000, 3800}, {10, 50, -1000, 3800}});
    log[0].Item[4] = 2982;
    log[1].Item[4] = 3032;
    log[0].Item[10] = 0x00FF;
    log[1].Item[10] = 0xABCD;
    StatsOptions o;
    o.extended = true;
    o.curveItems = {0, kExtFirstLogItem + 4, kExtFirstLogItem + 10, kExtNoneItem};
    const std::vector<StatsTableRow> rows = StatsTable(ComputeRangeStats(log, WholeLog(2), o), o, &info);
    // The four fixed rows come first, then one row for each curve. Curve 0 is RSOC, which the
    // table already has, and kExtNoneItem draws nothing, so only items 4 and 10 add rows.
    ASSERT_EQ(rows.size(), 6u); // RSOC, Temp, Volt, Current; the RSOC curve and "none" add nothing
    EXPECT_EQ(rows[4], (StatsTableRow{QStringLiteral("AmbientTemp"), QStringLiteral("\u2103"), QStringLiteral("25.0"),
                                      QStringLiteral("30.0"), QStringLiteral("5.0"), QStringLiteral("25.0"),
                                      QStringLiteral("30.0"), QStringLiteral("27.50")}));
    // The curve's name comes from the CGraphInfo that SetItemNames filled from these settings.
    EXPECT_EQ(rows[5].name, QStringLiteral("TotalRuntime(L)"));
    EXPECT_EQ(rows[5].first, QStringLiteral("0x00FF"));
    EXPECT_EQ(rows[5].max, QStringLiteral("0xABCD"));
    // A Hex16 item keeps hex for its values, but its difference is decimal: 0xABCD - 0x00FF =
    // 43981 - 255 = 43726.
    EXPECT_EQ(rows[5].diff, QStringLiteral("43726"));
}

} // namespace
