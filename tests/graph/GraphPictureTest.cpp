// Pictures of the graph compared pixel for pixel with reference images in tests/graph/reference/.
//
// The references are made on purpose, never by a failing run: after a deliberate change of the
// drawing, run
//     VOLTARIS_UPDATE_REFERENCE_IMAGES=1 build/dev/tests/graph/test_graph_picture
// look at the new PNGs, and commit them. A mismatch writes the picture drawn to the test's working
// folder as <name>.actual.png. Text is drawn with "IPAPGothic" (Debian fonts-ipafont-gothic); the
// test fails when that face is missing instead of comparing against another font.

#include "graph/GraphController.h"
#include "graph/GraphImageFile.h"
#include "graph/GraphRangePlot.h"
#include "graph/GraphRenderer.h"

#include "tests/graph/GraphTestData.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/ReferenceImage.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>


namespace {

// A discharge: RSOC falls from 100, the temperature swings between 25 and 40 degrees C, one sample
// has no RSOC ("Standby") and is drawn at 0.
void FillPictureLog(CLogRecords& log, int n) {
    for (int i = 0; i < n; ++i) {
        LOGDATA r = GraphTestRecord(i);
        r.Rsoc = static_cast<uint32_t>(100 - i * 2 / 5);
        const int phase = i % 60;
        r.Temp = 25.0 + (phase < 30 ? phase : 60 - phase) * 0.5;
        r.Item[4] = static_cast<uint32_t>(2732 + 250 + (phase < 30 ? phase : 60 - phase) * 5); // 25 to 40 C
        r.Item[5] = static_cast<uint32_t>(i * 900 % 65536);
        if (i == 150) {
            r.Rsoc = 0xFFFFFFFFu;
        }
        log.push_back(r);
    }
}

struct PictureWindow {
    CIniSetting settings;
    CGraphInfo info;
    CLogRecords log;
    CGraphController graph;

    PictureWindow(bool extended, int width, int height, double f) : graph(info, log, extended) {
        settings.LogItem[5].ItemMode = kModeHex16;
        info.SetItemNames(settings);
        graph.SetScale(f, f);
        graph.SetControlSize(width, height);
        graph.LayoutGraph();
    }
};

void ExpectMatchesReference(const QImage& actual, const QString& name) {
    ExpectMatchesReferenceImage(actual, QStringLiteral("graph/reference"), name);
}

TEST(GraphPicture, FontIsPinned) {
    for (const double f : {1.0, 1.5}) {
        const QFont font = MakeGraphFont(f);
        EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("IPAPGothic")) << "install fonts-ipafont-gothic";
        EXPECT_EQ(font.pixelSize(), static_cast<int>(10 * f));
        EXPECT_EQ(font.weight(), QFont::Normal);
    }
}

// The main window's graph control at 96 and at 144 pixels per inch: RSOC and Temp, scrolled back
// by 10 records, the cursor 30 samples left of the right edge.
TEST(GraphPicture, NormalModeAtBothScales) {
    const struct {
        const char* name;
        int width, height;
        double f;
    } cases[] = {{"normal_f100", 548, 222, 1.0}, {"normal_f150", 822, 333, 1.5}};
    for (const auto& c : cases) {
        PictureWindow w(false, c.width, c.height, c.f);
        FillPictureLog(w.log, 180);
        w.graph.OnLogLoaded(180);
        w.graph.OnScroll(ScrollEvent::ThumbTrack, 70); // 10 back
        ASSERT_TRUE(w.graph.UpdateCursorReadout(40));
        ExpectMatchesReference(w.graph.DrawGraph(), QString::fromLatin1(c.name));
    }
}

// Extended mode: a Temp-mode log item on its raw 0.1 K range and a Hex16 log item on 0 to 65535.
TEST(GraphPicture, ExtendedModeLogItems) {
    PictureWindow w(true, 548, 222, 1.0);
    FillPictureLog(w.log, 180);
    w.info.m_nExtItem = {7, 8};
    w.info.m_extRange[7] = {2932, 3232}; // 20.0 to 50.0 C
    w.info.m_extRange[8] = {0, 65535};
    w.graph.ApplySettings();
    w.graph.OnLogLoaded(180);
    ExpectMatchesReference(w.graph.DrawGraph(), QStringLiteral("extended_f100"));
}

// Long item names stay inside their title rectangles: the title band between the two titles
// (graph 1's ends 100 pixels right of the left axis, graph 2's starts 100 pixels left of the right
// one) stays white.
TEST(GraphPicture, LongTitlesStayInTheirRectangles) {
    PictureWindow w(true, 548, 222, 1.0);
    w.settings.LogItem[0].ItemName = QString(60, QLatin1Char('W'));
    w.settings.LogItem[1].ItemName = QString(60, QLatin1Char('M'));
    w.info.SetItemNames(w.settings);
    w.info.m_nExtItem = {3, 4};
    w.graph.ApplySettings();
    const QImage& drawn = w.graph.DrawGraph();
    const GraphRect plot = w.graph.Layout().m_rcPlot;
    int inked = 0;
    for (int y = 1; y < 15; ++y) {
        for (int x = plot.left + 101; x < plot.right - 102; ++x) {
            inked += drawn.pixel(x, y) != qRgb(255, 255, 255) ? 1 : 0;
        }
    }
    EXPECT_EQ(inked, 0);
    // Both titles are still drawn, in their own colours.
    auto hasTint = [&drawn](int x0, int x1, auto tinted) {
        for (int y = 1; y < 15; ++y) {
            for (int x = x0; x < x1; ++x) {
                if (tinted(QColor(drawn.pixel(x, y)))) {
                    return true;
                }
            }
        }
        return false;
    };
    EXPECT_TRUE(hasTint(plot.left + 2, plot.left + 100, [](QColor c) { return c.blue() > c.red() + 60; }));
    EXPECT_TRUE(hasTint(plot.right - 102, plot.right - 2,
                        [](QColor c) { return c.red() > c.green() + 60 && c.blue() > c.green() + 60; }));
}

// Pixel facts that hold whatever the font: frame, grid, axes, curves and the cursor line.
TEST(GraphPicture, GeometryOfThePicture) {
    PictureWindow w(false, 548, 222, 1.0);
    const QImage& empty = w.graph.DrawGraph();
    ASSERT_EQ(empty.size(), QSize(548, 222));
    const QRgb black = qRgb(0, 0, 0);
    const QRgb white = qRgb(255, 255, 255);
    const QRgb grid = qRgb(220, 220, 220);
    EXPECT_EQ(empty.pixel(0, 0), black);
    EXPECT_EQ(empty.pixel(547, 221), black);
    EXPECT_EQ(empty.pixel(1, 1), white);
    for (const int y : {15, 111, 207}) {
        EXPECT_EQ(empty.pixel(41, y), grid) << y;
        EXPECT_EQ(empty.pixel(507, y), grid) << y;
        EXPECT_EQ(empty.pixel(300, y - 1), white) << y;
    }
    for (const int y : {1, 100, 220}) {
        EXPECT_EQ(empty.pixel(40, y), black) << y;
        EXPECT_EQ(empty.pixel(508, y), black) << y;
    }
    // No curve in an empty log: the inside of the plot between the grid lines is white and grey only.
    auto colouredIn = [](const QImage& img, QRect area, QRgb colour) {
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                count += img.pixel(x, y) == colour ? 1 : 0;
            }
        }
        return count;
    };
    const QRect inside(41, 16, 467, 191);
    EXPECT_EQ(colouredIn(empty, inside, white) + colouredIn(empty, inside, grid),
              inside.width() * inside.height());

    FillPictureLog(w.log, 120);
    w.graph.OnLogLoaded(120);
    ASSERT_TRUE(w.graph.UpdateCursorReadout(50));
    const QImage drawn = w.graph.DrawGraph().copy();
    EXPECT_GT(colouredIn(drawn, inside, qRgb(0, 0, 255)), 400);
    EXPECT_GT(colouredIn(drawn, inside, qRgb(255, 0, 255)), 400);
    const int cursorX = *w.graph.CursorLineX();
    EXPECT_EQ(cursorX, static_cast<int>(507 - 50 * 468 / 99.0));
    EXPECT_EQ(drawn.pixel(cursorX, 60), qRgb(0, 200, 0));
    EXPECT_EQ(drawn.pixel(cursorX, 61), white);
    const QRect rightScale(510, 1, 37, 220);
    EXPECT_LT(colouredIn(drawn, rightScale, white), rightScale.width() * rightScale.height()); // labels

    // Graph 2 on "none": no magenta curve and no right-hand labels; the left side is unchanged.
    w.info.m_nItem[1] = kNormalNoneItem;
    w.graph.ApplySettings();
    const QImage none = w.graph.DrawGraph().copy();
    EXPECT_EQ(colouredIn(none, inside, qRgb(255, 0, 255)), 0);
    EXPECT_EQ(colouredIn(none, rightScale, qRgb(255, 0, 255)), 0);
    EXPECT_EQ(colouredIn(none, rightScale, white), rightScale.width() * rightScale.height());
    // (the two-pixel curves reach one pixel beyond the left axis, so compare up to x = 38)
    EXPECT_EQ(none.copy(0, 0, 39, 222), drawn.copy(0, 0, 39, 222));
}

} // namespace

namespace {

// Markers A and B: labelled lines over the curves; B on the newest sample puts its label left of
// its line, inside the plot.
TEST(GraphPicture, MarkersOverTheCurves) {
    PictureWindow w(false, 548, 222, 1.0);
    FillPictureLog(w.log, 180);
    w.graph.OnLogLoaded(180);
    w.graph.SetMarker(kMarkerA, 120);
    w.graph.SetMarker(kMarkerB, 179);
    ExpectMatchesReference(w.graph.DrawGraph(), QStringLiteral("markers_f100"));
}

// A whole log of 3000 records fitted into 600 pixels, as voltaris-cli plot draws it.
TEST(GraphPicture, WholeLogOfThePlotCommand) {
    CIniSetting settings;
    CGraphInfo info;
    info.SetItemNames(settings);
    CLogRecords log;
    for (int i = 0; i < 3000; ++i) {
        LOGDATA r = GraphTestRecord(i);
        r.Rsoc = static_cast<uint32_t>(100 - i / 30 + (i % 7 == 0 ? 3 : 0));
        r.Temp = 25.0 + (i % 600 < 300 ? i % 600 : 600 - i % 600) * 0.05;
        log.push_back(r);
    }
    CRangePlot plot(info, false);
    plot.Build(log, 0, log.size(), 600, 240);
    ExpectMatchesReference(PaintGraphImage(plot.Size(), 1, [&plot](QPainter& p) { plot.Paint(p); }),
                           QStringLiteral("plot_whole_log"));
}

TEST(GraphImageFile, PngIsThePictureOfTheScreenAndSvgDrawsTheSame) {
    PictureWindow w(false, 548, 222, 1.0);
    FillPictureLog(w.log, 180);
    w.graph.OnLogLoaded(180);
    ASSERT_TRUE(w.graph.UpdateCursorReadout(40));
    w.graph.SetMarker(kMarkerA, 100);
    w.graph.SetMarker(kMarkerB, 170);
    const QImage screen = w.graph.DrawGraph();
    const GraphPainter paint = [&w](QPainter& p) { w.graph.PaintGraph(p); };
    CTestDir dir;

    const QString png = dir.File(QStringLiteral("graph.PNG"));
    ASSERT_EQ(GraphImageFormatOf(png), GraphImageFormat::Png);
    ASSERT_TRUE(WriteGraphImage(png, GraphImageFormat::Png, screen.size(), 1, paint).ok);
    EXPECT_EQ(QImage(png).convertToFormat(QImage::Format_RGB32), screen);

    const QString png2 = dir.File(QStringLiteral("graph2x.png"));
    ASSERT_TRUE(WriteGraphImage(png2, GraphImageFormat::Png, screen.size(), 2, paint).ok);
    const QImage twice(png2);
    ASSERT_EQ(twice.size(), screen.size() * 2);
    // Twice the pixels of the same picture: scaled back down it is the screen's, give or take the
    // text and the line ends that finer pixels draw differently.
    EXPECT_LT(ShareOfDifferingPixels(twice.scaled(screen.size()), screen), 0.03);

    const QString svg = dir.File(QStringLiteral("graph.svg"));
    ASSERT_EQ(GraphImageFormatOf(svg), GraphImageFormat::Svg);
    ASSERT_TRUE(WriteGraphImage(svg, GraphImageFormat::Svg, screen.size(), 1, paint).ok);
    QSvgRenderer renderer(svg);
    ASSERT_TRUE(renderer.isValid());
    EXPECT_EQ(renderer.viewBox(), QRect(QPoint(0, 0), screen.size()));
    QImage fromSvg(screen.size(), QImage::Format_RGB32);
    fromSvg.fill(Qt::white);
    QPainter p(&fromSvg);
    renderer.render(&p);
    p.end();
    const double share = ShareOfDifferingPixels(fromSvg, screen);
    EXPECT_LT(share, 0.02) << "SVG rendering differs in " << share * 100 << " % of the pixels";

    EXPECT_FALSE(GraphImageFormatOf(QStringLiteral("graph.jpg")).has_value());
    EXPECT_FALSE(WriteGraphImage(dir.File(QStringLiteral("empty.png")), GraphImageFormat::Png, QSize(0, 10), 1, paint).ok);
    const LogFileResult noFolder =
        WriteGraphImage(dir.File(QStringLiteral("no/such/folder.png")), GraphImageFormat::Png, screen.size(), 1, paint);
    EXPECT_FALSE(noFolder.ok);
    EXPECT_TRUE(noFolder.error.contains(QStringLiteral("folder.png"))) << noFolder.error.toStdString();
}

} // namespace
