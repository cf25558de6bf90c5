#pragma once
// The graph control of the main window (control 1054): shows the picture of its CGraphController,
// drawn off-screen and copied in one step, so it never flickers. A left-button press, and every
// move while that button is held, inside the plot puts the cursor on the sample under the mouse.
//
// The main window creates it at the control's place and may bind its neighbours to it: the zoom
// trackbar (1047), the scroll bar (1055) and the three readout labels (1048, 1049, 1052). Bound
// controls are driven from here; the window's remaining duties are the calls below.
//
// Markers A and B: Shift+press puts A on the record under the mouse and Ctrl+press puts B there;
// moving with the button still held drags that marker. A plain press still moves the cursor. The
// context menu sets either marker on the record under the mouse (on the cursor's record when the
// menu is opened from the keyboard), clears them, and offers the statistics, the range export and
// the picture of the graph, which the window carries out.

#include "graph/GraphController.h"

#include <QPointer>
#include <QWidget>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

class QLabel;
class QMenu;
class QScrollBar;
class QSlider;

class CGraphView : public QWidget {
    Q_OBJECT

public:
    // `info` and `records` are the main window's and outlive the view.
    CGraphView(const CGraphInfo& info, const CLogRecords& records, bool extended, QWidget* parent = nullptr);

    // Screen scale factors (pixels per inch / 96); the graph font follows the vertical one.
    void SetScale(double dpiX, double dpiY);

    // Takes over the zoom trackbar (range 0 to 10 at the current zoom), the scroll bar (disabled
    // until there are more records than one plot width shows) and the readout labels. Any may be null.
    void BindControls(QSlider* zoom, QScrollBar* scrollBar, QLabel* dateTime, QLabel* value1, QLabel* value2);

    // Plot rectangle and scales for the current size; also done on every resize.
    void LayoutGraph();
    // Something drawn with the log (graph/GraphLayer.h; not owned), or none; then LayerChanged.
    void SetLayer(IGraphLayer* layer);
    // What the layer draws or its axis changed: rebuilds, redraws, and disables the zoom trackbar and
    // the scroll bar while the layer's own axis fits everything into the plot.
    void LayerChanged();
    // Right after a record was appended to the log (and the window's other fields were updated).
    void OnRecordAppended();
    // After the log was cleared.
    void OnLogCleared();
    // After the loader appended `loaded` records to the cleared log.
    void OnLogLoaded(int64_t loaded);
    // After the window's CGraphInfo took a dialog's settings (CGraphInfo::Assign).
    void ApplySettings();
    // Puts the cursor `place` records back from the newest and refreshes the readouts.
    void UpdateCursorReadout(int64_t place);
    // The log list row of the cursor's record, for the "jump to the cursor row" button; nothing when
    // the cursor is on no record.
    std::optional<int32_t> CursorListRow() const { return m_graph.CursorListRow(); }

    // Zoom trackbar and scroll bar events, for a window that does not bind those controls.
    void OnZoom(int position);
    // Returns true when the scroll bar's thumb is to be set to Controller().ScrollBar().pos.
    bool OnScroll(ScrollEvent event, int trackPos);

    const CGraphController& Controller() const { return m_graph; }
    CGraphController& Controller() { return m_graph; }

    // Marker A (kMarkerA) or B (kMarkerB) on a record (index from the oldest), or none.
    void SetMarker(int marker, std::optional<size_t> record);
    void ClearMarkers();

    // The context menu for a point of the view (the cursor's record when `atCursor`), owned by the
    // view until the caller deletes it.
    QMenu* BuildContextMenu(QPoint pos, bool atCursor);
    // Adds the commands of another part of the window (the overlays) at the end of every context menu.
    void SetContextMenuExtension(std::function<void(QMenu&)> extend) { m_extendMenu = std::move(extend); }

signals:
    // The readout texts changed (Controller().Readout()).
    void readoutChanged();
    // A marker was set, moved or cleared (also by clearing the log).
    void markersChanged();
    // Records were appended, loaded or cleared.
    void recordsChanged();
    // Context menu commands for the window.
    void statisticsRequested();
    void exportRangeRequested();
    void saveImageRequested();
    void copyImageRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void Relayout();
    void OnScrollAction(int action);
    void CursorFromMouse(QPoint pos);
    void MarkerFromMouse(int marker, QPoint pos);
    void SyncScrollBar();
    void SyncReadout();

    CGraphController m_graph;
    QPointer<QSlider> m_zoom;
    QPointer<QScrollBar> m_scrollBar;
    QPointer<QLabel> m_dateTime;
    QPointer<QLabel> m_value1;
    QPointer<QLabel> m_value2;
    std::optional<int> m_dragMarker; // the marker a Shift or Ctrl press took, while the button is held
    std::function<void(QMenu&)> m_extendMenu;
};
