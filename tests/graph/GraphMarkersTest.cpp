// Markers A and B on the window's graph, and the whole-stretch picture of the plot command: where
// their lines and points lie, without a display.

#include "graph/GraphController.h"
#include "graph/GraphMarkers.h"
#include "graph/GraphNumeric.h"
#include "graph/GraphRangePlot.h"

#include "tests/graph/GraphTestData.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

struct MarkerWindow {
    CGraphInfo info;
    CLogRecords log;
    CGraphController graph{info, log, false};

    explicit MarkerWindow(int records) {
        FillGraphTestLog(log, records);
        graph.SetControlSize(548, 222); // plot 40 to 508, 100 samples at zoom 0
        graph.LayoutGraph();
        graph.OnLogLoaded(records);
    }
    int32_t SampleX(int64_t placesBack) const {
        return TruncToPixel(507 - placesBack * graph.Layout().m_dPixPerSample[0]);
    }
};

TEST(GraphMarkers, LinesStayOnTheirRecordsWhileRecordsArriveAndTheViewMoves) {
    MarkerWindow w(150);
    w.graph.SetMarker(kMarkerA, 149); // the newest record
    w.graph.SetMarker(kMarkerB, 100);
    EXPECT_EQ(w.graph.MarkerLinesX()[kMarkerA], 507); // on the newest sample, just inside the axis
    EXPECT_EQ(w.graph.MarkerLinesX()[kMarkerB], w.SampleX(49));

    w.log.push_back(GraphTestRecord(150));
    w.graph.OnRecordAppended();
    EXPECT_EQ(w.graph.Markers().record[kMarkerA], 149u);
    EXPECT_EQ(w.graph.MarkerLinesX()[kMarkerA], w.SampleX(1));
    EXPECT_EQ(w.graph.MarkerLinesX()[kMarkerB], w.SampleX(50));

    // Scrolled back by 21: A (1 place back) lies right of the view and is not drawn; B (50 back)
    // moves 21 samples to the right.
    w.graph.OnScroll(ScrollEvent::ThumbTrack, 30);
    ASSERT_EQ(w.graph.Navigation().m_nScroll, 21);
    EXPECT_FALSE(w.graph.MarkerLinesX()[kMarkerA].has_value());
    EXPECT_EQ(w.graph.MarkerLinesX()[kMarkerB], w.SampleX(29));

    w.graph.OnZoom(1); // 300 samples: everything visible again
    const double perSample = w.graph.Layout().m_dPixPerSample[0];
    EXPECT_EQ(w.graph.MarkerLinesX()[kMarkerA], TruncToPixel(507 - 1 * perSample));
    EXPECT_EQ(w.graph.MarkerLinesX()[kMarkerB], TruncToPixel(507 - 50 * perSample));

    w.graph.OnLogCleared();
    EXPECT_FALSE(w.graph.Markers().Any());
}

TEST(GraphMarkers, VisibilityAndTheRecordUnderTheMouse) {
    MarkerWindow w(150);
    const GraphLayout& layout = w.graph.Layout();
    const CGraphNavigation& nav = w.graph.Navigation();
    EXPECT_EQ(MarkerLineX(layout, nav, 150, 50), w.SampleX(99)); // the oldest visible sample
    EXPECT_FALSE(MarkerLineX(layout, nav, 150, 49));              // one further back
    EXPECT_FALSE(MarkerLineX(layout, nav, 150, 150));             // no such record
    EXPECT_FALSE(MarkerLineX(layout, nav, 0, 0));

    // The record under the mouse follows the cursor's rule: 10 px left of the right edge with
    // N = 100 and W = 468 is 2 places back.
    EXPECT_EQ(w.graph.RecordAt(QPoint(498, 100)), 147u);
    EXPECT_EQ(w.graph.RecordAt(QPoint(507, 5)), 149u);
    EXPECT_FALSE(w.graph.RecordAt(QPoint(508, 100)).has_value()); // the right axis is outside
    EXPECT_FALSE(w.graph.RecordAt(QPoint(39, 100)).has_value());

    // A place beyond the oldest record is the oldest record, as for the cursor.
    MarkerWindow few(5);
    EXPECT_EQ(few.graph.RecordAt(QPoint(41, 100)), 0u);
    EXPECT_EQ(few.graph.CursorRecord(), 0u); // a load leaves the cursor beyond the oldest record
    few.graph.UpdateCursorReadout(3);
    EXPECT_EQ(few.graph.CursorRecord(), 1u);
    few.graph.SetMarker(kMarkerA, 5); // no record 5: not set
    EXPECT_FALSE(few.graph.Markers().record[kMarkerA].has_value());
    EXPECT_FALSE(MarkerWindow(0).graph.CursorRecord().has_value());
}

TEST(GraphMarkers, RangeBetweenTheMarkersStandsInForMissingOnes) {
    GraphMarkers m;
    EXPECT_EQ(MarkerRange(m, 0), (RecordRange{0, 0}));
    EXPECT_EQ(MarkerRange(m, 10), (RecordRange{0, 10}));         // none: the whole log
    m.record[kMarkerA] = 7;
    EXPECT_EQ(MarkerRange(m, 10), (RecordRange{7, 3}));          // A to the newest
    m.record[kMarkerB] = 2;
    EXPECT_EQ(MarkerRange(m, 10), (RecordRange{2, 6}));          // B before A: the same range
    m.record[kMarkerA].reset();
    EXPECT_EQ(MarkerRange(m, 10), (RecordRange{0, 3}));          // the oldest to B
}

TEST(GraphRangePlot, AStretchNoWiderThanThePlotIsTheWindowsOwnPolyline) {
    // The window at zoom 0 shows the newest 100 records; the plot of those 100 records, laid out for
    // 100 samples, draws the same points, oldest first.
    MarkerWindow w(130);
    w.graph.BuildGraphPoints();
    CRangePlot plot(w.info, false);
    plot.Build(w.log, 30, 100, 548, 222);
    EXPECT_EQ(plot.Layout().m_rcPlot, w.graph.Layout().m_rcPlot);
    for (int g = 0; g < 2; ++g) {
        const std::vector<QPoint>& line = plot.Lines().m_ptLine[g];
        ASSERT_EQ(line.size(), 100u);
        for (int j = 0; j < 100; ++j) {
            EXPECT_EQ(line[j], w.graph.Points().m_ptGraph[g][99 - j]) << g << " " << j;
        }
    }
}

TEST(GraphRangePlot, LongStretchesKeepEachColumnsLowestAndHighestValue) {
    CGraphInfo info;
    CLogRecords log;
    for (int i = 0; i < 100000; ++i) {
        LOGDATA r = GraphTestRecord(i);
        r.Rsoc = i == 54321 ? 100 : (i == 7777 ? 0 : 50); // one spike up, one down
        log.push_back(r);
    }
    CRangePlot plot(info, false);
    plot.Build(log, 0, log.size(), 400, 200);
    const GraphRect& p = plot.Layout().m_rcPlot;
    const std::vector<QPoint>& line = plot.Lines().m_ptLine[0];
    EXPECT_LE(line.size(), 2u * static_cast<size_t>(p.Width() + 1));
    EXPECT_NEAR(line.front().x(), p.left, 1);
    EXPECT_EQ(line.back().x(), p.right);
    const int y100 = UpperGridY(plot.Layout());
    const int y0 = LowerGridY(plot.Layout());
    auto at = [&](int y) { return std::count_if(line.begin(), line.end(), [y](QPoint q) { return q.y() == y; }); };
    EXPECT_EQ(at(y100), 1);
    EXPECT_EQ(at(y0), 1);
    // The spikes sit in the columns of their records.
    const double perSample = plot.Layout().m_dPixPerSample[0];
    const auto spike = std::find_if(line.begin(), line.end(), [y100](QPoint q) { return q.y() == y100; });
    EXPECT_EQ(spike->x(), TruncToPixel(p.right - perSample * (99999 - 54321)));
    // x never goes back.
    EXPECT_TRUE(std::is_sorted(line.begin(), line.end(), [](QPoint a, QPoint b) { return a.x() < b.x(); }));
}

TEST(GraphRangePlot, OneRecordAndNoneAndAStretchPastTheEnd) {
    CGraphInfo info;
    CLogRecords log;
    FillGraphTestLog(log, 3);
    CRangePlot plot(info, false);
    plot.Build(log, 2, 1, 300, 150);
    ASSERT_EQ(plot.Lines().m_ptLine[0].size(), 1u);
    EXPECT_EQ(plot.Lines().m_ptLine[0][0].x(), plot.Layout().m_rcPlot.right);
    plot.Build(log, 1, 99, 300, 150); // cut to the two records there are
    EXPECT_EQ(plot.Lines().m_ptLine[0].size(), 2u);
    EXPECT_EQ(plot.Lines().m_ptLine[0][0].x(), plot.Layout().m_rcPlot.left);
    plot.Build(log, 5, 10, 300, 150);
    EXPECT_TRUE(plot.Lines().m_ptLine[0].empty());
    EXPECT_EQ(plot.Size(), QSize(300, 150));
}

} // namespace
