// accuracy, run as a script would run it, on logs made by simulate-log.

#include "tests/cli/CliRig.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>

namespace {

// A simulated bench run at a 10 s period; `options` are simulate-log's.
QString SimulatedLog(const CCliRig& rig, const QString& name, const QStringList& options) {
    // Runs simulate-log through the rig with a fixed start time, so run times in the expectations
    // are predictable. Extra options follow the fixed ones. A failed simulation is reported, yet
    // the path is still returned.
    const QString path = rig.File(name);
    const CliResult r = rig.Run(
        QStringList{QStringLiteral("simulate-log"), QStringLiteral("--out"), path, QStringLiteral("--period"),
                    QStringLiteral("10"), QStringLiteral("--start"), QStringLiteral("2024/05/06 08:00:00")} +
        options);
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    return path;
}

TEST(CliAccuracy, JsonCsvAndPdfOfASimulatedRun) {
    const CCliRig rig;
    // With --gauge-capacity -10 and --cycles 2, two runs are expected, each about 2910 mAh with a
    // maximum error near 7.2 points.
    const QString log = SimulatedLog(rig, QStringLiteral("run.txt"),
                                     {QStringLiteral("--gauge-capacity"), QStringLiteral("-10"),
                                      QStringLiteral("--cycles"), QStringLiteral("2")});
    const QString csv = rig.File(QStringLiteral("run.csv"));
    const QString pdf = rig.File(QStringLiteral("run.pdf"));
    // The PDF needs no display, whatever platform is named.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    QProcess process;
    process.setProcessEnvironment(env);
    // Started directly rather than through Run so that it gets the changed environment. Finish
    // collects the status and output.
    process.start(QStringLiteral(VOLTARIS_CLI_PATH),
                  {QStringLiteral("--settings"), rig.SettingsPath(), QStringLiteral("accuracy"), log,
                   QStringLiteral("--json"), QStringLiteral("--csv"), csv, QStringLiteral("--report"), pdf});
    const CliResult r = CCliRig::Finish(process);
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    const QJsonObject j = r.OutJson();
    const QJsonArray runs = j[QStringLiteral("runs")].toArray();
    ASSERT_EQ(runs.size(), 2);
    for (const QJsonValue& v : runs) {
        const QJsonObject run = v.toObject();
        EXPECT_TRUE(run[QStringLiteral("complete")].toBool());
        EXPECT_NEAR(run[QStringLiteral("charge_mAh")].toDouble(), 2910, 30);
        EXPECT_NEAR(run[QStringLiteral("max_abs_error")].toDouble(), 7.2, 1.0);
        EXPECT_GT(run[QStringLiteral("empty_early_min")].toDouble(), 5);
        for (const char* key : {"start", "end", "max_error_at_soc", "rms_error", "error_at", "jumps"}) {
            EXPECT_FALSE(run[QString::fromLatin1(key)].isNull()) << key;
        }
    }
    // The first run is expected to begin ten minutes after the log's 08:00:00 start.
    EXPECT_EQ(runs[0].toObject()[QStringLiteral("start")].toString(), QStringLiteral("2024/05/06 08:10:00"));
    EXPECT_GE(j[QStringLiteral("phases")].toArray().size(), 8);
    EXPECT_EQ(j[QStringLiteral("terminate_mV")].toInt(), 3000);

    const QByteArray csvBytes = ReadFile(csv);
    EXPECT_TRUE(csvBytes.startsWith("Run,Date/Time,Passed charge[mAh],Reference[%],RSOC[%],Error[points]"));
    // The CSV uses CRLF line ends. A line starting with run number 2 shows that the second run's
    // records are included.
    EXPECT_TRUE(csvBytes.contains("\r\n2,2024/05/06 ")) << "both runs' records";
    EXPECT_TRUE(ReadFile(pdf).startsWith("%PDF-"));

    // The plot of the first run as a picture, drawn offscreen too.
    const QString png = rig.File(QStringLiteral("run.png"));
    QProcess plot;
    plot.setProcessEnvironment(env);
    plot.start(QStringLiteral(VOLTARIS_CLI_PATH), {QStringLiteral("--settings"), rig.SettingsPath(),
                                                   QStringLiteral("accuracy"), log, QStringLiteral("--plot"), png});
    const CliResult p = CCliRig::Finish(plot);
    ASSERT_EQ(p.status, 0) << p.err.toStdString();
    // Without size options, the plot is expected at 1000 by 400 pixels.
    EXPECT_EQ(QImage(png).size(), QSize(1000, 400));
}

TEST(CliAccuracy, TextAndTheTerminateVoltage) {
    const CCliRig rig;
    // No extra simulate-log options: the default run, which reaches the default 3000 mV terminate
    // voltage.
    const QString log = SimulatedLog(rig, QStringLiteral("run.txt"), {});
    CliResult r = rig.Run({QStringLiteral("accuracy"), log});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("Run 1, 2024/05/06 08:10:00: complete")))
        << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("Terminate voltage: 3000 mV"))) << r.out.toStdString();

    // The bench stopped at 2900 mV: a terminate voltage of 2800 is never reached.
    r = rig.Run({QStringLiteral("accuracy"), log, QStringLiteral("--terminate"), QStringLiteral("2800")});
    // Status 1, with the reason on the last stderr line, yet the run is still printed as
    // incomplete on stdout.
    EXPECT_EQ(r.status, 1);
    const QStringList err = r.ErrLines();
    ASSERT_FALSE(err.isEmpty());
    EXPECT_TRUE(err.last().startsWith(
        QStringLiteral("voltaris-cli: no discharge reaches 2800 mV; the last one ends at ")))
        << err.last().toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("incomplete: did not reach 2800 mV"))) << r.out.toStdString();
}

// Status 2 marks a bad option, and status 1 a file or data that cannot be analysed. Each case is
// recognised by a fragment of its message.
TEST(CliAccuracy, WhatItRefuses) {
    const CCliRig rig;
    // --count 50 gives 50 records at rest; only the last case relies on them.
    const QString log =
        SimulatedLog(rig, QStringLiteral("run.txt"), {QStringLiteral("--count"), QStringLiteral("50")});
    const QString a = QStringLiteral("accuracy");
    const struct {
        QStringList args;
        int status;
        const char* error;
    } cases[] = {
        {{a, log, QStringLiteral("--rsense"), QStringLiteral("0")},
         2,
         "--rsense must be a resistance in milliohms"},
        {{a, log, QStringLiteral("--terminate"), QStringLiteral("3 V")},
         2,
         "--terminate must be 1000 to 5000 mV: 3 V"},
        {{a, log, QStringLiteral("--report"), rig.File(QStringLiteral("r.txt"))},
         2,
         "--report needs a file name ending in .pdf"},
        {{a, rig.File(QStringLiteral("missing.txt"))}, 1, "missing.txt"},
        // 50 records of rest at full: no discharge at all.
        {{a, log}, 1, "the log holds no current: Acurrent is 0 in every record"},
    };
    for (const auto& c : cases) {
        const CliResult r = rig.Run(c.args);
        EXPECT_EQ(r.status, c.status) << c.error;
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.error))) << r.err.toStdString();
    }
}

} // namespace
