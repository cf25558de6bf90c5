#pragma once
// The x of aligned positions (overlay/AlignedPositions.h) in the plot, and the curves of a log drawn
// by them.
//
// Two axes:
// - The window's own, where the log's visible samples stand at their places (zoom and scroll as
//   always) and a stored log is laid over them by elapsed time: a position between two samples lies
//   between their x in proportion, so a gap in the log's time stamps stretches the stored log with
//   it. Beyond the visible samples it goes on at the spacing of the nearest pair.
// - A fitted axis: a span of positions spread evenly over the plot, for passed charge, reference SOC,
//   or elapsed time where no log holds the places (an empty log, a picture of several whole logs).
//
// Both grow from left to right in the order of the records, so a curve's points come column by
// column; each pixel column keeps the lowest and the highest value of its records, so a stored log of
// a million records costs what its visible stretch costs, at most two points per column.

#include "graph/GraphGeometry.h"
#include "graph/GraphInfo.h"
#include "graph/GraphRenderer.h"
#include "overlay/AlignedPositions.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// The window's axis: positions of the visible samples of the log.
class CRecordAxisMap {
public:
    // `logPositions` are the elapsed times of the log's `recordCount` records (all of them).
    void Build(const GraphLayout& layout, const CGraphNavigation& nav, const AlignedPositions& logPositions,
               size_t recordCount);
    bool Empty() const { return m_u.empty(); }
    // Positions of the oldest and the newest visible sample.
    double Lowest() const { return m_u.front(); }
    double Highest() const { return m_u.back(); }
    double X(double u) const;

private:
    std::vector<double> m_u; // oldest visible sample first
    std::vector<double> m_x;
    double m_perSecond = 0;
};

// A span of positions spread over the plot from its left edge to its right one: `left` is the
// position drawn at the left edge, `right` the one at the right edge (left > right for a falling
// quantity).
struct FittedAxis {
    double left = 0;
    double right = 1;
    int32_t x0 = 0; // pixel of the left edge and of the right edge
    int32_t x1 = 1;

    double X(double u) const;
    double PositionAt(int32_t x) const;
};

// The fitted axis of the plot for positions from `left` to `right`; a span without extent is widened
// so nothing divides by zero.
FittedAxis MakeFittedAxis(const GraphLayout& layout, double left, double right);

// The y of a graph item's value as the log's own curve places it.
int32_t CurveY(const GraphLayout& layout, const CGraphNavigation& nav, int graph, double value);

// The curves of both graph items of `records` whose positions lie from `from` to `to` (in the order of
// the positions), and one record beyond each end so the lines reach the plot's edges; at most two
// points per pixel column.
void BuildAlignedCurves(GraphPolylines& lines, const CLogRecords& records, const AlignedPositions& positions,
                        double from, double to, const CRecordAxisMap& axis, const GraphLayout& layout,
                        const CGraphNavigation& nav, bool extended);
void BuildAlignedCurves(GraphPolylines& lines, const CLogRecords& records, const AlignedPositions& positions,
                        double from, double to, const FittedAxis& axis, const GraphLayout& layout,
                        const CGraphNavigation& nav, bool extended);
