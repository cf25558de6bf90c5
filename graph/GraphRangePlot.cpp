/*
 * Draws a chosen stretch of the log, records first to first + count - 1, as a picture of its own,
 * apart from the window's zoom and scroll. CRangePlot keeps its own navigation for the items and
 * ranges of the chosen mode, a layout whose sample count is the stretch's length, and polylines
 * reduced per pixel column by CColumnEnvelope. Build must come before Paint; Paint makes the font
 * on first use and draws through the shared PaintGraph.
 */
#include "graph/GraphRangePlot.h"

#include "graph/ColumnEnvelope.h"
#include "graph/GraphGeometry.h"
#include "graph/GraphNumeric.h"

#include <QPainter>

#include <algorithm>
#include <limits>

void BuildRangePolylines(GraphPolylines& lines, const GraphLayout& layout, const CGraphNavigation& nav,
                         const CLogRecords& records, size_t first, size_t count, bool extended) {
    // A first past the end gives an empty stretch and so empty curves.
    count = first < records.size() ? std::min(count, records.size() - first) : 0;
    const double right = layout.m_rcPlot.right;
    // A value of dMin lies 15 pixels, scaled by the vertical DPI factor, above the plot's bottom.
    const double base = layout.m_rcPlot.bottom - 15 * layout.m_dDpiY;
    const size_t columns = static_cast<size_t>(std::max(1, layout.m_rcPlot.Width() + 2));
    std::array<CColumnEnvelope, 2> envelope{CColumnEnvelope(lines.m_ptLine[0]), CColumnEnvelope(lines.m_ptLine[1])};
    for (std::vector<QPoint>& line : lines.m_ptLine) {
        line.clear();
        line.reserve(std::min(count, 2 * columns));
    }
    // Both curves in one pass, so each record is read from memory once.
    size_t j = 0;
    while (j < count) {
        size_t run = 0;
        // Records are read in runs of adjacent records, the run capped at what is left of the
        // stretch.
        const LOGDATA* r = records.Run(first + j, &run);
        run = std::min(run, count - j);
        for (const LOGDATA* const end = r + run; r < end; ++r, ++j) {
            // The newest record of the stretch lies on the right axis, as in the window.
            const double back = static_cast<double>(count - 1 - j);
            for (int g = 0; g < 2; ++g) {
                double v = GraphValue(*r, nav.m_nGraphItem[g], extended);
                if (v == NO_VALUE) {
                    // A record without a value is drawn at 0.
                    v = 0.0;
                }
                const int32_t x = TruncToPixel(right - layout.m_dPixPerSample[g] * back);
                const int32_t y =
                    TruncToPixel(base - (v - nav.m_graphRange[g].dMin) * layout.m_dPixPerUnit[g]);
                envelope[g].Add(x, y, j);
            }
        }
    }
    envelope[0].Flush();
    envelope[1].Flush();
}

CRangePlot::CRangePlot(const CGraphInfo& info, bool extended)
    : m_info(info), m_bExtended(extended), m_nav(info) {
    // The constructor starts from the normal selection; this switches to the chosen mode's items
    // and ranges.
    m_nav.TakeSettings(info, extended);
}

void CRangePlot::Build(const CLogRecords& records, size_t first, size_t count, int32_t width, int32_t height) {
    count = first < records.size() ? std::min(count, records.size() - first) : 0;
    // At least two samples span the plot, so one record lies on the right axis.
    const auto samples = static_cast<int32_t>(std::clamp<size_t>(count, 2, std::numeric_limits<int32_t>::max()));
    m_layout = LayoutGraph(std::max(0, width), std::max(0, height), 1.0, 1.0, samples, m_nav.m_graphRange);
    BuildRangePolylines(m_lines, m_layout, m_nav, records, first, count, m_bExtended);
}

void CRangePlot::Paint(QPainter& p) {
    if (!m_font) {
        m_font = MakeGraphFont(1.0);
    }
    // The scene has no cursor and draws this plot's own curves.
    GraphScene scene{m_info, m_bExtended, m_layout, m_noPoints, m_nav, std::nullopt, &m_lines, {}, nullptr, {}};
    PaintGraph(p, *m_font, scene);
}
