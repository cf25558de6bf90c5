// Runs compared from the command line: plot --overlay and accuracy --compare, on logs made by
// simulate-log, as a script would run them.

#include "tests/cli/CliRig.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QSvgRenderer>

namespace {

// A simulated bench run (one cycle) at `period` seconds from `start`; `options` are simulate-log's.
QString SimulatedLog(const CCliRig& rig, const QString& name, const QString& period, const QString& start,
                     const QStringList& options = {}) {
    // The output path is built in the rig's folder and returned even if the run fails. A nonzero
    // status is only reported through EXPECT_EQ, so a failed simulation shows up later, when the
    // command that reads the file cannot open it.
    const QString path = rig.File(name);
    // The fixed options come first and `options` are appended at the end.
    const CliResult r = rig.Run(QStringList{QStringLiteral("simulate-log"), QStringLiteral("--out"), path,
                                            QStringLiteral("--period"), period, QStringLiteral("--start"), start} +
                                options);
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    return path;
}

// Pixels of the lighter blue stored logs are drawn in.
int OverlayBluePixels(const QImage& picture) {
    int n = 0;
    // RGB32 lets every pixel be compared with one qRgb value whatever format the file loaded in;
    // only exact matches count, so blended edge pixels in other shades are left out.
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        for (int x = 0; x < rgb.width(); ++x) {
            n += rgb.pixel(x, y) == qRgb(102, 102, 255) ? 1 : 0;
        }
    }
    return n;
}

} // namespace

// Compares a reference log with a log whose gauge believes the capacity 10 % lower, as JSON and as
// text.
TEST(CliCompare, AccuracyOfSeveralFilesSideBySide) {
    const CCliRig rig;
    const QString a = SimulatedLog(rig, QStringLiteral("a.txt"), QStringLiteral("10"),
                                   QStringLiteral("2024/05/06 08:00:00"));
    // Another period and start, a gauge that believes the cell 10 % smaller.
    const QString b = SimulatedLog(rig, QStringLiteral("b.txt"), QStringLiteral("20"),
                                   QStringLiteral("2024/06/01 13:30:00"),
                                   {QStringLiteral("--gauge-capacity"), QStringLiteral("-10")});
    // The first path is the baseline; the file after --compare is compared against it.
    const CliResult r = rig.Run({QStringLiteral("accuracy"), a, QStringLiteral("--compare"), b, QStringLiteral("--json")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QJsonArray files = r.OutJson()[QStringLiteral("files")].toArray();
    ASSERT_EQ(files.size(), 2);
    const QJsonObject first = files[0].toObject();
    const QJsonObject second = files[1].toObject();
    EXPECT_EQ(first[QStringLiteral("file")].toString(), a);
    EXPECT_EQ(second[QStringLiteral("file")].toString(), b);
    // The baseline has no difference; later entries carry their difference from it.
    EXPECT_TRUE(first[QStringLiteral("difference")].isNull());
    // Each entry holds the file's whole report too.
    EXPECT_EQ(second[QStringLiteral("report")].toObject()[QStringLiteral("runs")].toArray().size(), 1);

    const QJsonObject fa = first[QStringLiteral("first_complete")].toObject();
    const QJsonObject fb = second[QStringLiteral("first_complete")].toObject();
    const QJsonObject d = second[QStringLiteral("difference")].toObject();
    const double qa = fa[QStringLiteral("charge_mAh")].toDouble();
    const double qb = fb[QStringLiteral("charge_mAh")].toDouble();
    // Both runs must deliver about 2910 mAh, within 30.
    EXPECT_NEAR(qa, 2910, 30);
    EXPECT_NEAR(qb, 2910, 30); // the same cell: the gauge's belief does not change what it delivers
    // Each difference is the later file minus the first: qa 2905 and qb 2915 would give 10 mAh and
    // 100 * 10 / 2905, about 0.34 %.
    EXPECT_DOUBLE_EQ(d[QStringLiteral("charge_mAh")].toDouble(), qb - qa);
    EXPECT_DOUBLE_EQ(d[QStringLiteral("charge_percent")].toDouble(), 100 * (qb - qa) / qa);
    const double errorA = fa[QStringLiteral("max_abs_error")].toDouble();
    const double errorB = fb[QStringLiteral("max_abs_error")].toDouble();
    // The mismatch must raise the largest absolute error by more than 3 over the baseline's.
    EXPECT_GT(errorB, errorA + 3); // the capacity mismatch shows
    EXPECT_DOUBLE_EQ(d[QStringLiteral("max_abs_error")].toDouble(), errorB - errorA);
    EXPECT_DOUBLE_EQ(d[QStringLiteral("rms_error")].toDouble(),
                     fb[QStringLiteral("rms_error")].toDouble() - fa[QStringLiteral("rms_error")].toDouble());

    // As text: a header and a row per file.
    const CliResult text = rig.Run({QStringLiteral("accuracy"), a, QStringLiteral("--compare"), b});
    ASSERT_EQ(text.status, 0) << text.err.toStdString();
    const QStringList lines = text.OutLines();
    // A header line, then one row for each file in the order given.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Run"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[2].startsWith(b)) << lines[2].toStdString();
    // The row shows the charge difference with one decimal, so a difference of 10.04 must appear
    // as "10.0".
    EXPECT_TRUE(lines[2].contains(QStringLiteral("%1").arg(qb - qa, 0, 'f', 1))) << lines[2].toStdString();
}

TEST(CliCompare, AFileWithoutACompleteDischargeFailsButIsListed) {
    const CCliRig rig;
    const QString a = SimulatedLog(rig, QStringLiteral("a.txt"), QStringLiteral("10"),
                                   QStringLiteral("2024/05/06 08:00:00"));
    // 200 records: the rest at full and twenty minutes of the discharge.
    const QString cut = SimulatedLog(rig, QStringLiteral("cut.txt"), QStringLiteral("10"),
                                     QStringLiteral("2024/05/07 08:00:00"), {QStringLiteral("--count"), QStringLiteral("200")});
    // The cut log stops after 200 records, before the discharge reaches the voltage the report
    // needs.
    const CliResult r = rig.Run({QStringLiteral("accuracy"), a, QStringLiteral("--compare"), cut, QStringLiteral("--json")});
    // Status 1, yet the JSON still lists both files.
    EXPECT_EQ(r.status, 1);
    const QJsonArray files = r.OutJson()[QStringLiteral("files")].toArray();
    ASSERT_EQ(files.size(), 2);
    // The cut file has no complete discharge, so it has no first_complete and nothing to take a
    // difference from.
    EXPECT_TRUE(files[1].toObject()[QStringLiteral("first_complete")].isNull());
    EXPECT_TRUE(files[1].toObject()[QStringLiteral("difference")].isNull());
    ASSERT_FALSE(r.ErrLines().isEmpty());
    // The last error line names the file and how far its last discharge got.
    EXPECT_TRUE(r.ErrLines().last().endsWith(cut + QStringLiteral(": no discharge reaches 3000 mV; the last one "
                                                                   "ends at 3920 mV")))
        << r.err.toStdString();

    // A file that cannot be read stops the command with its reason.
    const CliResult missing = rig.Run({QStringLiteral("accuracy"), a, QStringLiteral("--compare"), rig.File(QStringLiteral("none.txt"))});
    // An unreadable file also gives status 1, with an error message that names it.
    EXPECT_EQ(missing.status, 1);
    EXPECT_TRUE(missing.err.contains(QStringLiteral("none.txt"))) << missing.err.toStdString();
}

// Draws overlays in each alignment and checks that extra overlay-blue pixels appear.
TEST(CliCompare, PlotDrawsStoredLogsOverTheLogInEveryAlignment) {
    const CCliRig rig;
    const QString a = SimulatedLog(rig, QStringLiteral("a.txt"), QStringLiteral("10"),
                                   QStringLiteral("2024/05/06 08:00:00"));
    const QString b = SimulatedLog(rig, QStringLiteral("b.txt"), QStringLiteral("20"),
                                   QStringLiteral("2024/06/01 13:30:00"), {QStringLiteral("--load"), QStringLiteral("2000")});
    const QString alone = rig.File(QStringLiteral("alone.png"));
    // The count from a plot with no overlays is the baseline, because the plot may use that blue
    // elsewhere.
    ASSERT_EQ(rig.Run({QStringLiteral("plot"), a, QStringLiteral("--out"), alone}).status, 0);
    const int withoutOverlays = OverlayBluePixels(QImage(alone));
    for (const char* align : {"time", "charge", "soc"}) {
        const QString png = rig.File(QStringLiteral("with_%1.png").arg(QLatin1String(align)));
        const CliResult r = rig.Run({QStringLiteral("plot"), a, QStringLiteral("--overlay"), b, QStringLiteral("--align"),
                                     QLatin1String(align), QStringLiteral("--out"), png, QStringLiteral("--width"),
                                     QStringLiteral("600"), QStringLiteral("--height"), QStringLiteral("300")});
        ASSERT_EQ(r.status, 0) << align << ": " << r.err.toStdString();
        // A good overlay prints no warning.
        EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
        const QImage picture(png);
        EXPECT_EQ(picture.size(), QSize(600, 300)) << align;
        // Each alignment must add more than 50 overlay-blue pixels to the baseline count.
        EXPECT_GT(OverlayBluePixels(picture), withoutOverlays + 50) << align;
    }
    const QString svg = rig.File(QStringLiteral("with.svg"));
    // Two overlays in SVG, one of them the main log itself, so a file may be overlaid on itself.
    ASSERT_EQ(rig.Run({QStringLiteral("plot"), a, QStringLiteral("--overlay"), b, QStringLiteral("--overlay"), a,
                       QStringLiteral("--out"), svg})
                  .status,
              0);
    // Only checks that the SVG parses.
    EXPECT_TRUE(QSvgRenderer(svg).isValid());
}

TEST(CliCompare, WrongCombinationsAreUsageErrors) {
    const CCliRig rig;
    // 20 records 60 s apart are enough for argument checks.
    const QString a = SimulatedLog(rig, QStringLiteral("a.txt"), QStringLiteral("60"),
                                   QStringLiteral("2024/05/06 08:00:00"), {QStringLiteral("--count"), QStringLiteral("20")});
    const QString out = rig.File(QStringLiteral("p.png"));
    QStringList nine{QStringLiteral("plot"), a, QStringLiteral("--out"), out};
    // Nine overlays, one more than the limit of 8 the message names.
    for (int i = 0; i < 9; ++i) {
        nine << QStringLiteral("--overlay") << a;
    }
    const struct {
        QStringList args;
        const char* says;
    } cases[] = {
        {nine, "at most 8 --overlay"},
        {{QStringLiteral("plot"), a, QStringLiteral("--out"), out, QStringLiteral("--align"), QStringLiteral("charge")},
         "give at least one --overlay"},
        {{QStringLiteral("plot"), a, QStringLiteral("--out"), out, QStringLiteral("--overlay"), a, QStringLiteral("--align"),
          QStringLiteral("voltage")},
         "--align must be time, charge or soc"},
        {{QStringLiteral("plot"), a, QStringLiteral("--out"), out, QStringLiteral("--overlay"), a, QStringLiteral("--from"),
          QStringLiteral("2024/05/06 08:05:00")},
         "do not combine with --overlay"},
        {{QStringLiteral("accuracy"), a, QStringLiteral("--compare"), a, QStringLiteral("--csv"), rig.File(QStringLiteral("x.csv"))},
         "--csv does not combine with --compare"},
    };
    // Every wrong combination must exit with status 2 and print the expected text.
    for (const auto& c : cases) {
        const CliResult r = rig.Run(c.args);
        EXPECT_EQ(r.status, 2) << c.says;
        EXPECT_TRUE(r.err.contains(QLatin1String(c.says))) << r.err.toStdString();
    }
    // None of the refused plot commands wrote the picture.
    EXPECT_FALSE(QFile::exists(out));
}
