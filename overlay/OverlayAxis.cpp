/*
 * Maps aligned positions to pixel columns and builds a log's two overlay curves. CRecordAxisMap
 * ties positions to the columns where the log's own graph draws its visible samples, interpolating
 * between them and extending linearly beyond them. FittedAxis is a plain linear map from a
 * position range onto the plot's width. BuildAlignedCurves takes the records whose positions fall
 * in [from, to], plus one neighbour on each side, maps them through either axis, and feeds each
 * graph's points to a CColumnEnvelope.
 */
#include "overlay/OverlayAxis.h"

#include "graph/ColumnEnvelope.h"
#include "graph/GraphNumeric.h"

#include <algorithm>
#include <array>
#include <cmath>

void CRecordAxisMap::Build(const GraphLayout& layout, const CGraphNavigation& nav,
                           const AlignedPositions& logPositions, size_t recordCount) {
    m_u.clear();
    m_x.clear();
    // Only positions that start at record 0 line up with the record indexes the navigation uses;
    // anything else leaves the map empty.
    if (logPositions.first != 0) {
        return;
    }
    const int64_t n = static_cast<int64_t>(std::min(recordCount, logPositions.End()));
    // E.g. n = 100 with 30 visible samples and a scroll of 5: 30 shown, from record 65 to the
    // newest shown, 94.
    const int64_t shown = std::min<int64_t>(nav.VisibleSamples(), n - nav.m_nScroll);
    if (shown <= 0) {
        return;
    }
    // Sample i places back from the newest visible one stands where the log's own curve draws it.
    const double right = layout.m_rcPlot.right;
    const double perSample = layout.m_dPixPerSample[0];
    m_perSecond = perSample; // while no two visible samples are apart in time: a period of a second
    // The oldest sample is pushed first, so m_u follows record order; the newest lands on the
    // right edge.
    for (int64_t i = shown - 1; i >= 0; --i) {
        m_u.push_back(logPositions.positions[static_cast<size_t>(n - 1 - nav.m_nScroll - i)]);
        m_x.push_back(right - perSample * static_cast<double>(i));
    }
}

double CRecordAxisMap::X(double u) const {
    const size_t m = m_u.size();
    const auto past = std::upper_bound(m_u.begin(), m_u.end(), u);
    if (past != m_u.begin() && past != m_u.end()) {
        const size_t j = static_cast<size_t>(past - m_u.begin()) - 1;
        // Interpolation between neighbours; upper_bound makes m_u[j] <= u < m_u[j + 1], so the
        // divisor is never 0. E.g. m_u 0, 2, 4 with m_x 100, 110, 120 and u = 3 gives 115.
        return m_x[j] + (u - m_u[j]) / (m_u[j + 1] - m_u[j]) * (m_x[j + 1] - m_x[j]);
    }
    // A u equal to the last position lands on the newest column.
    if (past == m_u.end() && u == m_u.back()) {
        return m_x.back();
    }
    // Beyond the visible samples: on at the spacing of the nearest pair that is apart in time.
    const bool before = past == m_u.begin();
    const size_t edge = before ? 0 : m - 1;
    // The slope comes from the pair nearest the edge whose positions differ; with one sample or
    // all positions equal, m_perSecond is used. With the numbers above, u = -1 gives 100 - 5 = 95.
    double slope = m_perSecond;
    if (m > 1) {
        for (size_t k = 1; k < m; ++k) {
            const size_t a = before ? k - 1 : m - 1 - k;
            const size_t b = before ? k : m - k;
            if (m_u[b] != m_u[a]) {
                slope = (m_x[b] - m_x[a]) / (m_u[b] - m_u[a]);
                break;
            }
        }
    }
    return m_x[edge] + (u - m_u[edge]) * slope;
}

double FittedAxis::X(double u) const {
    // E.g. left 0, right 100, x0 50, x1 250: u = 25 gives 100.
    return x0 + (u - left) / (right - left) * (x1 - x0);
}

double FittedAxis::PositionAt(int32_t x) const {
    return left + static_cast<double>(x - x0) / (x1 - x0) * (right - left);
}

FittedAxis MakeFittedAxis(const GraphLayout& layout, double left, double right) {
    FittedAxis axis;
    axis.x0 = layout.m_rcPlot.left;
    // At least one pixel wide, so the divisions below never divide by 0.
    axis.x1 = std::max(layout.m_rcPlot.right, layout.m_rcPlot.left + 1);
    // Non-finite bounds fall back to 0..1.
    if (!(std::isfinite(left) && std::isfinite(right))) {
        left = 0;
        right = 1;
    }
    // Equal bounds are widened: 10..10 becomes 5..15, and 0..0 becomes -1..1.
    if (left == right) {
        const double half = std::max(1.0, std::abs(left) * 0.5);
        left -= half;
        right += half;
    }
    axis.left = left;
    axis.right = right;
    return axis;
}

int32_t CurveY(const GraphLayout& layout, const CGraphNavigation& nav, int graph, double value) {
    if (value == NO_VALUE) {
        value = 0.0; // drawn where the log's own curve draws a Standby record
    }
    // The baseline lies 15 DPI-scaled units above the plot bottom, and values rise from it by
    // their distance from the graph minimum.
    const double base = layout.m_rcPlot.bottom - 15 * layout.m_dDpiY;
    return TruncToPixel(base - (value - nav.m_graphRange[graph].dMin) * layout.m_dPixPerUnit[graph]);
}

namespace {

template <typename Axis>
void BuildCurves(GraphPolylines& lines, const CLogRecords& records, const AlignedPositions& positions, double from,
                 double to, const Axis& axis, const GraphLayout& layout, const CGraphNavigation& nav, bool extended) {
    for (std::vector<QPoint>& line : lines.m_ptLine) {
        line.clear();
    }
    // Only records that exist and have a position are used.
    const size_t held = records.size() > positions.first ? records.size() - positions.first : 0;
    const size_t count = std::min(positions.positions.size(), held);
    if (count == 0) {
        return;
    }
    const size_t fromIndex = FirstPositionFrom(positions, from);
    // One record before `from` is included, so the line enters from outside the range.
    const size_t begin = fromIndex > 0 ? fromIndex - 1 : 0;
    size_t end = FirstPositionFrom(positions, to);
    while (end < count && !PositionBefore(positions, to, positions.positions[end])) {
        ++end; // past every position equal to `to`
    }
    // One record past the last position at or before `to` is included, for the same reason.
    end = std::min(count, end + 1);
    if (begin >= end) {
        return;
    }
    std::array<CColumnEnvelope, 2> envelope{CColumnEnvelope(lines.m_ptLine[0]), CColumnEnvelope(lines.m_ptLine[1])};
    const std::array<bool, 2> drawn{!IsNoneItem(nav.m_nGraphItem[0], extended),
                                    !IsNoneItem(nav.m_nGraphItem[1], extended)};
    // Both curves in one pass, so each record is read from memory once.
    size_t i = begin;
    while (i < end) {
        size_t run = 0;
        const LOGDATA* r = records.Run(positions.first + i, &run);
        // The run is clipped so it does not pass `end`.
        run = std::min(run, end - i);
        for (const LOGDATA* const last = r + run; r < last; ++r, ++i) {
            const int32_t x = TruncToPixel(axis.X(positions.positions[i]));
            for (int g = 0; g < 2; ++g) {
                // A graph set to no item gets no points, but both envelopes are still flushed
                // after the pass.
                if (drawn[g]) {
                    envelope[g].Add(x, CurveY(layout, nav, g, GraphValue(*r, nav.m_nGraphItem[g], extended)), i);
                }
            }
        }
    }
    envelope[0].Flush();
    envelope[1].Flush();
}

} // namespace

void BuildAlignedCurves(GraphPolylines& lines, const CLogRecords& records, const AlignedPositions& positions,
                        double from, double to, const CRecordAxisMap& axis, const GraphLayout& layout,
                        const CGraphNavigation& nav, bool extended) {
    // Both overloads share one template and differ only in the axis type.
    BuildCurves(lines, records, positions, from, to, axis, layout, nav, extended);
}

void BuildAlignedCurves(GraphPolylines& lines, const CLogRecords& records, const AlignedPositions& positions,
                        double from, double to, const FittedAxis& axis, const GraphLayout& layout,
                        const CGraphNavigation& nav, bool extended) {
    BuildCurves(lines, records, positions, from, to, axis, layout, nav, extended);
}
