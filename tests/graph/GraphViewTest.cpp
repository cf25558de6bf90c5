/*
 * Drives the graph control inside a small host window through mouse clicks and drags, the zoom
 * trackbar and the scroll bar, then checks its navigation state, readout labels, layout and
 * painted picture. Each test builds a GraphWindow, which binds the five controls to the view and
 * appends log records one at a time, notifying the view after each push. Plot coordinates below
 * follow the geometry set in the constructor: 100 places over 495 pixels, so one place is 4.95
 * pixels.
 */
#include "graph/ui/GraphView.h"

#include "tests/graph/GraphTestData.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>

#include <memory>

namespace {

// The graph part of a main window: the control, its trackbar, scroll bar and readout labels.
struct GraphWindow {
    CIniSetting settings;
    CGraphInfo info;
    CLogRecords log;
    // Declared before the controls, whose initialisers parent them to it. Members are destroyed in
    // reverse order, so the window and its children go before log, info and settings, which the
    // view was given.
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    // Assigned in the constructor body, after SetItemNames has run on info; the window owns it.
    CGraphView* view;
    QSlider* zoom = new QSlider(Qt::Horizontal, window.get());
    QScrollBar* bar = new QScrollBar(Qt::Horizontal, window.get());
    QLabel* dateTime = new QLabel(window.get());
    QLabel* value1 = new QLabel(window.get());
    QLabel* value2 = new QLabel(window.get());

    GraphWindow() {
        info.SetItemNames(settings);
        view = new CGraphView(info, log, false, window.get());
        view->setGeometry(10, 10, 575, 200); // plot 40 to 535: W = 495
        view->BindControls(zoom, bar, dateTime, value1, value2);
        window->resize(600, 260);
        window->show();
    }
    void Append(int count) {
        for (int i = 0; i < count; ++i) {
            // Each record is built from its own index, so record n always holds
            // GraphTestRecord(n). The view is notified after every single push, not once at the
            // end.
            log.push_back(GraphTestRecord(static_cast<int>(log.size())));
            view->OnRecordAppended();
        }
    }
};

TEST(GraphView, MouseSetsTheCursorInsideThePlotOnly) {
    GraphWindow w;
    // An empty log: a click in the plot only blanks the date label.
    QTest::mouseClick(w.view, Qt::LeftButton, {}, QPoint(300, 100));
    EXPECT_EQ(w.dateTime->text(), QStringLiteral(" "));
    EXPECT_EQ(w.value1->text(), QString());

    w.Append(150);
    QTest::mouseClick(w.view, Qt::LeftButton, {}, QPoint(535 - 10, 100)); // 2 places back: record 147
    // m_nCursor counts places back from the plot's right edge: (535 - 525) / 4.95 is about 2.02,
    // truncated to 2, and 149 - 2 gives the list row 147.
    EXPECT_EQ(w.view->Controller().Navigation().m_nCursor, 2);
    EXPECT_EQ(w.dateTime->text(), QStringLiteral("2024/03/05 07:02:27"));
    EXPECT_EQ(w.value1->text(), QStringLiteral("RSOC\n54 ％"));
    EXPECT_EQ(w.value2->text(), QStringLiteral("Temp\n33.5 ℃"));
    EXPECT_EQ(w.view->CursorListRow(), 147);

    // Outside the plot, or with another button: nothing changes.
    QTest::mouseClick(w.view, Qt::LeftButton, {}, QPoint(20, 100));
    // The right edge itself is outside: the plot accepts 40 <= x < 535.
    QTest::mouseClick(w.view, Qt::LeftButton, {}, QPoint(535, 100));
    QTest::mouseClick(w.view, Qt::RightButton, {}, QPoint(300, 100));
    EXPECT_EQ(w.view->Controller().Navigation().m_nCursor, 2);

    // Dragging with the left button held moves the cursor; moving without it does not.
    QTest::mousePress(w.view, Qt::LeftButton, {}, QPoint(530, 100));
    // Built by hand so that the move carries the held left button in its buttons mask. The first
    // point is the widget-local position the view uses: 535 - 500 = 35 pixels back.
    QMouseEvent drag(QEvent::MouseMove, QPointF(500, 100), QPointF(510, 110), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(w.view, &drag);
    EXPECT_EQ(w.view->Controller().Navigation().m_nCursor, 7); // 35 / 4.95
    QTest::mouseRelease(w.view, Qt::LeftButton, {}, QPoint(500, 100));
    QMouseEvent hover(QEvent::MouseMove, QPointF(300, 100), QPointF(310, 110), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(w.view, &hover);
    EXPECT_EQ(w.view->Controller().Navigation().m_nCursor, 7);

    // Clearing the log empties the readouts and leaves "jump to the cursor row" nothing to do.
    w.log.clear();
    w.view->OnLogCleared();
    EXPECT_EQ(w.dateTime->text(), QString());
    EXPECT_EQ(w.value1->text(), QString());
    EXPECT_EQ(w.value2->text(), QString());
    // With no records left, CursorListRow yields an empty result instead of a row.
    EXPECT_FALSE(w.view->CursorListRow());
}

TEST(GraphView, TrackbarAndScrollBarDriveTheView) {
    GraphWindow w;
    EXPECT_EQ(w.zoom->minimum(), 0);
    EXPECT_EQ(w.zoom->maximum(), 10);
    EXPECT_FALSE(w.bar->isEnabled());
    w.Append(150);
    EXPECT_TRUE(w.bar->isEnabled());
    // 150 records with 100 places on screen leave 150 - 100 = 50 scroll steps. The bar starts at
    // its maximum, and its value is 50 minus m_nScroll: 49 after one step, 29 after a page step of
    // 20.
    EXPECT_EQ(w.bar->maximum(), 50);
    EXPECT_EQ(w.bar->value(), 50);

    w.bar->triggerAction(QAbstractSlider::SliderSingleStepSub); // the left arrow
    EXPECT_EQ(w.view->Controller().Navigation().m_nScroll, 1);
    EXPECT_EQ(w.bar->value(), 49);
    w.bar->triggerAction(QAbstractSlider::SliderPageStepSub);
    EXPECT_EQ(w.view->Controller().Navigation().m_nScroll, 21);
    EXPECT_EQ(w.bar->value(), 29);
    w.bar->triggerAction(QAbstractSlider::SliderToMaximum); // to an end: the view stays
    EXPECT_EQ(w.view->Controller().Navigation().m_nScroll, 21);
    EXPECT_EQ(w.bar->value(), 29);
    w.bar->setSliderDown(true); // dragging the thumb
    w.bar->setSliderPosition(10);
    // While the thumb is held down, a position change is applied at once: 50 - 10 = 40.
    EXPECT_EQ(w.view->Controller().Navigation().m_nScroll, 40);
    EXPECT_EQ(w.bar->sliderPosition(), 10);
    w.bar->setSliderDown(false);

    w.zoom->setValue(1); // 300 samples
    // 300 places hold all 150 records, so nothing is left to scroll. The bar is disabled, the
    // scroll resets to 0, and every record becomes a point.
    EXPECT_FALSE(w.bar->isEnabled());
    EXPECT_EQ(w.view->Controller().Navigation().m_nScroll, 0);
    EXPECT_EQ(w.view->Controller().Navigation().m_nZoom, 1);
    EXPECT_EQ(w.view->Controller().Points().m_nPoints, 150);
}

TEST(GraphView, PaintsTheRenderedPictureAndFollowsItsSize) {
    GraphWindow w;
    w.Append(120);
    w.view->UpdateCursorReadout(30);
    // Converted so that the grabbed widget and DrawGraph's image can be compared pixel for pixel.
    const QImage shown = w.view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shown, w.view->Controller().DrawGraph());

    w.view->resize(700, 180);
    // GraphRect is left, top, right, bottom. The 40-pixel side margins stay, so the right edge is
    // 700 - 40 = 660. The plot now fills the full 180-pixel height.
    EXPECT_EQ(w.view->Controller().Layout().m_rcPlot, (GraphRect{40, 0, 660, 180}));
    EXPECT_EQ(w.view->Controller().Points().m_ptGraph[0][0].x(), 660);
    w.view->SetScale(1.5, 1.5);
    // Margins scale with the factor, 40 * 1.5 = 60, so the right edge becomes 700 - 60 = 640.
    EXPECT_EQ(w.view->Controller().Layout().m_rcPlot, (GraphRect{60, 0, 640, 180}));
}

} // namespace
