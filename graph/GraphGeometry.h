#pragma once
// Pixel geometry of the graph: the plot rectangle and scales, the polyline points of the visible
// samples, the cursor line and the record under a mouse click. Pure functions of the state, so they
// are tested without a display.
//
// Rectangles follow the drawing convention of the graph: right and bottom are exclusive edges
// (a control of width w has right = w). f is the vertical and fx the horizontal screen scale factor
// (pixels per inch / 96); every product is computed in double and truncated toward zero.

#include "graph/GraphNavigation.h"
#include "log/LogRecords.h"

#include <QPoint>

#include <array>
#include <cstdint>
#include <optional>

struct GraphRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
    bool operator==(const GraphRect&) const = default;
};

struct GraphLayout {
    GraphRect m_rcGraph;                     // client rectangle of the graph control
    GraphRect m_rcPlot;                      // plot area
    std::array<double, 2> m_dPixPerSample{}; // horizontal distance of neighbouring samples, per graph
    std::array<double, 2> m_dPixPerUnit{};   // vertical pixels per unit of value, per graph
    double m_dDpiX = 1.0;
    double m_dDpiY = 1.0;
};

// The plot is inset 40 * f on both sides and spans the full height; the upper and the lower grid line
// lie 15 * f inside it. A range without extent gives a flat scale.
GraphLayout LayoutGraph(int32_t width, int32_t height, double dpiX, double dpiY, int32_t visibleSamples,
                        const std::array<GraphRange, 2>& ranges);

// Grid line heights: upper (dMax), middle, lower (dMin).
int32_t UpperGridY(const GraphLayout& layout);
int32_t MiddleGridY(const GraphLayout& layout);
int32_t LowerGridY(const GraphLayout& layout);

// Polyline points of both graphs, rebuilt in place for the visible samples (never allocated per
// sample). Point i is the sample m_nScroll + i places back from the newest, at x = R - i * pixels per
// sample; values outside the range lie beyond the grid lines.
struct GraphPoints {
    std::array<std::array<QPoint, kMaxGraphPoints>, 2> m_ptGraph{};
    int32_t m_nPoints = 0;
};

void BuildGraphPoints(GraphPoints& points, const GraphLayout& layout, const CGraphNavigation& nav,
                      const CLogRecords& records, bool extended);

// x of the dotted cursor line, or nothing when it is not drawn: the cursor must be on a record with
// an Rsoc above -20000 that lies strictly left of the newest visible sample and inside the plot.
std::optional<int32_t> CursorLineX(const GraphLayout& layout, const CGraphNavigation& nav,
                                   const CLogRecords& records);

// The cursor place (places back from the newest) for a click at `pos` in the control's own
// coordinates, or nothing when the click lies outside the plot.
std::optional<int64_t> CursorPlaceAt(const GraphLayout& layout, const CGraphNavigation& nav, QPoint pos);
