/*
 * Each window notification and each mouse, zoom or scroll event is passed to the CGraphController,
 * whose scroll-bar state and readout texts are then copied into whichever controls were bound,
 * followed by a repaint request. The controller must be given the widget's size and laid out
 * before it draws; paintEvent redoes this itself when the plot rectangle no longer matches the
 * widget. Markers are compared before and after each change, so markersChanged is emitted only
 * when one really moved. Bound controls are held as QPointer and checked before every use, so any
 * of them may be null or already deleted.
 */
#include "graph/ui/GraphView.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSlider>

CGraphView::CGraphView(const CGraphInfo& info, const CLogRecords& records, bool extended, QWidget* parent)
    : QWidget(parent), m_graph(info, records, extended) {
    setObjectName(QStringLiteral("1054"));
    setAccessibleName(QStringLiteral("Graph"));
    // The picture covers every pixel: no background erase, so nothing flickers in between.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
}

void CGraphView::SetScale(double dpiX, double dpiY) {
    m_graph.SetScale(dpiX, dpiY);
    LayoutGraph();
}

void CGraphView::BindControls(QSlider* zoom, QScrollBar* scrollBar, QLabel* dateTime, QLabel* value1,
                              QLabel* value2) {
    m_zoom = zoom;
    m_scrollBar = scrollBar;
    m_dateTime = dateTime;
    m_value1 = value1;
    m_value2 = value2;
    if (m_zoom) {
        m_zoom->setRange(0, kMaxZoom);
        m_zoom->setTickPosition(QSlider::TicksBelow);
        m_zoom->setTickInterval(1);
        m_zoom->setPageStep(1);
        // The value is set before the valueChanged connection, so binding does not run OnZoom; the
        // range is set first so the current zoom is not clamped by the slider's old range.
        m_zoom->setValue(m_graph.Navigation().m_nZoom);
        connect(m_zoom, &QSlider::valueChanged, this, &CGraphView::OnZoom);
    }
    if (m_scrollBar) {
        m_scrollBar->setSingleStep(1);
        m_scrollBar->setPageStep(kScrollPage);
        connect(m_scrollBar, &QScrollBar::actionTriggered, this, &CGraphView::OnScrollAction);
        SyncScrollBar();
    }
    SyncReadout();
}

void CGraphView::Relayout() {
    // Order matters: the layout reads the control size, and the points are built from the layout's
    // plot rectangle and scales.
    m_graph.SetControlSize(width(), height());
    m_graph.LayoutGraph();
    m_graph.BuildGraphPoints();
}

void CGraphView::LayoutGraph() {
    Relayout();
    update();
}

void CGraphView::SetLayer(IGraphLayer* layer) {
    m_graph.SetLayer(layer);
    LayerChanged();
}

void CGraphView::LayerChanged() {
    Relayout();
    if (m_zoom) {
        // While a layer owns the axis everything already fits the plot, so zooming is switched
        // off.
        m_zoom->setEnabled(!m_graph.LayerOwnsAxis());
    }
    SyncScrollBar();
    SyncReadout();
    update();
}

void CGraphView::OnRecordAppended() {
    m_graph.OnRecordAppended();
    SyncScrollBar();
    update();
    emit recordsChanged();
}

void CGraphView::OnLogCleared() {
    // Read before clearing, because clearing removes the markers and markersChanged would
    // otherwise not know whether any existed.
    const bool hadMarkers = m_graph.Markers().Any();
    m_graph.OnLogCleared();
    SyncScrollBar();
    SyncReadout();
    update();
    if (hadMarkers) {
        emit markersChanged();
    }
    emit recordsChanged();
}

void CGraphView::OnLogLoaded(int64_t loaded) {
    m_graph.OnLogLoaded(loaded);
    SyncScrollBar();
    update();
    emit recordsChanged();
}

void CGraphView::ApplySettings() {
    // Passes the current size first, as Relayout does, so the settings are laid out for the
    // widget's present dimensions.
    m_graph.SetControlSize(width(), height());
    m_graph.ApplySettings();
    SyncReadout();
    update();
}

void CGraphView::UpdateCursorReadout(int64_t place) {
    // Repaints only when the controller reports that the cursor moved; the readout texts are
    // refreshed either way.
    if (m_graph.UpdateCursorReadout(place)) {
        update();
    }
    SyncReadout();
}

void CGraphView::OnZoom(int position) {
    m_graph.SetControlSize(width(), height());
    m_graph.OnZoom(position);
    SyncScrollBar();
    update();
}

bool CGraphView::OnScroll(ScrollEvent event, int trackPos) {
    const bool setThumb = m_graph.OnScroll(event, trackPos);
    update();
    return setThumb;
}

void CGraphView::OnScrollAction(int action) {
    if (!m_scrollBar) {
        return;
    }
    // Actions with no mapping (such as SliderNoAction) are passed on as EndScroll.
    ScrollEvent event = ScrollEvent::EndScroll;
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
        event = ScrollEvent::LineLeft;
        break;
    case QAbstractSlider::SliderSingleStepAdd:
        event = ScrollEvent::LineRight;
        break;
    case QAbstractSlider::SliderPageStepSub:
        event = ScrollEvent::PageLeft;
        break;
    case QAbstractSlider::SliderPageStepAdd:
        event = ScrollEvent::PageRight;
        break;
    case QAbstractSlider::SliderMove:
        event = ScrollEvent::ThumbTrack;
        break;
    case QAbstractSlider::SliderToMinimum:
        event = ScrollEvent::LeftEnd;
        break;
    case QAbstractSlider::SliderToMaximum:
        event = ScrollEvent::RightEnd;
        break;
    default:
        break;
    }
    // The slider has already moved its thumb for this action; it commits whatever position is set
    // here once this slot returns.
    if (OnScroll(event, m_scrollBar->sliderPosition())) {
        // When the controller asks for it, its own position overrides the thumb position the
        // slider would otherwise commit, e.g. after it clamps a drag or a page step at the end of
        // the log.
        m_scrollBar->setSliderPosition(m_graph.ScrollBar().pos);
    }
}

void CGraphView::SyncScrollBar() {
    if (!m_scrollBar) {
        return;
    }
    const ScrollBarState& state = m_graph.ScrollBar();
    // A layer's own axis fits everything into the plot: nothing to scroll.
    m_scrollBar->setEnabled(state.enabled && !m_graph.LayerOwnsAxis());
    // The range is set before the value, so the position is not clamped to the previous range.
    m_scrollBar->setRange(state.min, state.max);
    m_scrollBar->setValue(state.pos);
}

void CGraphView::SyncReadout() {
    const GraphReadout& readout = m_graph.Readout();
    if (m_dateTime) {
        m_dateTime->setText(readout.dateTime);
    }
    if (m_value1) {
        m_value1->setText(readout.value1);
    }
    if (m_value2) {
        m_value2->setText(readout.value2);
    }
    // Emitted even when no label is bound, so other listeners still learn of the new texts.
    emit readoutChanged();
}

void CGraphView::paintEvent(QPaintEvent*) {
    // Catches a size the controller has not seen yet, such as a first paint that arrives before
    // any resize event.
    if (m_graph.Layout().m_rcGraph.Width() != width() || m_graph.Layout().m_rcGraph.Height() != height()) {
        Relayout();
    }
    const QImage& picture = m_graph.DrawGraph();
    QPainter painter(this);
    // No picture to copy: the opaque-paint attribute means nothing else fills the widget, so it is
    // painted white here.
    if (picture.isNull()) {
        painter.fillRect(rect(), Qt::white);
        return;
    }
    painter.drawImage(0, 0, picture);
}

void CGraphView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayoutGraph();
}

void CGraphView::CursorFromMouse(QPoint pos) {
    // When the controller reports no move (the point is outside the plot), neither a repaint nor a
    // readout update happens.
    if (m_graph.MoveCursorTo(pos)) {
        update();
        SyncReadout();
    }
}

void CGraphView::MarkerFromMouse(int marker, QPoint pos) {
    // A point on no record leaves the marker where it was instead of clearing it.
    if (const std::optional<size_t> record = m_graph.RecordAt(pos)) {
        SetMarker(marker, record);
    }
}

void CGraphView::SetMarker(int marker, std::optional<size_t> record) {
    // A copy, because the controller changes its markers in place.
    const GraphMarkers before = m_graph.Markers();
    m_graph.SetMarker(marker, record);
    if (m_graph.Markers() != before) {
        update();
        emit markersChanged();
    }
}

void CGraphView::ClearMarkers() {
    if (m_graph.Markers().Any()) {
        m_graph.ClearMarkers();
        update();
        emit markersChanged();
    }
}

void CGraphView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        const Qt::KeyboardModifiers modifiers = event->modifiers();
        // Shift is tested first, so Shift+Ctrl takes marker A.
        m_dragMarker.reset();
        if (modifiers & Qt::ShiftModifier) {
            m_dragMarker = kMarkerA;
        } else if (modifiers & Qt::ControlModifier) {
            m_dragMarker = kMarkerB;
        }
        if (m_dragMarker) {
            MarkerFromMouse(*m_dragMarker, event->position().toPoint());
        } else {
            CursorFromMouse(event->position().toPoint());
        }
    }
    event->accept();
}

void CGraphView::mouseMoveEvent(QMouseEvent* event) {
    // buttons() reports the buttons held during the move; button() would be NoButton here.
    if (event->buttons() & Qt::LeftButton) {
        if (m_dragMarker) {
            MarkerFromMouse(*m_dragMarker, event->position().toPoint());
        } else {
            CursorFromMouse(event->position().toPoint());
        }
    }
    event->accept();
}

void CGraphView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        m_dragMarker.reset();
    }
    event->accept();
}

QMenu* CGraphView::BuildContextMenu(QPoint pos, bool atCursor) {
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("graphContextMenu"));
    menu->setAccessibleName(QStringLiteral("Graph menu"));
    // anyRecord follows the cursor, not the click point: a right-click on empty space disables the
    // two marker items yet keeps statistics and export enabled while the cursor sits on a record.
    const std::optional<size_t> record = atCursor ? m_graph.CursorRecord() : m_graph.RecordAt(pos);
    const bool anyRecord = m_graph.CursorRecord().has_value();
    auto add = [menu](const char* name, const QString& text, bool enabled) {
        QAction* a = menu->addAction(text);
        a->setObjectName(QLatin1String(name));
        a->setEnabled(enabled);
        return a;
    };
    connect(add("setMarkerA", QStringLiteral("Set marker A here"), record.has_value()), &QAction::triggered, this,
            [this, record] { SetMarker(kMarkerA, record); });
    connect(add("setMarkerB", QStringLiteral("Set marker B here"), record.has_value()), &QAction::triggered, this,
            [this, record] { SetMarker(kMarkerB, record); });
    connect(add("clearMarkers", QStringLiteral("Clear markers"), m_graph.Markers().Any()), &QAction::triggered, this,
            &CGraphView::ClearMarkers);
    menu->addSeparator();
    connect(add("rangeStatistics", QStringLiteral("Range statistics..."), anyRecord), &QAction::triggered, this,
            &CGraphView::statisticsRequested);
    connect(add("exportRange", QStringLiteral("Export range..."), anyRecord), &QAction::triggered, this,
            &CGraphView::exportRangeRequested);
    menu->addSeparator();
    connect(add("saveGraphImage", QStringLiteral("Save graph image..."), true), &QAction::triggered, this,
            &CGraphView::saveImageRequested);
    connect(add("copyGraph", QStringLiteral("Copy graph"), true), &QAction::triggered, this,
            &CGraphView::copyImageRequested);
    // The extension sees the finished menu and appends its own commands after a separator.
    if (m_extendMenu) {
        menu->addSeparator();
        m_extendMenu(*menu);
    }
    return menu;
}

void CGraphView::contextMenuEvent(QContextMenuEvent* event) {
    const bool fromKeyboard = event->reason() == QContextMenuEvent::Keyboard;
    QMenu* menu = BuildContextMenu(event->pos(), fromKeyboard);
    // popup() does not block, so the menu deletes itself once it closes instead of being freed
    // here.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
    event->accept();
}
