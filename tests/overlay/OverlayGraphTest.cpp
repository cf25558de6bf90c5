// Stored logs laid over the graph of the log: where their points go on the window's axis and on a
// fitted one, what the cursor and the markers read, and that the log itself is left as it was.

#include "graph/GraphController.h"
#include "overlay/OverlayGraph.h"
#include "tests/analysis/AnalysisTestData.h"
#include "tests/graph/GraphTestData.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <cstring>

namespace {

// Record j of a stored log every `periodS` from 2024/03/07 13:00:00, RSOC 100 - j, Volt 4000 - j.
OverlayLog StoredLog(const QString& path, int records, int64_t periodS) {
    OverlayLog log;
    log.path = path;
    for (int j = 0; j < records; ++j) {
        const int64_t t = 2 * 86400 + 13 * 3600 + j * periodS;
        log.records.push_back(
            TestRecord({t, static_cast<uint32_t>(100 - j), 0, static_cast<uint16_t>(4000 - j)}, j));
    }
    return log;
}

struct Window {
    CGraphInfo info;
    CLogRecords log;
    CGraphController graph{info, log, false};
    COverlayGraph overlays{info, log, false};

    explicit Window(int records) {
        FillGraphTestLog(log, records); // one a second
        graph.SetControlSize(548, 222);
        graph.LayoutGraph();
        graph.OnLogLoaded(records);
        graph.SetLayer(&overlays);
    }
    const std::vector<QPoint>& Line(size_t overlay, int g) const { return overlays.OverlayLines(overlay).m_ptLine[g]; }
};

} // namespace

TEST(OverlayGraph, AStoredLogOfAnotherPeriodLiesOverTheLogByElapsedTime) {
    Window w(100);
    ASSERT_TRUE(w.overlays.AddOverlay(StoredLog(QStringLiteral("/runs/b.txt"), 40, 2)));
    w.graph.BuildGraphPoints();
    ASSERT_FALSE(w.overlays.OwnsAxis());

    // 100 visible samples; record k of the log is place 99 - k. Stored record j is at 2j s, where the
    // log's record 2j is: the same x. Its y is where the log's curve would draw its values.
    const GraphPoints& points = w.graph.Points();
    const std::vector<QPoint>& rsoc = w.Line(0, 0);
    ASSERT_EQ(rsoc.size(), 40u); // 0..78 s, all in the view
    for (int j = 0; j < 40; ++j) {
        const QPoint logPoint = points.m_ptGraph[0][static_cast<size_t>(99 - 2 * j)];
        EXPECT_EQ(rsoc[static_cast<size_t>(j)].x(), logPoint.x()) << j;
        EXPECT_EQ(rsoc[static_cast<size_t>(j)].y(), CurveY(w.graph.Layout(), w.graph.Navigation(), 0, 100 - j)) << j;
    }

    // Scrolled back by 50: the view shows the log's records 0..49; the stored log's records 0..24 and
    // one beyond, which runs on past the right edge at the same spacing.
    w.graph.Navigation().m_nScroll = 50;
    w.graph.BuildGraphPoints();
    ASSERT_EQ(w.Line(0, 0).size(), 26u);
    EXPECT_EQ(w.Line(0, 0)[24].x(), w.graph.Points().m_ptGraph[0][1].x());
    EXPECT_GT(w.Line(0, 0)[25].x(), w.graph.Layout().m_rcPlot.right);
}

TEST(OverlayGraph, CursorAndMarkersReadEveryRunAtTheSamePosition) {
    Window w(100);
    w.overlays.AddOverlay(StoredLog(QStringLiteral("/runs/b.txt"), 40, 2));
    w.overlays.AddOverlay(StoredLog(QStringLiteral("/other/b.txt"), 10, 5));
    w.graph.BuildGraphPoints();
    // The cursor on the log's record 30 (30 s): B's record 15, C's record 6 (30 s).
    w.graph.UpdateCursorReadout(69);
    const std::optional<double> at = w.overlays.CursorPosition(w.graph.Navigation());
    ASSERT_EQ(at, 30.0);
    const std::vector<RunReadout> r = w.overlays.ReadoutAt(at, w.graph.Navigation());
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].record, 30u);
    EXPECT_EQ(r[1].record, 15u);
    EXPECT_EQ(r[2].record, 6u);
    EXPECT_EQ(r[1].value1, QStringLiteral("RSOC 85 ％"));
    EXPECT_EQ(r[2].value2, QStringLiteral("Temp 25.0 ℃"));
    // Two files of one name are told apart by their folders.
    EXPECT_EQ(w.overlays.LegendLines(w.graph.Navigation()),
              QStringList({QStringLiteral("Current log: RSOC 70 ％, Temp 35.0 ℃"),
                           QStringLiteral("b.txt: RSOC 85 ％, Temp 25.0 ℃"),
                           QStringLiteral("other/b.txt: RSOC 94 ％, Temp 25.0 ℃")}));
    // Past its end a run reads nothing.
    const std::vector<RunReadout> late = w.overlays.ReadoutAt(60.0, w.graph.Navigation());
    EXPECT_EQ(late[2].record, std::nullopt);
    EXPECT_TRUE(late[2].value1.isEmpty());
}

TEST(OverlayGraph, AnEmptyLogFitsTheStoredLogsIntoThePlot) {
    Window w(0);
    w.overlays.AddOverlay(StoredLog(QStringLiteral("b.txt"), 41, 2)); // 0 to 80 s
    w.overlays.AddOverlay(StoredLog(QStringLiteral("c.txt"), 21, 2)); // 0 to 40 s
    w.graph.BuildGraphPoints();
    ASSERT_TRUE(w.overlays.OwnsAxis());
    const GraphRect& plot = w.graph.Layout().m_rcPlot;
    EXPECT_EQ(w.Line(0, 0).front().x(), plot.left);
    EXPECT_EQ(w.Line(0, 0).back().x(), plot.right);
    EXPECT_EQ(w.Line(1, 0).back().x(), plot.left + plot.Width() / 2);
    EXPECT_EQ(w.overlays.AxisTexts(), (std::array<QString, 3>{QStringLiteral("0:00:00"), QStringLiteral("elapsed time"),
                                                              QStringLiteral("0:01:20")}));
    // A click puts the cursor at its place although the log has no record there; the stored logs are
    // read there.
    ASSERT_TRUE(w.graph.MoveCursorTo(QPoint(plot.left + plot.Width() / 4, 50)));
    EXPECT_EQ(w.graph.CursorLineX(), plot.left + plot.Width() / 4);
    const std::vector<RunReadout> r = w.overlays.ReadoutAt(w.overlays.CursorPosition(w.graph.Navigation()),
                                                           w.graph.Navigation());
    EXPECT_EQ(r[1].record, 10u);
    EXPECT_EQ(r[2].record, 10u);
    EXPECT_FALSE(w.graph.MoveCursorTo(QPoint(plot.right + 3, 50)));
}

TEST(OverlayGraph, ByChargeTheLogAndItsMarkersStandOnTheFittedAxis) {
    // The log: a rest at full, then 1 A for six minutes in 60 s steps (100 mAh) down to 3000 mV.
    CGraphInfo info;
    CLogRecords log = TestLog({{0, 100, 0, 4150}, {60, 100, 0, 4150}});
    for (int k = 0; k <= 6; ++k) {
        log.push_back(TestRecord({120 + 60 * k, static_cast<uint32_t>(99 - 16 * k), -10000,
                                  static_cast<uint16_t>(4000 - 1000 * k / 6)},
                                 static_cast<int>(log.size())));
    }
    CGraphController graph(info, log, false);
    COverlayGraph overlays(info, log, false);
    graph.SetControlSize(548, 222);
    graph.LayoutGraph();
    graph.OnLogLoaded(static_cast<int64_t>(log.size()));
    graph.SetLayer(&overlays);
    OverlayLog other;
    other.path = QStringLiteral("half.txt");
    for (size_t i = 0; i < 6; ++i) { // the first half of the same run: 50 mAh, no terminate voltage
        other.records.push_back(log[i]);
    }
    overlays.AddOverlay(std::move(other));
    overlays.SetAlignment(RunAlignment::PassedCharge);
    overlays.SetAnalysis(0, AnalyseRun(log.Snapshot(), AccuracyOptions{}));
    overlays.SetAnalysis(1, AnalyseRun(overlays.Overlay(0).records.Snapshot(), AccuracyOptions{}));
    graph.BuildGraphPoints();
    ASSERT_TRUE(graph.LayerOwnsAxis());

    // 0 to 100 mAh over the plot: the log's run records 2..8 at sixths of it, the half run to the middle.
    const GraphRect& plot = graph.Layout().m_rcPlot;
    const FittedAxis& axis = overlays.Fitted();
    EXPECT_EQ(axis.left, 0);
    EXPECT_NEAR(axis.right, 100, 1e-9);
    const std::vector<QPoint>& logLine = overlays.LogLines()->m_ptLine[0];
    ASSERT_EQ(logLine.size(), 7u);
    EXPECT_EQ(logLine.front().x(), plot.left);
    EXPECT_EQ(logLine.back().x(), plot.right);
    EXPECT_EQ(overlays.OverlayLines(0).m_ptLine[0].back().x(), plot.left + plot.Width() / 2);

    // Marker A on the log's record 5 (50 mAh) stands in the middle; a click there finds that record,
    // and the half run's record 5 (its last one, also at 50 mAh).
    graph.SetMarker(kMarkerA, 5);
    EXPECT_EQ(graph.MarkerLinesX()[kMarkerA], plot.left + plot.Width() / 2);
    EXPECT_EQ(graph.RecordAt(QPoint(plot.left + plot.Width() / 2, 40)), 5u);
    graph.SetMarker(kMarkerB, 0); // a rest record has no place on this axis
    EXPECT_EQ(graph.MarkerLinesX()[kMarkerB], std::nullopt);
    ASSERT_TRUE(graph.MoveCursorTo(QPoint(plot.left + plot.Width() / 2, 40)));
    EXPECT_EQ(graph.CursorRecord(), 5u);
    const std::vector<RunReadout> r = overlays.ReadoutAt(overlays.CursorPosition(graph.Navigation()), graph.Navigation());
    EXPECT_EQ(r[1].record, 5u);

    // By SOC the axis runs from 100 % down to 0 %; the half run never reached the terminate voltage.
    overlays.SetAlignment(RunAlignment::ReferenceSoc);
    graph.BuildGraphPoints();
    EXPECT_EQ(overlays.Fitted().left, 100);
    EXPECT_EQ(overlays.Fitted().right, 0);
    EXPECT_TRUE(overlays.OverlayLines(0).m_ptLine[0].empty());
    EXPECT_TRUE(overlays.LegendLines(graph.Navigation())[1].startsWith(QStringLiteral("half.txt (")));
}

TEST(OverlayGraph, NothingOfTheLogChanges) {
    Window w(300);
    const CLogRecordsSnapshot before = w.log.Snapshot();
    for (int k = 0; k < 9; ++k) {
        const bool added = w.overlays.AddOverlay(StoredLog(QStringLiteral("s%1.txt").arg(k), 500, 1));
        EXPECT_EQ(added, k < 8) << k; // eight at most
    }
    w.overlays.SetAlignment(RunAlignment::PassedCharge);
    w.graph.BuildGraphPoints();
    QImage picture(548, 222, QImage::Format_RGB32);
    QPainter painter(&picture);
    w.graph.PaintGraph(painter);
    w.overlays.RemoveOverlays();
    w.graph.BuildGraphPoints();
    ASSERT_EQ(w.log.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        ASSERT_EQ(std::memcmp(&w.log[i], &before[i], sizeof(LOGDATA)), 0) << i;
    }
    EXPECT_FALSE(w.graph.LayerOwnsAxis());
}
