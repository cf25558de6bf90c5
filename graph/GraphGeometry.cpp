/*
 * Turns the control size, screen scale, navigation and value ranges into pixel positions.
 * LayoutGraph fixes the plot rectangle and the per-sample and per-unit scales. BuildGraphPoints
 * and CursorLineX map records to pixels with those scales, and CursorPlaceAt maps a click back to
 * a place. Positions are counted in places back from the newest record, which is drawn at the
 * plot's right edge.
 */
#include "graph/GraphGeometry.h"

#include "graph/GraphNumeric.h"

GraphLayout LayoutGraph(int32_t width, int32_t height, double dpiX, double dpiY, int32_t visibleSamples,
                        const std::array<GraphRange, 2>& ranges) {
    GraphLayout layout;
    layout.m_dDpiX = dpiX;
    layout.m_dDpiY = dpiY;
    layout.m_rcGraph = {0, 0, width, height};
    const double f = dpiY;
    // Both horizontal insets use the vertical factor dpiY: at f = 1 and width 800 the plot runs
    // from 40 to 760.
    layout.m_rcPlot = {TruncToPixel(40 * f), 0, TruncToPixel(width - 40 * f), height};
    const double w = layout.m_rcPlot.Width();
    // The 30 * f taken off leaves the 15 * f margins between the grid lines and the plot's top and
    // bottom.
    const double h = layout.m_rcPlot.Height() - 30 * f;
    for (int g = 0; g < 2; ++g) {
        // Samples are spread over visible - 1 gaps so the newest and the oldest land on the two
        // edges: 720 pixels and 121 samples give 6 pixels per sample.
        layout.m_dPixPerSample[g] = visibleSamples > 1 ? w / (visibleSamples - 1) : 0.0;
        // The none item of extended mode has the range 0 to 0; it is never drawn, but its points are
        // still computed and must stay finite.
        const double span = ranges[g].dMax - ranges[g].dMin;
        layout.m_dPixPerUnit[g] = span != 0 && std::isfinite(span) ? h / span : 0.0;
    }
    return layout;
}

int32_t UpperGridY(const GraphLayout& layout) {
    return TruncToPixel(layout.m_rcPlot.top + 15 * layout.m_dDpiY);
}

int32_t MiddleGridY(const GraphLayout& layout) {
    return layout.m_rcPlot.bottom / 2;
}

int32_t LowerGridY(const GraphLayout& layout) {
    return TruncToPixel(layout.m_rcPlot.bottom - 15 * layout.m_dDpiY);
}

void BuildGraphPoints(GraphPoints& points, const GraphLayout& layout, const CGraphNavigation& nav,
                      const CLogRecords& records, bool extended) {
    points.m_nPoints = 0;
    const int64_t n = static_cast<int64_t>(records.size());
    const int32_t visible = nav.VisibleSamples();
    const double right = layout.m_rcPlot.right;
    // The lower grid line is the baseline: dMin lands on it, and dMax lands h higher, on the upper
    // grid line.
    const double base = layout.m_rcPlot.bottom - 15 * layout.m_dDpiY;
    for (int32_t i = 0; i < visible; ++i) {
        const int64_t k = int64_t{nav.m_nScroll} + i;
        if (n == 0 || k >= n) {
            break;
        }
        // Index n - 1 - k counts back from the newest record at the array's end; the loop stops at
        // the oldest record, so m_nPoints can stay below the visible count.
        const LOGDATA& record = records[static_cast<size_t>(n - 1 - k)];
        for (int g = 0; g < 2; ++g) {
            double v = GraphValue(record, nav.m_nGraphItem[g], extended);
            // A missing value is drawn as 0, so the polyline stays unbroken.
            if (v == NO_VALUE) {
                v = 0.0;
            }
            const int32_t x = TruncToPixel(right - layout.m_dPixPerSample[g] * i);
            const int32_t y = TruncToPixel(base - (v - nav.m_graphRange[g].dMin) * layout.m_dPixPerUnit[g]);
            points.m_ptGraph[g][i] = QPoint(x, y);
        }
        ++points.m_nPoints;
    }
}

std::optional<int32_t> CursorLineX(const GraphLayout& layout, const CGraphNavigation& nav,
                                   const CLogRecords& records) {
    const int64_t n = static_cast<int64_t>(records.size());
    if (n <= 0 || nav.m_nCursor < 0 || nav.m_nCursor >= n) {
        return std::nullopt;
    }
    const LOGDATA& record = records[static_cast<size_t>(n - 1 - nav.m_nCursor)];
    if (static_cast<int32_t>(record.Rsoc) <= -20000) {
        return std::nullopt;
    }
    const int64_t d = int64_t{nav.m_nCursor} - nav.m_nScroll;
    // A distance of 0 is excluded, so a cursor on the newest visible sample draws no line.
    if (d <= 0 || d >= nav.VisibleSamples()) {
        return std::nullopt;
    }
    return TruncToPixel((layout.m_rcPlot.right - 1) - d * layout.m_dPixPerSample[0]);
}

std::optional<int64_t> CursorPlaceAt(const GraphLayout& layout, const CGraphNavigation& nav, QPoint pos) {
    const GraphRect& plot = layout.m_rcPlot;
    if (pos.x() < plot.left || pos.x() >= plot.right || pos.y() < layout.m_rcGraph.top ||
        pos.y() >= layout.m_rcGraph.bottom) {
        return std::nullopt;
    }
    // Clicks divide the plot by visible rather than visible - 1: width 720 and 120 samples give 6,
    // so a click 13 pixels left of the right edge gives 2, plus m_nScroll.
    const double perSample = static_cast<double>(plot.Width()) / nav.VisibleSamples();
    int64_t i = static_cast<int64_t>(TruncToInt32((plot.right - pos.x()) / perSample));
    if (i < 0) {
        i = 0;
    }
    return i + nav.m_nScroll;
}
