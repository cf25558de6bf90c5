/*
 * Checks the simulate-log command from end to end. Each test runs the program through a CCliRig,
 * then reads the written log back with the application's own loader and info-line reader, so
 * stamps, model, period and record values are checked as stored rather than as printed. Load and
 * StampOf are helpers shared by the tests. The last test passes bad options and checks that none
 * of them leaves the output file behind.
 */
#include "log/LogFileLoader.h"
#include "log/LogInfoLine.h"
#include "tests/cli/CliRig.h"

#include <QDateTime>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// Reads every record of a log into memory. An open failure or a read error fails the test through
// EXPECT rather than ASSERT, so the caller still gets whatever records came. The extended flag is
// set only when a pointer is given.
CLogRecords Load(const QString& path, bool* extended = nullptr) {
    CLogFileLoader loader;
    CLogRecords records;
    EXPECT_TRUE(loader.Open(path).ok) << path.toStdString();
    const LogLoadResult r = loader.Load(records, 0, true);
    EXPECT_FALSE(r.readError);
    if (extended) {
        *extended = r.extendedFile;
    }
    return records;
}

// The record's date fields become a UTC time, so comparisons do not depend on the local zone or
// daylight saving. Adding 3600 s to 23:00:00 then lands on the next day as plain arithmetic.
QDateTime StampOf(const LOGDATA& r) {
    return QDateTime(QDate(r.Year, r.Month, r.Day), QTime(r.Hour, r.Minute, r.Second), Qt::UTC);
}

// A full discharge at a 1 s period, made in a moment: one record per second of the run, stamped as a
// real run started at --start would be, through a midnight; rest at full, a discharge to the cut-off,
// rest, charge to full, rest.
TEST(CliSimulateLog, ABenchRunStampedInSimulatedTime) {
    const CCliRig rig;
    const QString out = rig.File(QStringLiteral("run.txt"));
    // The --start of 23:00 makes the run cross midnight one hour in; --rest 5m sets the length of
    // each of the three rests.
    const CliResult r =
        rig.Run({QStringLiteral("simulate-log"), QStringLiteral("--out"), out, QStringLiteral("--period"),
                 QStringLiteral("1"), QStringLiteral("--start"), QStringLiteral("2024/05/06 23:00:00"),
                 QStringLiteral("--rest"), QStringLiteral("5m")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty() && r.err.isEmpty());

    // The model and the period are read from the info line, apart from the records; QX81A is the
    // model expected when no --model is given.
    const std::optional<LogInfo> info = ReadLogInfo(out);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->modelName, QStringLiteral("QX81A"));
    EXPECT_EQ(info->receiveInterval, 1);
    const CLogRecords records = Load(out);
    // Some 2 h of discharge, 2.5 h of charge and three rests of 5 min.
    ASSERT_GT(records.size(), 4.5 * 3600);
    ASSERT_LT(records.size(), 5.0 * 3600);
    const QDateTime start(QDate(2024, 5, 6), QTime(23, 0, 0), Qt::UTC);
    for (size_t i = 0; i < records.size(); ++i) {
        // Record i must be exactly i seconds after the start; record 3600, for example, must read
        // 2024/05/07 00:00:00.
        ASSERT_EQ(StampOf(records[i]), start.addSecs(static_cast<qint64>(i))) << i;
    }
    EXPECT_EQ(records[0].Rsoc, 100u);
    EXPECT_EQ(records[0].Acurrent, 0);
    // Index 300 is the first second after the 300 s rest at full, so the load must already be on;
    // a discharge reads as negative current.
    EXPECT_LT(records[300].Acurrent, -14000) << "the discharge starts after 5 min at full";
    // The lowest voltage over the whole run must reach the cut-off region (at most 2900) without
    // falling far past it (above 2850).
    uint16_t lowest = 65535;
    for (size_t i = 0; i < records.size(); ++i) {
        lowest = std::min(lowest, records[i].Volt);
    }
    EXPECT_LE(lowest, 2900);
    EXPECT_GT(lowest, 2850);
    // The run ends after the charge and the final rest, so it must finish full again.
    EXPECT_EQ(records.back().Rsoc, 100u);

    // The same options give the same file.
    const QString again = rig.File(QStringLiteral("again.txt"));
    ASSERT_EQ(rig.Run({QStringLiteral("simulate-log"), QStringLiteral("--out"), again,
                       QStringLiteral("--period"), QStringLiteral("1"), QStringLiteral("--start"),
                       QStringLiteral("2024/05/06 23:00:00"), QStringLiteral("--rest"), QStringLiteral("5m")})
                  .status,
              0);
    // The second run must be byte-identical to the first, so the simulation has to be
    // deterministic for the same options.
    EXPECT_EQ(ReadFile(again), ReadFile(out));
}

TEST(CliSimulateLog, CountPeriodModelAndExtendedMode) {
    const CCliRig rig;
    const QString out = rig.File(QStringLiteral("run.txt"));
    // --count fixes the number of records whatever the cycle, --rest 0 drops the rests,
    // --gauge-offset shifts the reported charge, and the model name is accepted in lower case.
    const CliResult r = rig.Run(
        {QStringLiteral("simulate-log"), QStringLiteral("--out"), out, QStringLiteral("--count"),
         QStringLiteral("2000"), QStringLiteral("--period"), QStringLiteral("30"),
         QStringLiteral("--extended"), QStringLiteral("--model"), QStringLiteral("qx81c"),
         QStringLiteral("--rest"), QStringLiteral("0"), QStringLiteral("--start"),
         QStringLiteral("2024/01/01 00:00:00"), QStringLiteral("--gauge-offset"), QStringLiteral("-5")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const std::optional<LogInfo> info = ReadLogInfo(out);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->modelName, QStringLiteral("QX81C"));
    EXPECT_EQ(info->receiveInterval, 30);
    bool extended = false;
    const CLogRecords records = Load(out, &extended);
    EXPECT_TRUE(extended);
    ASSERT_EQ(records.size(), 2000u);
    // 2000 records 30 s apart: the last minus the first is 1999 × 30 = 59970 s.
    EXPECT_EQ(StampOf(records[1999]).toSecsSinceEpoch() - StampOf(records[0]).toSecsSinceEpoch(), 1999 * 30);
    EXPECT_EQ(records[0].Rsoc, 95u) << "the offset reads at full too";
    // 2000 x 30 s is more than one cycle of some 4.5 h: the run went on to charge and discharge again.
    int discharges = 0;
    for (size_t i = 1; i < records.size(); ++i) {
        // Counts each step from non-negative to negative current, that is, each start of a
        // discharge. 2000 × 30 s is about 16.7 h, and with no rests a cycle takes about 4.5 h, so
        // at least three starts fit.
        discharges += records[i].Acurrent < 0 && records[i - 1].Acurrent >= 0;
    }
    EXPECT_GE(discharges, 3);
}

// Each case is one bad command line. A bad option gives status 2; an output path in a missing
// folder gives status 1.
TEST(CliSimulateLog, WrongOptionsAreRefusedAndWriteNothing) {
    const CCliRig rig;
    const QString out = rig.File(QStringLiteral("run.txt"));
    const QString o = QStringLiteral("--out");
    // The expected text only has to appear somewhere in stderr, so the last case checks just the
    // start, "Cannot create".
    const struct {
        QStringList args;
        const char* error;
        int status;
    } cases[] = {
        {{}, "simulate-log needs --out FILE", 2},
        {{o, out, QStringLiteral("--count"), QStringLiteral("5"), QStringLiteral("--cycles"),
          QStringLiteral("2")},
         "--count and --cycles exclude each other",
         2},
        {{o, out, QStringLiteral("--count"), QStringLiteral("0")}, "--count must be 1 to 100000000: 0", 2},
        {{o, out, QStringLiteral("--load"), QStringLiteral("0")},
         "--load must be a discharge current of 1 to 3200 mA: 0",
         2},
        {{o, out, QStringLiteral("--gauge-capacity"), QStringLiteral("ten")},
         "--gauge-capacity must be a capacity error of -50 to 100 %: ten",
         2},
        {{o, out, QStringLiteral("--gauge-jump"), QStringLiteral("30")},
         "--gauge-jump must be SOC:POINTS[,SOC:POINTS...] with SOC 0 to 100 and POINTS -100 to 100: 30",
         2},
        {{o, out, QStringLiteral("--start"), QStringLiteral("2024/02/30 00:00:00")},
         "--start must be \"YYYY/MM/DD HH:MM:SS\": 2024/02/30 00:00:00",
         2},
        {{o, out, QStringLiteral("--period"), QStringLiteral("0")},
         "--period must be 1 to 300 seconds: 0",
         2},
        {{o, out, QStringLiteral("--model"), QStringLiteral("QX99")},
         "--model must be QX81A, QX81B, QX81C or UNKNOWN: QX99",
         2},
        {{o, rig.File(QStringLiteral("missing/run.txt")), QStringLiteral("--count"), QStringLiteral("5")},
         "Cannot create",
         1},
    };
    for (const auto& c : cases) {
        const CliResult r = rig.Run(QStringList{QStringLiteral("simulate-log")} + c.args);
        EXPECT_EQ(r.status, c.status) << c.error;
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.error))) << r.err.toStdString();
        // Every case uses the same out path and none may create it, so a file left by one case
        // would fail every later check; the last case writes elsewhere and must not touch it
        // either.
        EXPECT_FALSE(QFileInfo::exists(out)) << c.error;
    }
}

} // namespace
