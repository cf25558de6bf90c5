// Pictures of the graph with a stored log laid over the log, compared pixel for pixel with reference
// images in tests/overlay/reference/ (see tests/support/ReferenceImage.h for remaking them on purpose):
//     VOLTARIS_UPDATE_REFERENCE_IMAGES=1 build/dev/tests/overlay/test_overlay_graph --gtest_filter='OverlayPicture*'

#include "graph/GraphController.h"
#include "graph/GraphImageFile.h"
#include "overlay/OverlayGraph.h"
#include "tests/analysis/AnalysisTestData.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/ReferenceImage.h"

#include <gtest/gtest.h>

#include <QPainter>

namespace {

// A discharge from full at `currentUv` every `periodS` until 3000 mV, after two records of rest;
// the temperature rises with it.
CLogRecords DischargeLog(int64_t startS, int64_t periodS, int records, int16_t currentUv, double warmC) {
    CLogRecords log = TestLog({{startS, 100, 0, 4150, warmC}, {startS + periodS, 100, 0, 4150, warmC}});
    for (int k = 0; k < records; ++k) {
        const double done = static_cast<double>(k) / (records - 1);
        const auto rsoc = static_cast<uint32_t>(99 - 99 * done * done);
        const auto volt = static_cast<uint16_t>(4000 - 1000 * done);
        log.push_back(TestRecord({startS + (2 + k) * periodS, rsoc, currentUv, volt, warmC + 15 * done},
                                 static_cast<int>(log.size())));
    }
    return log;
}

struct PictureWindow {
    CGraphInfo info;
    CLogRecords log = DischargeLog(0, 10, 150, -10000, 25);
    CGraphController graph{info, log, false};
    COverlayGraph overlays{info, log, false};

    PictureWindow() {
        graph.SetControlSize(548, 222);
        graph.LayoutGraph();
        graph.OnLogLoaded(static_cast<int64_t>(log.size()));
        graph.SetLayer(&overlays);
        OverlayLog other;
        other.path = QStringLiteral("/runs/cold run.txt");
        // Colder, at 20 s: it reaches 3000 mV after 100 records (2000 s); the log after 1510 s.
        other.records = DischargeLog(86400 * 3, 20, 100, -7000, 5);
        overlays.AddOverlay(std::move(other));
    }
};

} // namespace

// By elapsed time on the window's axis: the whole log at the widest zoom that shows it, the cursor on
// record 100, where the stored log is read too.
TEST(OverlayPicture, OneStoredLogByElapsedTime) {
    PictureWindow w;
    w.graph.OnZoom(0);
    w.graph.UpdateCursorReadout(51);
    ExpectMatchesReferenceImage(w.graph.DrawGraph(), QStringLiteral("overlay/reference"),
                                QStringLiteral("one_overlay_time"));
}

// By passed charge: both runs fitted into the plot on an axis of their own, marker A at half the log's
// run, the cursor a quarter of the way.
TEST(OverlayPicture, OneStoredLogByPassedCharge) {
    PictureWindow w;
    w.overlays.SetAlignment(RunAlignment::PassedCharge);
    w.overlays.SetAnalysis(0, AnalyseRun(w.log.Snapshot(), AccuracyOptions{}));
    w.overlays.SetAnalysis(1, AnalyseRun(w.overlays.Overlay(0).records.Snapshot(), AccuracyOptions{}));
    w.graph.BuildGraphPoints();
    w.graph.SetMarker(kMarkerA, 77);
    const GraphRect& plot = w.graph.Layout().m_rcPlot;
    ASSERT_TRUE(w.graph.MoveCursorTo(QPoint(plot.left + plot.Width() / 4, 60)));
    const QImage& picture = w.graph.DrawGraph();
    ExpectMatchesReferenceImage(picture, QStringLiteral("overlay/reference"), QStringLiteral("one_overlay_charge"));
    // A picture file of it is the same drawing.
    const QImage file = PaintGraphImage(picture.size(), 1, [&w](QPainter& p) { w.graph.PaintGraph(p); });
    EXPECT_EQ(file.convertToFormat(QImage::Format_RGB32), picture);
}
