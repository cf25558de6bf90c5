// The accuracy report's pictures: the plot of a run drawn by the graph's renderer, and the PDF.

#include "analysis/AccuracyPlot.h"
#include "analysis/Accuracy.h"
#include "analysis/AccuracyPdf.h"
#include "tests/analysis/AnalysisTestData.h"
#include "tests/support/TestPaths.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// A discharge of 100 mAh at a steady 1 A from full to the terminate voltage, one record a minute; the
// gauge reads 10 points low from the middle on.
CLogRecords LinearRun() {
    CLogRecords log;
    for (int i = 0; i <= 6; ++i) {
        const int exact = 100 - i * 100 / 6; // 100, 84, 67, 50, 34, 17, 0
        const auto rsoc = static_cast<uint32_t>(std::max(0, i >= 3 ? exact - 10 : exact));
        const auto volt = static_cast<uint16_t>(i == 6 ? 2990 : 3900 - i * 100);
        log.push_back(TestRecord({i * 60, rsoc, -10000, volt}, i));
    }
    return log;
}

QImage Picture(const CAccuracyPlot& plot) {
    QImage image(plot.Size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    plot.Paint(p);
    p.end();
    return image;
}

// How many pixels of a colour a column of the plot holds within the rows y0..y1.
int CountInColumn(const QImage& image, int x, int y0, int y1, QRgb colour) {
    int n = 0;
    for (int y = std::max(0, y0); y <= std::min(image.height() - 1, y1); ++y) {
        n += image.pixel(x, y) == colour ? 1 : 0;
    }
    return n;
}

TEST(AccuracyPlot, CurvesLieWhereTheirValuesAre) {
    const AccuracyReport report = AnalyseAccuracy(LinearRun(), AccuracyOptions{});
    ASSERT_EQ(report.AnalysedRuns(), 1u);
    CAccuracyPlot plot;
    plot.Build(report.runs[0], 700, 300);
    ASSERT_EQ(plot.Size(), QSize(700, 300));
    EXPECT_EQ(plot.ErrorScalePoints(), 10);
    const QImage image = Picture(plot);
    const GraphLayout& l = plot.Layout();
    const int left = l.m_rcPlot.left, right = l.m_rcPlot.right;
    const int top = l.m_rcPlot.top + 15, bottom = l.m_rcPlot.bottom - 15; // the upper and lower grid lines
    auto xAt = [&](double share) { return static_cast<int>(left + share * (right - left)); };
    auto yAt = [&](double fraction) { return static_cast<int>(bottom - fraction * (bottom - top)); };
    const QRgb blue = qRgb(0, 0, 255), magenta = qRgb(255, 0, 255);
    // A quarter of the way: RSOC (75 %) three quarters up in blue, the error (+0.5) by the middle line.
    EXPECT_GT(CountInColumn(image, xAt(0.25), yAt(0.75) - 3, yAt(0.75) + 3, blue), 0);
    EXPECT_GT(CountInColumn(image, xAt(0.25), yAt(0.5) - 9, yAt(0.5) + 2, magenta), 0);
    // Three quarters of the way: RSOC some 10 points under the reference's 25 %, the error at -9.5,
    // near the bottom of its scale.
    EXPECT_GT(CountInColumn(image, xAt(0.75), yAt(0.15) - 3, yAt(0.15) + 3, blue), 0);
    EXPECT_EQ(CountInColumn(image, xAt(0.75), yAt(0.25) + 4, yAt(0.15) - 4, blue), 0);
    EXPECT_GT(CountInColumn(image, xAt(0.75), bottom - 9, bottom + 2, magenta), 0);
    EXPECT_EQ(CountInColumn(image, xAt(0.75), top, yAt(0.5) - 4, magenta), 0);
    // One legend entry for each curve there is: no ITE in this log.
    std::vector<QString> names;
    for (const GraphExtraCurve& c : plot.Curves()) {
        if (!c.name.isEmpty()) {
            names.push_back(c.name);
        }
    }
    EXPECT_EQ(names, (std::vector<QString>{QStringLiteral("reference"), QStringLiteral("RSOC"),
                                           QStringLiteral("RSOC error")}));
}

// However long the run, the curves keep at most two points per pixel column.
TEST(AccuracyPlot, ALongRunDrawsOnePairOfPointsPerColumn) {
    CLogRecords log;
    for (int i = 0; i < 200000; ++i) {
        log.push_back(TestRecord({i, static_cast<uint32_t>(100 - i / 2000), -10000,
                                  static_cast<uint16_t>(i == 199999 ? 2990 : 3700)},
                                 i));
    }
    const AccuracyReport report = AnalyseAccuracy(log, AccuracyOptions{});
    ASSERT_EQ(report.AnalysedRuns(), 1u) << NoAnalysedRunText(report, AccuracyOptions{}).toStdString();
    CAccuracyPlot plot;
    plot.Build(report.runs[0], 500, 200);
    for (const GraphExtraCurve& c : plot.Curves()) {
        EXPECT_LE(c.points.size(), 2u * 500) << c.name.toStdString();
    }
}

TEST(AccuracyPdf, WritesAReportAndRefusesAPathItCannotWrite) {
    const CTestDir dir;
    const QString path = dir.File(QStringLiteral("report.pdf"));
    const AccuracyOptions o;
    const AccuracyReport report = AnalyseAccuracy(LinearRun(), o);
    const AccuracyDocumentInfo info{QStringLiteral("run.txt"), QStringLiteral("QX81A"),
                                    QStringLiteral("60 s"), QStringLiteral("2024/03/05 12:00:00")};
    ASSERT_TRUE(WriteAccuracyPdf(path, report, o, info).ok);
    const QByteArray pdf = ReadFile(path);
    EXPECT_TRUE(pdf.startsWith("%PDF-"));
    EXPECT_TRUE(pdf.trimmed().endsWith("%%EOF"));
    EXPECT_EQ(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") + pdf.count("/Type /Page "), 1);

    WriteFile(path, "older report");
    const QString missing = dir.File(QStringLiteral("no/such/folder/report.pdf"));
    const LogFileResult failed = WriteAccuracyPdf(missing, report, o, info);
    EXPECT_FALSE(failed.ok);
    EXPECT_TRUE(failed.error.contains(QStringLiteral("report.pdf")));
    EXPECT_EQ(ReadFile(path), "older report");
}

} // namespace
