#pragma once
// The graph of the main window without the widget: it owns the view state (zoom, scroll, cursor,
// items and ranges in use), the layout, the points and the off-screen picture, and runs every graph
// operation of the window on them. The graph widget (graph/ui/GraphView.h) forwards its events here;
// tests drive it directly.
//
// It reads the window's CGraphInfo and record array, which outlive it.

#include "graph/GraphGeometry.h"
#include "graph/GraphInfo.h"
#include "graph/GraphLayer.h"
#include "graph/GraphMarkers.h"
#include "graph/GraphNavigation.h"
#include "graph/GraphRenderer.h"
#include "log/LogRecords.h"

#include <QFont>
#include <QImage>
#include <QPoint>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

class QPainter;

// Texts of the three cursor readout labels: date and time, graph 1's value, graph 2's value.
struct GraphReadout {
    QString dateTime;
    QString value1;
    QString value2;
    bool operator==(const GraphReadout&) const = default;
};

class CGraphController {
public:
    CGraphController(const CGraphInfo& info, const CLogRecords& records, bool extended);

    // Screen scale factors (pixels per inch / 96) and the graph control's client size. Neither
    // relayouts by itself.
    void SetScale(double dpiX, double dpiY);
    void SetControlSize(int32_t width, int32_t height);

    // Plot rectangle and scales for the control size, zoom and ranges.
    void LayoutGraph();
    // Points of the visible samples.
    void BuildGraphPoints();
    // Renders the picture from the current state and returns it.
    const QImage& DrawGraph();

    // Zoom trackbar at `position`: scroll bar, layout, points.
    void OnZoom(int32_t position);
    // A scroll bar event, then the points. Returns true when the scroll bar's thumb is to be set to
    // ScrollBar().pos (not while it is dragged).
    bool OnScroll(ScrollEvent event, int32_t trackPos);
    // After a record was appended: scroll bar, cursor (stays on its record), points.
    void OnRecordAppended();
    // After the log was cleared: cursor and scroll 0, readouts empty, no points.
    void OnLogCleared();
    // After the loader appended `loaded` records to the cleared log: cursor, scroll bar, points.
    void OnLogLoaded(int64_t loaded);
    // After the window's CGraphInfo took new settings: items, ranges, layout, points, readouts for
    // the cursor's record.
    void ApplySettings();

    // Moves the cursor to `place` (pulled back to the oldest record) and fills the readouts. Returns
    // false when the log is empty: then only the date readout changes, to a single blank.
    bool UpdateCursorReadout(int64_t place);
    // Cursor place under a point of the control, nothing outside the plot (or, while a layer owns the
    // axis, where the log has no record).
    std::optional<int64_t> CursorPlaceAt(QPoint pos) const;
    // A press or drag of the cursor at a point: the cursor goes to the record under it and the
    // readouts follow (a layer that owns the axis keeps the cursor's place even where the log has no
    // record). Returns false for a point outside the plot, where nothing changes.
    bool MoveCursorTo(QPoint pos);
    // List row of the cursor's record, nothing when the cursor is on no record.
    std::optional<int32_t> CursorListRow() const;

    // Scale label of `value` for graph 0 or 1 with its current item.
    QString FormatAxisValue(double value, int graph) const;

    // Markers A (kMarkerA) and B (kMarkerB) on records (index from the oldest); nothing removes one.
    // Clearing the log removes both.
    void SetMarker(int marker, std::optional<size_t> record);
    void ClearMarkers();
    const GraphMarkers& Markers() const { return m_markers; }
    // x of each marker's line, nothing for a marker that is not set or whose record is not visible.
    std::array<std::optional<int32_t>, 2> MarkerLinesX() const;
    // The record under a point of the control (the cursor's rule), nothing outside the plot.
    std::optional<size_t> RecordAt(QPoint pos) const;
    // The record the cursor is on, nothing with an empty log.
    std::optional<size_t> CursorRecord() const;

    // Something drawn with the log (not owned; it outlives the controller or is unset first), or none.
    // It is built with the points, so BuildGraphPoints (or a relayout) follows a change.
    void SetLayer(IGraphLayer* layer);
    IGraphLayer* Layer() const { return m_pLayer; }
    // True while the layer's axis replaces the records' places: zoom and scroll have no effect.
    bool LayerOwnsAxis() const { return m_pLayer && m_pLayer->OwnsAxis(); }

    // Paints the current picture, the same as DrawGraph's, with `p` onto a device of the control's
    // logical size (a picture at twice the pixels, an SVG file).
    void PaintGraph(QPainter& p);

    const CGraphNavigation& Navigation() const { return m_nav; }
    CGraphNavigation& Navigation() { return m_nav; }
    const ScrollBarState& ScrollBar() const { return m_nav.m_scrollBar; }
    const GraphLayout& Layout() const { return m_layout; }
    const GraphPoints& Points() const { return m_points; }
    const GraphReadout& Readout() const { return m_readout; }
    const QImage& Image() const { return m_image; }
    std::optional<int32_t> CursorLineX() const;
    bool Extended() const { return m_bExtended; }

private:
    int64_t RecordCount() const { return static_cast<int64_t>(m_records.size()); }
    bool InPlot(QPoint pos) const;
    const QFont& GraphFont(); // made on first use: fonts need the GUI application
    GraphScene Scene() const;

    const CGraphInfo& m_info;
    const CLogRecords& m_records;
    const bool m_bExtended;
    double m_dDpiX = 1.0;
    double m_dDpiY = 1.0;
    int32_t m_nWidth = 0;
    int32_t m_nHeight = 0;
    CGraphNavigation m_nav;
    GraphLayout m_layout;
    GraphPoints m_points;
    GraphReadout m_readout;
    GraphMarkers m_markers;
    std::optional<QFont> m_fontGraph;
    QImage m_image;
    IGraphLayer* m_pLayer = nullptr;
};
