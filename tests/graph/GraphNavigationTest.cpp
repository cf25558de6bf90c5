#include "graph/GraphNavigation.h"
#include "graph/GraphController.h"

#include "tests/graph/GraphTestData.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// The graph of a main window: its CGraphInfo, its log and the controller over both.
struct Window {
    CIniSetting settings;
    CGraphInfo info;
    CLogRecords log;
    CGraphController graph;

    explicit Window(bool extended = false) : graph(info, log, extended) {
        info.SetItemNames(settings);
        graph.SetControlSize(548, 222);
        graph.LayoutGraph();
    }
    // Appends records one at a time as measurement does.
    void Append(int count) {
        for (int i = 0; i < count; ++i) {
            log.push_back(GraphTestRecord(static_cast<int>(log.size())));
            graph.OnRecordAppended();
        }
    }
    const CGraphNavigation& nav() const { return graph.Navigation(); }
    // ListRow of the record at the right edge of the plot (point 0).
    int NewestVisibleRow() const {
        return log[log.size() - 1 - static_cast<size_t>(nav().m_nScroll)].ListRow;
    }
};

TEST(GraphNavigation, ScrollBarFollowsRecordsZoomAndLineEvents) {
    Window w;
    w.Append(100);
    EXPECT_FALSE(w.graph.ScrollBar().enabled);
    w.Append(50);
    EXPECT_EQ(w.graph.ScrollBar(), (ScrollBarState{true, 0, 50, 50}));
    EXPECT_EQ(w.nav().m_nScroll, 0);

    EXPECT_TRUE(w.graph.OnScroll(ScrollEvent::LineLeft, 0));
    EXPECT_EQ(w.nav().m_nScroll, 1);
    EXPECT_EQ(w.graph.ScrollBar().pos, 49);
    EXPECT_EQ(w.graph.Points().m_nPoints, 100);
    EXPECT_EQ(w.graph.Points().m_ptGraph[0][0].y(),
              static_cast<int>(207 - (100 - 148 % 101) * 1.92)); // record 148 at the right edge

    w.graph.OnZoom(1); // 300 samples
    EXPECT_FALSE(w.graph.ScrollBar().enabled);
    EXPECT_EQ(w.nav().m_nScroll, 0);
    EXPECT_EQ(w.graph.Points().m_nPoints, 150);
    EXPECT_DOUBLE_EQ(w.graph.Layout().m_dPixPerSample[0], 468.0 / 299);
}

TEST(GraphNavigation, ScrollEvents) {
    // D = n - N = 50 throughout.
    const struct {
        int scroll;
        ScrollEvent event;
        int track;
        int expected;
        bool setsThumb;
    } cases[] = {
        {35, ScrollEvent::PageLeft, 0, 50, true}, // not 55
        {10, ScrollEvent::PageLeft, 0, 30, true},
        {30, ScrollEvent::PageLeft, 0, 50, true}, // 30 is not below D - 20
        {15, ScrollEvent::PageRight, 0, 0, true},
        {30, ScrollEvent::PageRight, 0, 10, true},
        {20, ScrollEvent::PageRight, 0, 0, true}, // 20 is not above 20
        {50, ScrollEvent::LineLeft, 0, 50, true},
        {0, ScrollEvent::LineRight, 0, 0, true},
        {7, ScrollEvent::LineRight, 0, 6, true},
        {7, ScrollEvent::ThumbTrack, 12, 38, false},
        {7, ScrollEvent::ThumbTrack, -5, 50, false}, // limited to D
        {7, ScrollEvent::ThumbTrack, 80, 0, false},  // limited to 0
        {7, ScrollEvent::ThumbPosition, 12, 7, true},
        {7, ScrollEvent::LeftEnd, 0, 7, true},
        {7, ScrollEvent::RightEnd, 0, 7, true},
        {7, ScrollEvent::EndScroll, 0, 7, true},
    };
    for (const auto& c : cases) {
        Window w;
        w.Append(150);
        w.graph.Navigation().m_nScroll = c.scroll;
        const ScrollBarState before = w.graph.ScrollBar();
        EXPECT_EQ(w.graph.OnScroll(c.event, c.track), c.setsThumb) << static_cast<int>(c.event);
        EXPECT_EQ(w.nav().m_nScroll, c.expected) << c.scroll << " " << static_cast<int>(c.event);
        EXPECT_EQ(w.graph.ScrollBar().pos, c.setsThumb ? 50 - c.expected : before.pos);
    }
}

TEST(GraphNavigation, AppendKeepsTheViewBehindTheNewestAndTheCursorOnItsRecord) {
    Window w;
    w.Append(150);
    w.graph.OnScroll(ScrollEvent::PageLeft, 0); // 20 back
    ASSERT_TRUE(w.graph.UpdateCursorReadout(30));
    const int cursorRow = *w.graph.CursorListRow();
    const QString cursorTime = w.graph.Readout().dateTime;

    w.Append(1);
    EXPECT_EQ(w.nav().m_nScroll, 20);
    EXPECT_EQ(w.NewestVisibleRow(), 150 - 20); // still 20 records behind the newest
    EXPECT_EQ(w.graph.ScrollBar(), (ScrollBarState{true, 0, 51, 31}));
    EXPECT_EQ(w.nav().m_nCursor, 31);
    EXPECT_EQ(*w.graph.CursorListRow(), cursorRow);
    EXPECT_EQ(w.graph.Readout().dateTime, cursorTime); // readouts are not refreshed

    // Zooming out pulls a view that lies beyond the new scroll range back into it.
    Window z;
    z.Append(400);
    z.graph.OnScroll(ScrollEvent::ThumbTrack, 50); // 250 back
    ASSERT_EQ(z.nav().m_nScroll, 250);
    z.graph.OnZoom(1);
    EXPECT_EQ(z.nav().m_nScroll, 100);
    EXPECT_EQ(z.graph.ScrollBar(), (ScrollBarState{true, 0, 100, 0}));
}

TEST(GraphNavigation, ClearAndLoad) {
    Window w;
    w.Append(150);
    w.graph.OnScroll(ScrollEvent::PageLeft, 0);
    ASSERT_TRUE(w.graph.UpdateCursorReadout(12));
    ASSERT_TRUE(w.graph.ScrollBar().enabled);

    w.log.clear();
    w.graph.OnLogCleared();
    EXPECT_EQ(w.nav().m_nCursor, 0);
    EXPECT_EQ(w.nav().m_nScroll, 0);
    EXPECT_EQ(w.graph.Readout(), GraphReadout{});
    EXPECT_EQ(w.graph.Points().m_nPoints, 0);
    EXPECT_EQ(w.graph.ScrollBar(), ScrollBarState{}); // follows the empty log at once
    EXPECT_FALSE(w.graph.CursorListRow()); // "jump to the cursor row" has nothing to do
    // Scroll events cannot scroll an empty log.
    w.graph.OnScroll(ScrollEvent::LineLeft, 0);
    EXPECT_EQ(w.nav().m_nScroll, 0);
    w.graph.OnScroll(ScrollEvent::ThumbTrack, 3);
    EXPECT_EQ(w.nav().m_nScroll, 0);

    // The loader appends to the cleared log and reports the count once.
    FillGraphTestLog(w.log, 150);
    w.graph.OnLogLoaded(150);
    EXPECT_EQ(w.nav().m_nCursor, 150);
    EXPECT_EQ(w.graph.ScrollBar(), (ScrollBarState{true, 0, 50, 50}));
    EXPECT_EQ(w.graph.Points().m_nPoints, 100);

    w.log.clear();
    w.graph.OnLogCleared();
    FillGraphTestLog(w.log, 40);
    w.graph.OnLogLoaded(40);
    EXPECT_FALSE(w.graph.ScrollBar().enabled);
    EXPECT_EQ(w.graph.Points().m_nPoints, 40);
}

TEST(GraphNavigation, ScrollStaysInRangeWhateverHappens) {
    Window w;
    std::mt19937 rng(12345);
    for (int step = 0; step < 3000; ++step) {
        switch (rng() % 9) {
        case 0:
            w.Append(static_cast<int>(rng() % 40));
            break;
        case 1:
            w.graph.OnZoom(static_cast<int>(rng() % 11));
            break;
        case 2:
            if (rng() % 20 == 0) {
                w.log.clear();
                w.graph.OnLogCleared();
            }
            break;
        default:
            w.graph.OnScroll(static_cast<ScrollEvent>(rng() % 9), static_cast<int>(rng() % 700) - 100);
            break;
        }
        const int64_t n = static_cast<int64_t>(w.log.size());
        const int64_t d = n - w.nav().VisibleSamples();
        ASSERT_GE(w.nav().m_nScroll, 0) << step;
        ASSERT_LE(w.nav().m_nScroll, std::max<int64_t>(0, d)) << step;
        ASSERT_EQ(w.graph.Points().m_nPoints, std::min<int64_t>(n, w.nav().VisibleSamples())) << step;
    }
}

TEST(GraphNavigation, ReadoutsOfTheCursorRecord) {
    Window w;
    w.Append(10);
    w.log[6].Rsoc = 0xFFFFFFFFu; // 3 places back from the newest
    EXPECT_TRUE(w.graph.UpdateCursorReadout(3));
    EXPECT_EQ(w.nav().m_nCursor, 3);
    EXPECT_EQ(w.graph.Readout().dateTime, QStringLiteral("2024/03/05 07:00:06"));
    EXPECT_EQ(w.graph.Readout().value1, QStringLiteral("RSOC\nStandby"));
    EXPECT_EQ(w.graph.Readout().value2, QStringLiteral("Temp\n23.0 ℃"));
    EXPECT_EQ(w.graph.CursorListRow(), 6);

    // Beyond the oldest record: pulled back to it.
    EXPECT_TRUE(w.graph.UpdateCursorReadout(500));
    EXPECT_EQ(w.nav().m_nCursor, 9);
    EXPECT_EQ(w.graph.Readout().dateTime, QStringLiteral("2024/03/05 07:00:00"));
    EXPECT_EQ(w.graph.CursorListRow(), 0);

    // Empty log: only the date readout changes, to a single blank.
    Window empty;
    empty.graph.Navigation().m_nCursor = 4;
    EXPECT_FALSE(empty.graph.UpdateCursorReadout(0));
    EXPECT_EQ(empty.graph.Readout(), (GraphReadout{QStringLiteral(" "), QString(), QString()}));
    EXPECT_EQ(empty.nav().m_nCursor, 4);
}

TEST(GraphNavigation, NewSettingsKeepTheCursorRecord) {
    for (const bool extended : {false, true}) {
        Window w(extended);
        w.Append(120);
        ASSERT_TRUE(w.graph.UpdateCursorReadout(40)); // record 79
        const QString when = w.graph.Readout().dateTime;

        CGraphInfo dialogCopy = w.info;
        if (extended) {
            dialogCopy.m_nExtItem = {2, 7}; // Volt, AmbientTemp (a Temp-mode log item)
            dialogCopy.m_extRange[2] = {3000, 4500};
        } else {
            dialogCopy.m_nItem = {2, kNormalNoneItem};
            ASSERT_TRUE(dialogCopy.SetRange(2, 3000, 4500));
        }
        w.info.Assign(dialogCopy);
        w.graph.ApplySettings();

        EXPECT_EQ(w.nav().m_nCursor, 40);
        EXPECT_EQ(w.graph.Readout().dateTime, when);
        EXPECT_EQ(w.graph.Readout().value1, QStringLiteral("Volt\n4121 mV")); // 4200 - 79
        EXPECT_EQ(w.graph.Readout().value2,
                  extended ? QStringLiteral("AmbientTemp\n27.9 ℃") : QStringLiteral("\n0 "));
        EXPECT_EQ(w.nav().m_graphRange[0], (GraphRange{3000, 4500}));
        EXPECT_DOUBLE_EQ(w.graph.Layout().m_dPixPerUnit[0], 192.0 / 1500);
        EXPECT_EQ(w.graph.FormatAxisValue(3000, 0), QStringLiteral("3000"));
    }

    // A cursor left beyond the records by appends is pulled back to the oldest record.
    Window w;
    w.Append(3); // each append moved the cursor one further back: 3
    w.graph.ApplySettings();
    EXPECT_EQ(w.nav().m_nCursor, 2);
    EXPECT_EQ(w.graph.Readout().dateTime, QStringLiteral("2024/03/05 07:00:00"));
}

} // namespace
