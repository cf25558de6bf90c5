#include "graph/GraphGeometry.h"

#include "tests/graph/GraphTestData.h"

#include <gtest/gtest.h>

namespace {

// Layout of a control at zoom 0 with graph 1 on RSOC (0 to 100) and graph 2 on Temp (-20 to 70).
struct Scene {
    CGraphInfo info;
    CGraphNavigation nav{info};
    CLogRecords log;
    GraphLayout layout;
    GraphPoints points;

    void Layout(int width, int height, double f = 1.0) {
        layout = LayoutGraph(width, height, f, f, nav.VisibleSamples(), nav.m_graphRange);
    }
    void Build(bool extended = false) { BuildGraphPoints(points, layout, nav, log, extended); }
};

TEST(GraphGeometry, PlotRectangleAndScales) {
    const struct {
        int width, height;
        double f;
        GraphRect plot;
        int upper, middle, lower;
    } cases[] = {
        {548, 222, 1.0, {40, 0, 508, 222}, 15, 111, 207},
        {822, 333, 1.5, {60, 0, 762, 333}, 22, 166, 310}, // 144 pixels per inch
        {575, 200, 1.25, {50, 0, 525, 200}, 18, 100, 181},
    };
    for (const auto& c : cases) {
        Scene s;
        s.Layout(c.width, c.height, c.f);
        EXPECT_EQ(s.layout.m_rcGraph, (GraphRect{0, 0, c.width, c.height}));
        EXPECT_EQ(s.layout.m_rcPlot, c.plot);
        EXPECT_EQ(UpperGridY(s.layout), c.upper);
        EXPECT_EQ(MiddleGridY(s.layout), c.middle);
        EXPECT_EQ(LowerGridY(s.layout), c.lower);
        const double w = c.plot.right - c.plot.left;
        const double h = c.height - 30 * c.f;
        EXPECT_DOUBLE_EQ(s.layout.m_dPixPerSample[0], w / 99);
        EXPECT_DOUBLE_EQ(s.layout.m_dPixPerSample[1], w / 99);
        EXPECT_DOUBLE_EQ(s.layout.m_dPixPerUnit[0], h / 100);
        EXPECT_DOUBLE_EQ(s.layout.m_dPixPerUnit[1], h / 90);
    }
}

TEST(GraphGeometry, FiveRecordsAtZoomZeroLieAtTheRightEdge) {
    Scene s;
    FillGraphTestLog(s.log, 5); // RSOC 100, 99, ..., 96; the newest is 96
    s.Layout(548, 222);
    s.Build();
    ASSERT_EQ(s.points.m_nPoints, 5);
    const double w = 468;
    const double perUnit = (222 - 30) / 100.0;
    for (int i = 0; i < 5; ++i) {
        const double rsoc = 96 + i; // point i is i places back from the newest
        EXPECT_EQ(s.points.m_ptGraph[0][i].x(), static_cast<int>(508 - i * w / 99)) << i;
        EXPECT_EQ(s.points.m_ptGraph[0][i].y(), static_cast<int>(222 - 15 - rsoc * perUnit)) << i;
        const double temp = 20.0 + (4 - i) * 0.5;
        EXPECT_EQ(s.points.m_ptGraph[1][i].y(), static_cast<int>(207 - (temp + 20) * (192 / 90.0))) << i;
    }
    EXPECT_EQ(s.points.m_ptGraph[0][0].x(), 508);
    EXPECT_GT(s.points.m_ptGraph[0][4].x(), 480); // the left part of the plot stays empty
}

TEST(GraphGeometry, PointsFollowTheScrollAndTheZoomCapacity) {
    Scene s;
    FillGraphTestLog(s.log, 3000);
    s.nav.SetZoom(0, 3000);
    s.nav.m_nScroll = 30;
    s.Layout(548, 222);
    s.Build();
    EXPECT_EQ(s.points.m_nPoints, 100);
    // Point 0 is the record 30 places back from the newest: record 2969, RSOC 100 - 2969 % 101.
    EXPECT_EQ(s.points.m_ptGraph[0][0].y(), static_cast<int>(207 - (100 - 2969 % 101) * 1.92));

    s.nav.SetZoom(kMaxZoom, 3000);
    s.nav.m_nScroll = 2950; // only 50 records left behind the view's right edge
    s.Layout(548, 222);
    s.Build();
    EXPECT_EQ(s.points.m_nPoints, 50);
    s.nav.m_nScroll = 0;
    s.Build();
    EXPECT_EQ(s.points.m_nPoints, kMaxGraphPoints);
    EXPECT_EQ(s.points.m_ptGraph[0][kMaxGraphPoints - 1].x(), 40); // oldest visible sample on the left axis

    s.log.clear();
    s.Build();
    EXPECT_EQ(s.points.m_nPoints, 0);
}

TEST(GraphGeometry, NoValueAndExtremeValuesStayDrawable) {
    Scene s;
    LOGDATA standby = GraphTestRecord(0);
    standby.Rsoc = 0xFFFFFFFFu;
    s.log.push_back(standby);
    s.Layout(548, 222);
    s.Build();
    ASSERT_EQ(s.points.m_nPoints, 1);
    EXPECT_EQ(s.points.m_ptGraph[0][0].y(), 207); // drawn at RSOC 0

    // Extended mode: a raw 32-bit item on the range 0 to 1, and graph 2 on "none" whose range is 0 to 0.
    CIniSetting settings;
    s.info.SetItemNames(settings);
    s.info.m_nExtItem = {11, kExtNoneItem};
    s.nav.TakeSettings(s.info, true);
    LOGDATA huge = GraphTestRecord(1);
    huge.Item[8] = 0x7FFFFFFF;
    s.log.push_back(huge);
    s.Layout(548, 222);
    s.Build(true);
    ASSERT_EQ(s.points.m_nPoints, 2);
    EXPECT_EQ(s.layout.m_dPixPerUnit[1], 0.0);
    EXPECT_EQ(s.points.m_ptGraph[0][0].y(), -1000000);
    EXPECT_EQ(s.points.m_ptGraph[1][0].y(), 207);
}

TEST(GraphGeometry, CursorLineRule) {
    const struct {
        int records;
        int cursor;
        int scroll;
        uint32_t cursorRsoc;
        bool drawn;
    } cases[] = {
        {0, 0, 0, 50, false},            // empty log
        {150, 150, 0, 50, false},        // beyond the oldest record
        {150, 10, 10, 50, false},        // on the newest visible sample
        {150, 110, 10, 50, false},       // d = N: left of the plot
        {150, 109, 10, 50, true},        // d = N - 1
        {150, 11, 10, 50, true},         // d = 1
        {150, 5, 10, 50, false},         // right of the view
        {150, 20, 0, 0xFFFFFFFFu, true}, // "Standby" (-1) still has a line
        {150, 20, 0, static_cast<uint32_t>(-20000), false},
        {150, 20, 0, static_cast<uint32_t>(-19999), true},
    };
    for (const auto& c : cases) {
        Scene s;
        FillGraphTestLog(s.log, c.records);
        if (c.records > 0) {
            s.log[static_cast<size_t>(c.records - 1 - std::min(c.cursor, c.records - 1))].Rsoc = c.cursorRsoc;
        }
        s.nav.m_nCursor = c.cursor;
        s.nav.m_nScroll = c.scroll;
        s.Layout(548, 222);
        const std::optional<int32_t> x = CursorLineX(s.layout, s.nav, s.log);
        ASSERT_EQ(x.has_value(), c.drawn) << c.cursor << " " << c.scroll;
        if (x) {
            EXPECT_EQ(*x, static_cast<int>(507 - (c.cursor - c.scroll) * (468 / 99.0)));
        }
    }
}

TEST(GraphGeometry, ClickSelectsTheRecordUnderTheMouse) {
    Scene s;
    s.nav.m_nScroll = 7;
    s.Layout(575, 200); // W = 495 at N = 100
    ASSERT_EQ(s.layout.m_rcPlot.Width(), 495);
    const int right = s.layout.m_rcPlot.right;
    const struct {
        QPoint at;
        std::optional<int64_t> place;
    } cases[] = {
        {{right - 1, 100}, 7},        // the right edge: the newest visible record
        {{right - 10, 100}, 9},       // 10 pixels left: 2 places further back
        {{right, 100}, std::nullopt}, // the right axis itself is outside
        {{40, 0}, 7 + 100},           // the left axis: (535 - 40) / 4.95
        {{39, 100}, std::nullopt},    {{300, 199}, 7 + static_cast<int>((right - 300) / 4.95)},
        {{300, 200}, std::nullopt},   {{300, -1}, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CursorPlaceAt(s.layout, s.nav, c.at), c.place) << c.at.x() << "," << c.at.y();
    }
}

} // namespace
