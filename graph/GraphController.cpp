/*
 * Owns the graph's view state and runs each window operation by delegating the arithmetic to the
 * free functions of graph/GraphGeometry.h with its own layout, navigation and records. Event
 * handlers update the navigation first, then relayout when the scales change, then rebuild the
 * points, so each step reads the state the previous one left. While an attached layer owns the
 * axis, cursor, marker and hit-test queries go to the layer instead of the record places. The font
 * and picture are made only when drawing or painting.
 */
#include "graph/GraphController.h"

#include "graph/GraphRenderer.h"
#include "graph/GraphText.h"

#include <algorithm>

CGraphController::CGraphController(const CGraphInfo& info, const CLogRecords& records, bool extended)
    : m_info(info), m_records(records), m_bExtended(extended), m_nav(info) {}

void CGraphController::SetScale(double dpiX, double dpiY) {
    // A new vertical scale changes the font size, so the cached font is dropped and GraphFont
    // remakes it from m_dDpiY on its next use.
    if (dpiX != m_dDpiX || dpiY != m_dDpiY) {
        m_fontGraph.reset();
    }
    m_dDpiX = dpiX;
    m_dDpiY = dpiY;
}

void CGraphController::SetControlSize(int32_t width, int32_t height) {
    // Negative sizes are clamped to 0 so the layout never gets a negative rectangle.
    m_nWidth = std::max(0, width);
    m_nHeight = std::max(0, height);
}

void CGraphController::LayoutGraph() {
    m_layout =
        ::LayoutGraph(m_nWidth, m_nHeight, m_dDpiX, m_dDpiY, m_nav.VisibleSamples(), m_nav.m_graphRange);
}

void CGraphController::BuildGraphPoints() {
    ::BuildGraphPoints(m_points, m_layout, m_nav, m_records, m_bExtended);
    // The layer is rebuilt after the log's points, with the same layout and navigation, so both
    // are drawn on the same scales.
    if (m_pLayer) {
        m_pLayer->Build(m_layout, m_nav);
    }
}

void CGraphController::SetLayer(IGraphLayer* layer) {
    m_pLayer = layer;
}

std::optional<int32_t> CGraphController::CursorLineX() const {
    if (LayerOwnsAxis()) {
        return m_pLayer->CursorX();
    }
    return ::CursorLineX(m_layout, m_nav, m_records);
}

const QFont& CGraphController::GraphFont() {
    if (!m_fontGraph) {
        m_fontGraph = MakeGraphFont(m_dDpiY);
    }
    return *m_fontGraph;
}

GraphScene CGraphController::Scene() const {
    if (LayerOwnsAxis()) {
        // With the axis owned by the layer, the scene takes its log polylines and axis texts from
        // the layer rather than from the record points.
        return {m_info,       m_bExtended,    m_layout, m_points, m_nav, CursorLineX(), m_pLayer->LogLines(),
                MarkerLinesX(), nullptr, m_pLayer->AxisTexts(), m_pLayer};
    }
    return {m_info, m_bExtended, m_layout, m_points, m_nav, CursorLineX(), nullptr, MarkerLinesX(), nullptr, {}, m_pLayer};
}

const QImage& CGraphController::DrawGraph() {
    RenderGraph(m_image, GraphFont(), Scene());
    return m_image;
}

void CGraphController::PaintGraph(QPainter& p) {
    ::PaintGraph(p, GraphFont(), Scene());
}

void CGraphController::SetMarker(int marker, std::optional<size_t> record) {
    // An index past the newest record clears the marker instead of keeping an index that names no
    // record.
    if (record && *record >= m_records.size()) {
        record.reset();
    }
    // Any int selects a slot by its lowest bit, so odd values set marker B and even values set
    // marker A.
    m_markers.record[marker & 1] = record;
}

void CGraphController::ClearMarkers() {
    m_markers = {};
}

std::array<std::optional<int32_t>, 2> CGraphController::MarkerLinesX() const {
    std::array<std::optional<int32_t>, 2> x;
    for (int m = 0; m < 2; ++m) {
        if (!m_markers.record[m]) {
            continue;
        }
        x[m] = LayerOwnsAxis() ? m_pLayer->XOfRecord(*m_markers.record[m])
                               : MarkerLineX(m_layout, m_nav, RecordCount(), *m_markers.record[m]);
    }
    return x;
}

std::optional<size_t> CGraphController::RecordAt(QPoint pos) const {
    if (LayerOwnsAxis()) {
        return InPlot(pos) ? m_pLayer->RecordAtX(pos.x()) : std::nullopt;
    }
    return ::RecordAt(m_layout, m_nav, RecordCount(), pos);
}

bool CGraphController::InPlot(QPoint pos) const {
    // The rule of the cursor's clicks (CursorPlaceAt in graph/GraphGeometry.h).
    return pos.x() >= m_layout.m_rcPlot.left && pos.x() < m_layout.m_rcPlot.right &&
           pos.y() >= m_layout.m_rcGraph.top && pos.y() < m_layout.m_rcGraph.bottom;
}

std::optional<size_t> CGraphController::CursorRecord() const {
    // Places count back from the newest record: with 10 records, place 0 is index 9 and place 3 is
    // index 6; a place beyond the oldest is clamped to index 0.
    const int64_t n = RecordCount();
    if (n <= 0) {
        return std::nullopt;
    }
    const int64_t place = std::clamp<int64_t>(m_nav.m_nCursor, 0, n - 1);
    return static_cast<size_t>(n - 1 - place);
}

void CGraphController::OnZoom(int32_t position) {
    m_nav.SetZoom(position, RecordCount());
    LayoutGraph();
    BuildGraphPoints();
}

bool CGraphController::OnScroll(ScrollEvent event, int32_t trackPos) {
    const bool setThumb = m_nav.Scroll(event, trackPos, RecordCount());
    BuildGraphPoints();
    return setThumb;
}

void CGraphController::OnRecordAppended() {
    m_nav.OnRecordAppended(RecordCount());
    BuildGraphPoints();
}

void CGraphController::OnLogCleared() {
    if (m_pLayer) {
        m_pLayer->RecordsReplaced();
    }
    // The layer is told before the navigation resets, so it drops its state about the old records
    // before the points are rebuilt.
    m_nav.OnLogCleared();
    m_markers = {};
    m_readout = {};
    // Clearing the point array leaves no stale coordinates from the old log in the slots the
    // rebuild does not fill.
    m_points.m_ptGraph = {};
    BuildGraphPoints();
}

void CGraphController::OnLogLoaded(int64_t loaded) {
    if (m_pLayer) {
        m_pLayer->RecordsReplaced();
    }
    m_nav.OnLogLoaded(loaded, RecordCount());
    BuildGraphPoints();
}

void CGraphController::ApplySettings() {
    m_nav.TakeSettings(m_info, m_bExtended);
    LayoutGraph();
    BuildGraphPoints();
    // The readout is refreshed for the current cursor place because the new items and settings can
    // change the value texts even when the place stays the same.
    UpdateCursorReadout(m_nav.m_nCursor);
}

bool CGraphController::UpdateCursorReadout(int64_t place) {
    const int64_t n = RecordCount();
    if (n == 0) {
        // The cursor is left where it was; only the date label changes.
        m_readout.dateTime = CursorDateTimeText(nullptr);
        return false;
    }
    // With 5 records, place 9 is pulled back to 4, the oldest record (index 0).
    place = std::clamp<int64_t>(place, 0, n - 1);
    const LOGDATA& record = m_records[static_cast<size_t>(n - 1 - place)];
    m_readout.dateTime = CursorDateTimeText(&record);
    // The stored cursor is an int32, so a place above INT32_MAX is stored as INT32_MAX.
    m_nav.m_nCursor = static_cast<int32_t>(std::min<int64_t>(place, INT32_MAX));
    m_readout.value1 = CursorValueText(m_info, record, m_nav.m_nGraphItem[0], m_bExtended);
    m_readout.value2 = CursorValueText(m_info, record, m_nav.m_nGraphItem[1], m_bExtended);
    return true;
}

std::optional<int64_t> CGraphController::CursorPlaceAt(QPoint pos) const {
    if (LayerOwnsAxis()) {
        const std::optional<size_t> record = RecordAt(pos);
        // The layer's record index is turned back into a place: with 10 records, index 7 is place
        // 2.
        return record ? std::optional<int64_t>(RecordCount() - 1 - static_cast<int64_t>(*record)) : std::nullopt;
    }
    return ::CursorPlaceAt(m_layout, m_nav, pos);
}

bool CGraphController::MoveCursorTo(QPoint pos) {
    if (LayerOwnsAxis()) {
        if (!InPlot(pos)) {
            return false;
        }
        // The layer's cursor follows the pointer even when no record lies under it; the readouts
        // change only when one does.
        m_pLayer->SetCursorX(pos.x());
        if (const std::optional<int64_t> place = CursorPlaceAt(pos)) {
            UpdateCursorReadout(*place);
        }
        return true;
    }
    const std::optional<int64_t> place = CursorPlaceAt(pos);
    if (!place) {
        return false;
    }
    UpdateCursorReadout(*place);
    return true;
}

std::optional<int32_t> CGraphController::CursorListRow() const {
    const int64_t n = RecordCount();
    // Unlike CursorRecord, an out-of-range cursor is not clamped here and gives no row.
    if (n <= 0 || m_nav.m_nCursor < 0 || m_nav.m_nCursor >= n) {
        return std::nullopt;
    }
    return m_records[static_cast<size_t>(n - 1 - m_nav.m_nCursor)].ListRow;
}

QString CGraphController::FormatAxisValue(double value, int graph) const {
    // Any int selects graph 0 or 1 by its lowest bit.
    return ::FormatAxisValue(m_info, value, m_nav.m_nGraphItem[graph & 1], m_bExtended);
}
