// stats, plot and convert's time range, run as a script would run them.

#include "tests/cli/CliRig.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcessEnvironment>

namespace {

// A discharge at a 10 s period, -100 mA on the 10 mOhm default (Acurrent -1000 uV), with a Standby
// row and a pause of an hour after 00:00:30.
QByteArray DischargeLog() {
    // Acurrent is in microvolts across the sense resistor: -1000 uV on 10 mOhm is -100 mA, and
    // -2000 uV is -200 mA. The Standby row has no RSOC number, and the hour from 00:00:30 to
    // 01:00:30 is the gap.
    return "<<Information>> Detect IC : QX81A    Period of measure : 10s    I2C clock frequency : 100kHz    "
           "GUI : Version 1.0.0.0\r\n"
           "<<Title>> Date/Time,RSOC[%],Temp[C],Volt[mV],ITE[(x10)%],Temp2[C],Acurrent[uV],MaxCellVolt[mV],"
           "MinCellVolt[mV],MinDcurrent[uV]\r\n"
           "2024/03/05 00:00:00,90,25.0,4000,900,25.0,-1000,4000,4000,-1000\r\n"
           "2024/03/05 00:00:10,89,25.0,3990,890,25.0,-1000,3990,3990,-1000\r\n"
           "2024/03/05 00:00:20,Standby,25.0,3980,880,25.0,-2000,3980,3980,-1000\r\n"
           "2024/03/05 00:00:30,87,25.0,3970,870,25.0,-2000,3970,3970,-1000\r\n"
           "2024/03/05 01:00:30,80,26.0,3800,800,26.0,-2000,3800,3800,-1000\r\n"
           "2024/03/05 01:00:40,79,26.0,3790,790,26.0,-2000,3790,3790,-1000\r\n";
}

TEST(CliStats, JsonOfTheWholeLogAndOfARange) {
    const CCliRig rig;
    const QString log = rig.File(QStringLiteral("run.txt"));
    WriteFile(log, DischargeLog());

    CliResult r = rig.Run({QStringLiteral("stats"), log, QStringLiteral("--json")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    QJsonObject j = r.OutJson();
    // Six records, the Standby one included. The duration is 3640 s from 00:00:00 to 01:00:40, and
    // the one-hour jump counts as one gap.
    EXPECT_EQ(j[QStringLiteral("records")].toInteger(), 6);
    EXPECT_EQ(j[QStringLiteral("standby_records")].toInteger(), 1);
    EXPECT_EQ(j[QStringLiteral("first_time")].toString(), QStringLiteral("2024/03/05 00:00:00"));
    EXPECT_EQ(j[QStringLiteral("last_time")].toString(), QStringLiteral("2024/03/05 01:00:40"));
    EXPECT_EQ(j[QStringLiteral("duration_s")].toInteger(), 3640);
    EXPECT_EQ(j[QStringLiteral("gaps")].toInteger(), 1);
    // Steps: -100, -100, -200 mA for 10 s each, the gap, then -200 mA for 10 s.
    EXPECT_DOUBLE_EQ(j[QStringLiteral("charge_mAh")].toDouble(), -6000.0 / 3600);
    // The mean is over the four 10 s steps: (-100 - 100 - 200 - 200) / 4 = -150 mA. The gap adds
    // neither time nor charge.
    EXPECT_DOUBLE_EQ(j[QStringLiteral("mean_current_mA")].toDouble(), -150.0);
    // Each step uses the voltage and current of its first record, so the 00:00:30 record before
    // the gap is left out. For example, 4000 * -1000 / 3.6e6 is about -1.11 mWh.
    EXPECT_DOUBLE_EQ(j[QStringLiteral("energy_mWh")].toDouble(),
                     (4000.0 * -1000 + 3990.0 * -1000 + 3980.0 * -2000 + 3800.0 * -2000) / 3.6e6);
    const QJsonObject rsoc = j[QStringLiteral("rsoc")].toObject();
    EXPECT_EQ(rsoc[QStringLiteral("first")].toDouble(), 90.0);
    EXPECT_EQ(rsoc[QStringLiteral("last")].toDouble(), 79.0);
    EXPECT_EQ(rsoc[QStringLiteral("min")].toDouble(), 79.0);
    // The RSOC mean covers only the five numeric rows; Standby is skipped.
    EXPECT_DOUBLE_EQ(rsoc[QStringLiteral("mean")].toDouble(), (90.0 + 89 + 87 + 80 + 79) / 5);
    EXPECT_EQ(j[QStringLiteral("temp")].toObject()[QStringLiteral("max")].toDouble(), 26.0);
    EXPECT_EQ(j[QStringLiteral("volt")].toObject()[QStringLiteral("first")].toDouble(), 4000.0);

    // A range, and the sense resistor from the settings file's own section, then from the option.
    WriteFile(rig.SettingsPath(), ReadFile(rig.SettingsPath()) + "[Analysis]\r\nSenseResistor=5\r\n");
    // 00:00:05 excludes the first record and 00:00:30 is included, leaving three. The --to=VALUE
    // form works like the separate form. Two steps fall inside the range: -200 mA from 00:00:10
    // and -400 mA from 00:00:20.
    r = rig.Run({QStringLiteral("stats"), log, QStringLiteral("--json"), QStringLiteral("--from"),
                 QStringLiteral("2024/03/05 00:00:05"), QStringLiteral("--to=2024/03/05 00:00:30")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    j = r.OutJson();
    EXPECT_EQ(j[QStringLiteral("records")].toInteger(), 3);
    EXPECT_DOUBLE_EQ(j[QStringLiteral("charge_mAh")].toDouble(), (-200.0 - 400.0) * 10 / 3600);
    EXPECT_EQ(j[QStringLiteral("sense_resistor_mOhm")].toDouble(), 5.0);
    // --rsense 2.5 overrides the settings' 5 mOhm, so -1000 uV becomes -400 mA. Up to 00:00:10
    // there is one 10 s step.
    r = rig.Run({QStringLiteral("stats"), log, QStringLiteral("--json"), QStringLiteral("--rsense"),
                 QStringLiteral("2.5"), QStringLiteral("--to"), QStringLiteral("2024/03/05 00:00:10")});
    j = r.OutJson();
    EXPECT_DOUBLE_EQ(j[QStringLiteral("charge_mAh")].toDouble(), -400.0 * 10 / 3600);
}

TEST(CliStats, TextOutputAndWhatGoesWrong) {
    const CCliRig rig;
    const QString log = rig.File(QStringLiteral("run.txt"));
    WriteFile(log, DischargeLog());
    CliResult r = rig.Run({QStringLiteral("stats"), log});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // The text form rounds -6000 / 3600 to -1.67 mAh and splits it into discharged and charged
    // parts.
    EXPECT_TRUE(r.out.startsWith(QStringLiteral("From:           2024/03/05 00:00:00 (record 1)\n")))
        << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("Passed charge:  -1.67 mAh (discharged 1.67 mAh, charged 0.00 mAh)\n")))
        << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("\nRSOC      %            90        79")))
        << r.out.toStdString();

    // Nothing between the bounds: the figures of no records, and a warning.
    r = rig.Run({QStringLiteral("stats"), log, QStringLiteral("--from"), QStringLiteral("2025/01/01 00:00:00")});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, QStringLiteral("Records: 0 (no records in the range)\n"));
    EXPECT_EQ(r.err, QStringLiteral("voltaris-cli: warning: no records between 2025/01/01 00:00:00 and the end\n"));

    // A damaged sense resistor in the settings: the other figures, the current ones left out, a warning.
    WriteFile(rig.SettingsPath(), "[Analysis]\r\nSenseResistor=0\r\n");
    r = rig.Run({QStringLiteral("stats"), log, QStringLiteral("--json")});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.OutJson()[QStringLiteral("charge_mAh")].isNull());
    EXPECT_TRUE(r.err.contains(QStringLiteral("The sense resistor must be above 0"))) << r.err.toStdString();

    // The same bad resistor as an option is a usage error with status 2. Times must match the
    // log's format and be real dates, so February 30 is refused.
    const struct {
        QStringList args;
        const char* reason;
    } usage[] = {
        {{QStringLiteral("--rsense"), QStringLiteral("0")}, "--rsense must be a resistance in milliohms above 0"},
        {{QStringLiteral("--rsense"), QStringLiteral("ten")}, "--rsense must be a resistance"},
        {{QStringLiteral("--from"), QStringLiteral("2024-03-05")}, "--from must be a time as in the log"},
        {{QStringLiteral("--to"), QStringLiteral("2024/02/30 00:00:00")}, "--to must be a time as in the log"},
    };
    for (const auto& u : usage) {
        r = rig.Run(QStringList{QStringLiteral("stats"), log} + u.args);
        EXPECT_EQ(r.status, 2) << u.reason;
        EXPECT_TRUE(r.err.startsWith(QStringLiteral("voltaris-cli: ") + QString::fromUtf8(u.reason)))
            << r.err.toStdString();
    }
    // A missing log is status 1, and the message names the file.
    r = rig.Run({QStringLiteral("stats"), rig.File(QStringLiteral("missing.txt"))});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("missing.txt"))) << r.err.toStdString();
}

TEST(CliConvert, FromAndToCutARange) {
    const CCliRig rig;
    const QString log = rig.File(QStringLiteral("run.txt"));
    WriteFile(log, DischargeLog());
    const QString out = rig.File(QStringLiteral("cut.txt"));
    // The range 00:00:10 to 01:00:30 keeps four records. Splitting on '\n' yields the information
    // line, the title, four records and the empty piece after the last line end.
    CliResult r = rig.Run({QStringLiteral("convert"), log, QStringLiteral("--out"), out, QStringLiteral("--normal"),
                           QStringLiteral("--from"), QStringLiteral("2024/03/05 00:00:10"), QStringLiteral("--to"),
                           QStringLiteral("2024/03/05 01:00:30")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QList<QByteArray> in = DischargeLog().split('\n');
    const QList<QByteArray> cut = ReadFile(out).split('\n');
    ASSERT_EQ(cut.size(), 2 + 4 + 1);
    // The information line, cut[0], is not compared.
    EXPECT_EQ(cut[1], in[1]); // the title line
    // The same lines as in the input, byte for byte; "Standby" is written back as its stored number.
    EXPECT_EQ(cut[2], in[3]);
    EXPECT_EQ(cut[3], QByteArray(in[4]).replace("Standby", "4294967295"));
    EXPECT_EQ(cut[4], in[5]);
    EXPECT_EQ(cut[5], in[6]);
    const QString csv = rig.File(QStringLiteral("cut.csv"));
    // With only --to, the records at 00:00:00 and 00:00:10 remain. The CSV's Time column holds the
    // time of day without the date.
    r = rig.Run({QStringLiteral("convert"), log, QStringLiteral("--out"), csv, QStringLiteral("--csv"),
                 QStringLiteral("Time,RSOC"), QStringLiteral("--to"), QStringLiteral("2024/03/05 00:00:10")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(ReadFile(csv), QByteArray("Time,RSOC\r\n00:00:00,90\r\n00:00:10,89\r\n"));
}

TEST(CliPlot, DrawsPicturesWithoutADisplay) {
    const CCliRig rig;
    const QString log = rig.File(QStringLiteral("run.txt"));
    WriteFile(log, DischargeLog());
    // No display at all, and a platform named that would need one: the command draws offscreen anyway.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    auto plot = [&](const QStringList& args) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(QFileInfo(rig.SettingsPath()).path());
        p.start(QStringLiteral(VOLTARIS_CLI_PATH),
                QStringList{QStringLiteral("--settings"), rig.SettingsPath(), QStringLiteral("plot"), log} + args);
        return CCliRig::Finish(p);
    };

    const QString png = rig.File(QStringLiteral("run.png"));
    CliResult r = plot({QStringLiteral("--out"), png, QStringLiteral("--width"), QStringLiteral("600"),
                        QStringLiteral("--height"), QStringLiteral("300")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    QImage image(png);
    ASSERT_EQ(image.size(), QSize(600, 300));
    // Counts pixels exactly equal to a colour. More than 100 blue and 100 magenta pixels show that
    // both curves were drawn.
    auto count = [](const QImage& im, QRgb color) {
        int n = 0;
        for (int y = 0; y < im.height(); ++y) {
            for (int x = 0; x < im.width(); ++x) {
                n += im.pixel(x, y) == color ? 1 : 0;
            }
        }
        return n;
    };
    EXPECT_GT(count(image, qRgb(0, 0, 255)), 100);   // graph 1, RSOC
    EXPECT_GT(count(image, qRgb(255, 0, 255)), 100); // graph 2, Temp
    EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 0));     // the frame

    const QString twice = rig.File(QStringLiteral("run2x.png"));
    // --scale=2 doubles both sides of the 600 by 300 picture, and --graph2 none removes the
    // magenta curve entirely.
    r = plot({QStringLiteral("--out"), twice, QStringLiteral("--width=600"), QStringLiteral("--height=300"),
              QStringLiteral("--scale=2"), QStringLiteral("--graph2"), QStringLiteral("none")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    image = QImage(twice);
    EXPECT_EQ(image.size(), QSize(1200, 600));
    EXPECT_EQ(count(image, qRgb(255, 0, 255)), 0);

    const QString svg = rig.File(QStringLiteral("run.svg"));
    // The .svg extension selects SVG output, and graph 1's title appears in it as text.
    r = plot({QStringLiteral("--out"), svg, QStringLiteral("--graph1"), QStringLiteral("volt"),
              QStringLiteral("--range1"), QStringLiteral("3700,4100")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QByteArray svgText = ReadFile(svg);
    EXPECT_TRUE(svgText.contains("<svg")) << svgText.left(200).toStdString();
    EXPECT_TRUE(svgText.contains(">Volt<")) << "the title of graph 1";

    // Each refusal is status 2. "none" is accepted for graph 2 but not for graph 1. A width of 50
    // is below the 120 minimum, and 10000 by 10000 passes each bound yet is refused as a whole.
    const struct {
        QStringList args;
        const char* reason;
    } usage[] = {
        {{QStringLiteral("--out"), QStringLiteral("x.jpg")}, "plot needs --out FILE.png or --out FILE.svg"},
        {{QStringLiteral("--out=x.png"), QStringLiteral("--width=50")}, "--width must be 120 to 10000 pixels: 50"},
        {{QStringLiteral("--out=x.png"), QStringLiteral("--scale=3")}, "--scale must be 1 or 2: 3"},
        {{QStringLiteral("--out=x.png"), QStringLiteral("--graph1=none")}, "--graph1: no graph item \"none\""},
        {{QStringLiteral("--out=x.png"), QStringLiteral("--graph2=Bogus")}, "--graph2: no graph item \"Bogus\""},
        {{QStringLiteral("--out=x.png"), QStringLiteral("--range1=5,5")}, "--range1 must be MIN,MAX with MIN below MAX"},
        {{QStringLiteral("--out=x.png"), QStringLiteral("--width=10000"), QStringLiteral("--height=10000")},
         "the picture would be too large"},
    };
    for (const auto& u : usage) {
        r = plot(u.args);
        EXPECT_EQ(r.status, 2) << u.reason << " " << r.err.toStdString();
        EXPECT_TRUE(r.err.startsWith(QStringLiteral("voltaris-cli: ") + QString::fromUtf8(u.reason)))
            << r.err.toStdString();
    }
    // None of the refused runs creates its output file.
    EXPECT_FALSE(QFile::exists(rig.File(QStringLiteral("x.png"))));

    // A folder that cannot be written: the reason names the file.
    r = plot({QStringLiteral("--out"), QStringLiteral("/proc/voltaris-plot.png")});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("voltaris-plot.png"))) << r.err.toStdString();
}

} // namespace
